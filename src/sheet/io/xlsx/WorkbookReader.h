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
    struct NameEntry {
        std::string name;
        std::string formula;
        long localSheet = -1;        // index into `sheets`; -1: the whole workbook
    };
    std::vector<NameEntry> names;    // defined names a formula may compute through
    bool date1904 = false;
    std::size_t activeTab = 0;       // index into `sheets`
};

class WorkbookReader : public XmlHandler {
public:
    explicit WorkbookReader(WorkbookInfo& out) : m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

private:
    WorkbookInfo& m_out;
    bool m_seenView = false;
    bool m_inName = false;
    WorkbookInfo::NameEntry m_name;
};

// "1", "true", "on" (any case of the words): the xsd:boolean spellings writers use.
bool xmlTrue(const char* value);

} // namespace sheet::io::xlsx
