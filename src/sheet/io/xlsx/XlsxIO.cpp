/*
 * Thin entry points: reading goes through XlsxReader and writing through XlsxWriter, while sheet
 * names come from XlsxPackage alone, which reads the package structure and no cell data.
 */
#include "sheet/io/xlsx/XlsxIO.h"

#include "sheet/io/xlsx/XlsxPackage.h"
#include "sheet/io/xlsx/XlsxReader.h"
#include "sheet/io/xlsx/XlsxWriter.h"

namespace sheet::io::xlsx {

std::unique_ptr<Workbook> readXlsx(const std::filesystem::path& path, SharedTables& tables)
{
    return XlsxReader(path, tables).read();
}

std::vector<std::string> readXlsxSheetNames(const std::filesystem::path& path)
{
    XlsxPackage package(path);
    std::vector<std::string> names;
    // worksheets() leaves out chart, dialog and macro sheets, so these names match the sheets
    // readXlsx loads.
    for (const auto& sheet : package.worksheets())
        names.push_back(sheet.name);
    return names;
}

void writeXlsx(const Workbook& book, const std::filesystem::path& path)
{
    XlsxWriter(book, path).write();
}

} // namespace sheet::io::xlsx
