/*
 * A workbook owns its worksheets as heap objects in order, so Worksheet references stay valid
 * while the list changes. It also keeps the active position, defined names and open state. Members
 * that reshape the sheet list or write the file first call settle, so queued row deletions apply
 * while the sheets are still as they were queued. Application-facing members check requireOpen
 * first and report problems as SheetError; Sheets only forwards to its workbook.
 */
#include "sheet/model/Workbook.h"

#include "sheet/engine/Application.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/AsciiCase.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/SheetName.h"

#include <algorithm>
#include <atomic>

namespace sheet {

namespace {
// Starts at 1 and is atomic, so workbooks created on different threads still get distinct ids.
std::atomic<std::uint64_t> g_nextWorkbookId{1};
}

Workbook::Workbook(SharedTables& tables, FileFormat format, std::filesystem::path path)
    : m_tables(&tables), m_format(format), m_path(std::move(path)), m_id(g_nextWorkbookId++)
{
}

Workbook::~Workbook() = default;

Worksheet& Workbook::sheet(std::size_t index0) const
{
    if (index0 >= m_sheets.size())
        throw SheetError(ErrorKind::InvalidArgument, "There is no sheet at position " + std::to_string(index0 + 1) + ".");
    return *m_sheets[index0];
}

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
    settle();
    // A position past the end appends.
    index0 = std::min(index0, m_sheets.size());
    auto it = m_sheets.insert(m_sheets.begin() + std::ptrdiff_t(index0), std::make_unique<Worksheet>(*this, std::move(name)));
    // The active index keeps naming the same sheet: with active 2, inserting at 0 or 2 makes it 3,
    // while inserting the very first sheet leaves it 0.
    if (activeSheet >= index0 && m_sheets.size() > 1)
        ++activeSheet;
    return **it;
}

void Workbook::removeSheet(std::size_t index0)
{
    if (index0 >= m_sheets.size())
        throw SheetError(ErrorKind::InvalidArgument, "There is no sheet at position " + std::to_string(index0 + 1) + ".");
    // Settling also clears the pending-sheet pointer, which could otherwise point at the sheet
    // about to be destroyed.
    settle();
    const Worksheet* gone = m_sheets[index0].get();
    // Names scoped to the removed sheet go with it, since their scope pointer would dangle.
    std::erase_if(definedNames, [&](const DefinedName& n) { return n.scope == gone; });
    m_sheets.erase(m_sheets.begin() + std::ptrdiff_t(index0));
    // With three sheets and active 2, removing 2 gives active 1, the new last sheet; removing 0
    // also gives 1; removing the only sheet leaves 0.
    if (activeSheet > index0 || (activeSheet >= m_sheets.size() && !m_sheets.empty()))
        --activeSheet;
}

const DefinedName* Workbook::findName(std::string_view name, const Worksheet* sheet) const
{
    // A match scoped to the sheet returns at once, and the first workbook-wide match is kept as
    // fallback. With a null sheet, scoped names never match, so only workbook-wide names are
    // found.
    const DefinedName* global = nullptr;
    for (const DefinedName& n : definedNames) {
        if (!equalsIgnoringAsciiCase(n.name, name))
            continue;
        if (n.scope == sheet && sheet)
            return &n;
        if (!n.scope && !global)
            global = &n;
    }
    return global;
}

std::size_t Workbook::indexOf(const Worksheet& ws) const
{
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == &ws)
            return i;
    throw SheetError(ErrorKind::InvalidArgument, "The sheet is not part of this workbook.");
}

void Workbook::requireOpen() const
{
    if (!m_open)
        throw SheetError(ErrorKind::NotOpen, "The workbook \"" + m_path.filename().string() + "\" has been closed.");
}

void Workbook::settle() const
{
    if (m_pendingSheet)
        m_pendingSheet->settle();
}

std::string Workbook::freeSheetName() const
{
    // Tries Sheet1, Sheet2 and so on, and stops at the first one findSheet does not find, using
    // its name comparison.
    for (std::size_t n = 1;; ++n) {
        std::string name = "Sheet" + std::to_string(n);
        if (!findSheet(name))
            return name;
    }
}

long Sheets::count() const
{
    m_book->requireOpen();
    return long(m_book->sheetCount());
}

Worksheet& Sheets::Add()
{
    m_book->requireOpen();
    // The new sheet goes at the active position, clamped to the last sheet, or at 0 in an empty
    // workbook. insertSheet moves the active index past it, and it is then set back so the new
    // sheet is active.
    const std::size_t at = m_book->sheetCount() == 0 ? 0 : std::min(m_book->activeSheet, m_book->sheetCount() - 1);
    Worksheet& ws = m_book->insertSheet(at, m_book->freeSheetName());
    m_book->activeSheet = at;
    return ws;
}

Worksheet& Workbook::worksheets(long position1)
{
    requireOpen();
    // position1 is 1-based, so 1 means m_sheets[0].
    if (position1 < 1 || std::size_t(position1) > m_sheets.size())
        throw SheetError(ErrorKind::InvalidArgument, "The workbook has no sheet at position " + std::to_string(position1)
                                                         + "; it has " + std::to_string(m_sheets.size()) + ".");
    return *m_sheets[std::size_t(position1 - 1)];
}

Worksheet& Workbook::worksheets(std::string_view name)
{
    requireOpen();
    if (Worksheet* ws = findSheet(name))
        return *ws;
    throw SheetError(ErrorKind::InvalidArgument, "The workbook has no sheet named \"" + std::string(name) + "\".");
}

void Workbook::Activate()
{
    requireOpen();
    if (application)
        application->setActiveWorkbook(this);
}

void Workbook::Close(bool saveChanges)
{
    requireOpen();
    // If saving throws, the workbook stays open and nothing is released.
    if (saveChanges) {
        if (m_path.empty())
            throw SheetError(ErrorKind::InvalidArgument, "The workbook has no file to be saved to.");
        saveAs(m_path);
    }
    settle();
    m_open = false;
    // Only the cell data is released; the Worksheet objects stay, so references to them still name
    // live objects.
    for (auto& ws : m_sheets)
        ws->releaseData();
    if (application)
        application->closeWorkbook(*this);
}

void Workbook::saveAs(const std::filesystem::path& path)
{
    requireOpen();
    settle();
    io::writeWorkbook(*this, path);
    // The path changes only after writing returned, so a failed write keeps the old path.
    m_path = path;
}

} // namespace sheet
