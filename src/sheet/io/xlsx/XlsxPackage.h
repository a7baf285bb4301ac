#pragma once

#include "sheet/io/xlsx/ContentTypesReader.h"
#include "sheet/io/xlsx/RelationshipsReader.h"
#include "sheet/io/xlsx/WorkbookReader.h"
#include "sheet/io/zip/ZipArchive.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// The structure of an .xlsx/.xlsm package: content types, the root and workbook relationships,
// xl/workbook.xml, and where each sheet lives. Reads nothing else; the cell data is left to the
// member readers. Throws SheetError (NotAWorkbook for a zip that holds no workbook, Unsupported for
// a binary workbook, Damaged for missing or dangling parts).
class XlsxPackage {
public:
    explicit XlsxPackage(const std::filesystem::path& path);

    struct Sheet {
        std::string name;
        std::string part;       // archive member of the sheet's XML
        SheetVisibility visibility = SheetVisibility::Visible;
        std::size_t tabIndex = 0;  // position among all sheets, chart sheets included
    };

    zip::ZipArchive& archive() { return m_archive; }
    const std::string& workbookPart() const { return m_workbookPart; }
    const WorkbookInfo& workbook() const { return m_workbook; }

    // Worksheets in tab order; chart, dialog and macro sheets are left out.
    std::vector<Sheet> worksheets() const;
    // Member named by the workbook's first relationship of `kind` ("styles"), or empty.
    std::string workbookPartOfType(std::string_view kind) const;
    // Relationships of any part; empty when it has none.
    std::vector<Relationship> relationshipsOf(const std::string& part);
    // Parses a part the workbook can do without: false (nothing thrown) when its XML is damaged.
    bool parseOptional(const std::string& part, XmlHandler& handler);

private:
    void findWorkbookPart();

    zip::ZipArchive m_archive;
    ContentTypes m_types;
    std::string m_workbookPart;
    std::vector<Relationship> m_workbookRels;
    WorkbookInfo m_workbook;
};

} // namespace sheet::io::xlsx
