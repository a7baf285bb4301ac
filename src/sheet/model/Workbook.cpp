#include "sheet/model/Workbook.h"

#include "sheet/model/SheetError.h"

#include <algorithm>

namespace sheet {

Workbook::Workbook(SharedTables& tables, FileFormat format, std::filesystem::path path)
    : m_tables(&tables), m_format(format), m_path(std::move(path))
{
}

Workbook::~Workbook() = default;

namespace {
// Sheet names compare without regard to letter case (ASCII; other scripts compare exactly).
bool sameSheetName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

Worksheet* Workbook::findSheet(std::string_view name) const
{
    for (const auto& ws : m_sheets)
        if (sameSheetName(ws->name(), name))
            return ws.get();
    return nullptr;
}

Worksheet& Workbook::appendSheet(std::string name)
{
    m_sheets.push_back(std::make_unique<Worksheet>(*this, std::move(name)));
    return *m_sheets.back();
}

Worksheet& Workbook::insertSheet(std::size_t index0, std::string name)
{
    index0 = std::min(index0, m_sheets.size());
    auto it = m_sheets.insert(m_sheets.begin() + std::ptrdiff_t(index0), std::make_unique<Worksheet>(*this, std::move(name)));
    if (activeSheet >= index0 && m_sheets.size() > 1)
        ++activeSheet;
    return **it;
}

void Workbook::removeSheet(std::size_t index0)
{
    if (index0 >= m_sheets.size())
        throw SheetError(ErrorKind::InvalidArgument, "no sheet at position " + std::to_string(index0 + 1));
    m_sheets.erase(m_sheets.begin() + std::ptrdiff_t(index0));
    if (activeSheet >= m_sheets.size() && !m_sheets.empty())
        activeSheet = m_sheets.size() - 1;
}

std::size_t Workbook::indexOf(const Worksheet& ws) const
{
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == &ws)
            return i;
    throw SheetError(ErrorKind::InvalidArgument, "the sheet is not part of this workbook");
}

} // namespace sheet
