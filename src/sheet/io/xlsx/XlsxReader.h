#pragma once

#include "sheet/io/xlsx/SheetReader.h"
#include "sheet/io/xlsx/XlsxPackage.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// Loads a whole package: theme colours, shared strings and styles first, then each worksheet in
// tab order. Texts and formats go into the application's shared tables.
class XlsxReader {
public:
    XlsxReader(const std::filesystem::path& path, SharedTables& tables);

    std::unique_ptr<Workbook> read();

private:
    std::vector<std::uint32_t> readSharedStrings(const std::vector<XlsxPackage::Sheet>& sheets);
    // Gives the sheet its links, external targets looked up in the part's relationships.
    void readHyperlinks(Worksheet& ws, const std::string& part, const std::vector<SheetReader::PendingLink>& links);

    std::filesystem::path m_path;
    SharedTables& m_tables;
    XlsxPackage m_package;
    std::string m_missingSharedStrings;  // the part the workbook names but the package lacks
    std::set<std::string> m_commentParts;  // comments parts already read: no two sheets share one
};

} // namespace sheet::io::xlsx
