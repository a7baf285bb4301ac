#pragma once

#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/Worksheet.h"

#include <string>
#include <vector>

namespace sheet::io::xlsx {

// What xl/workbook.xml says: the sheets in tab order, the date system, the active tab.
struct WorkbookInfo {
    struct SheetEntry {
        std::string name;
        std::string relId;
        SheetVisibility visibility = SheetVisibility::Visible;
    };
    std::vector<SheetEntry> sheets;  // every kind of sheet, in tab order
    bool date1904 = false;
    std::size_t activeTab = 0;       // index into `sheets`
};

class WorkbookReader : public XmlHandler {
public:
    explicit WorkbookReader(WorkbookInfo& out) : m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override;

private:
    WorkbookInfo& m_out;
    bool m_seenView = false;
};

// "1", "true", "on" (any case of the words): the xsd:boolean spellings writers use.
bool xmlTrue(const char* value);

} // namespace sheet::io::xlsx
