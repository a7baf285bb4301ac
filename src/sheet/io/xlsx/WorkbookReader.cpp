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
    if (name == "sheet") {
        const char* sheetName = attr(attrs, "name");
        const char* relId = attr(attrs, "id");  // r:id
        if (!sheetName || !relId)
            throw SheetError(ErrorKind::Damaged, "a sheet entry lacks its name or relationship", "xl/workbook.xml");
        WorkbookInfo::SheetEntry entry;
        entry.name = sheetName;
        entry.relId = relId;
        if (const char* state = attr(attrs, "state")) {
            if (std::strcmp(state, "hidden") == 0)
                entry.visibility = SheetVisibility::Hidden;
            else if (std::strcmp(state, "veryHidden") == 0)
                entry.visibility = SheetVisibility::VeryHidden;
        }
        m_out.sheets.push_back(std::move(entry));
    } else if (name == "workbookPr") {
        m_out.date1904 = xmlTrue(attr(attrs, "date1904"));
    } else if (name == "workbookView" && !m_seenView) {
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
