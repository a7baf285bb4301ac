#include "sheet/io/xlsx/WorkbookReader.h"

#include "sheet/model/AsciiCase.h"
#include "sheet/model/SheetError.h"

#include <charconv>
#include <cstring>
#include <strings.h>

namespace sheet::io::xlsx {

bool xmlTrue(const char* value)
{
    return value && (std::strcmp(value, "1") == 0 || strcasecmp(value, "true") == 0 || strcasecmp(value, "on") == 0);
}

void WorkbookReader::startElement(std::string_view name, const char** attrs)
{
    // Only the workbook's own elements: an extension list nests others of the same local names
    // (<x15:workbookPr> has no date1904 and must not reset it).
    const int level = depth();
    if (name == "sheet" && level == 3) {
        const char* sheetName = attr(attrs, "name");
        const char* relId = attr(attrs, "id");  // r:id
        if (!sheetName)
            throw SheetError(ErrorKind::Damaged, "a sheet entry lacks its name", "xl/workbook.xml");
        WorkbookInfo::SheetEntry entry;
        entry.name = sheetName;
        entry.relId = relId ? relId : "";  // none: a sheet without a part, left out
        if (const char* state = attr(attrs, "state")) {
            if (std::strcmp(state, "hidden") == 0)
                entry.visibility = SheetVisibility::Hidden;
            else if (std::strcmp(state, "veryHidden") == 0)
                entry.visibility = SheetVisibility::VeryHidden;
        }
        m_out.sheets.push_back(std::move(entry));
    } else if (name == "definedName" && level == 3) {
        const char* nameText = attr(attrs, "name");
        m_inName = nameText != nullptr;
        m_name = {};
        if (nameText)
            m_name.name = nameText;
        if (const char* local = attr(attrs, "localSheetId")) {
            const auto end = local + std::strlen(local);
            if (std::from_chars(local, end, m_name.localSheet).ptr != end || m_name.localSheet < 0)
                m_inName = false;
        }
    } else if (name == "workbookPr" && level == 2) {
        m_out.date1904 = xmlTrue(attr(attrs, "date1904"));
    } else if (name == "workbookView" && level == 3 && !m_seenView) {
        // The first view is the one a spreadsheet application opens with.
        m_seenView = true;
        if (const char* tab = attr(attrs, "activeTab")) {
            std::size_t value = 0;
            const auto end = tab + std::strlen(tab);
            if (std::from_chars(tab, end, value).ptr == end)
                m_out.activeTab = value;
        }
    }
}

void WorkbookReader::characters(std::string_view text)
{
    // A formula longer than any a spreadsheet application accepts is not kept.
    if (m_inName && m_name.formula.size() + text.size() <= 8192)
        m_name.formula += text;
    else
        m_inName = false;
}

void WorkbookReader::endElement(std::string_view name)
{
    if (name != "definedName" || !m_inName)
        return;
    m_inName = false;
    std::string& f = m_name.formula;
    if (!f.empty() && f.front() == '=')
        f.erase(0, 1);
    // Built-in names (print areas, filters), hidden function names and links to other files
    // give nothing a formula can compute.
    if (m_name.name.empty() || f.empty() || hasAtIgnoringAsciiCase(m_name.name, 0, "_xlnm.")
        || hasAtIgnoringAsciiCase(m_name.name, 0, "_xlfn.") || f.find('[') != std::string::npos)
        return;
    m_out.names.push_back(std::move(m_name));
}

} // namespace sheet::io::xlsx
