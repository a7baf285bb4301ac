/*
 * Entry points for reading a workbook, listing its sheet names and writing an .xls file. Each one
 * runs the reader or writer inside locatedAt, so a SheetError that carries no location gets the
 * file's path.
 */
#include "sheet/io/xls/XlsIO.h"

#include "sheet/io/xls/XlsReader.h"
#include "sheet/io/xls/XlsWriter.h"
#include "sheet/model/SheetError.h"

namespace sheet::io::xls {

namespace {
// Errors found deep inside a file name the file when nothing more precise is known.
template <class F>
auto locatedAt(const std::filesystem::path& path, F&& f)
{
    try {
        return f();
    } catch (const SheetError& e) {
        // An error that already names where it happened is rethrown unchanged. Only unlocated
        // errors are rebuilt with the path, keeping their kind and message.
        if (!e.where().empty())
            throw;
        throw SheetError(e.kind(), e.what(), path.string());
    }
}
} // namespace

std::unique_ptr<Workbook> readXls(const std::filesystem::path& path, SharedTables& tables)
{
    return locatedAt(path, [&] { return XlsReader(XlsReader::workbookStream(path)).read(tables, path); });
}

std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path)
{
    return locatedAt(path, [&] { return XlsReader(XlsReader::workbookStream(path)).worksheetNames(); });
}

void writeXls(const Workbook& book, const std::filesystem::path& path)
{
    locatedAt(path, [&] { XlsWriter(book).write(path); });
}

} // namespace sheet::io::xls
