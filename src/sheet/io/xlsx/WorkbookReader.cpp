#include "sheet/io/xlsx/WorkbookReader.h"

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

} // namespace sheet::io::xlsx
