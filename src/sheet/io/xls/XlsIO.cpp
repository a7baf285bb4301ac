#include "sheet/io/xls/XlsIO.h"

#include "sheet/model/SheetError.h"

// Placeholder until the BIFF8 reader and writer land.
namespace sheet::io::xls {

std::unique_ptr<Workbook> readXls(const std::filesystem::path& path, SharedTables&)
{
    throw SheetError(ErrorKind::Unsupported, ".xls workbooks are not supported yet", path.string());
}

std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path)
{
    throw SheetError(ErrorKind::Unsupported, ".xls workbooks are not supported yet", path.string());
}

void writeXls(const Workbook&, const std::filesystem::path& path)
{
    throw SheetError(ErrorKind::Unsupported, ".xls workbooks are not supported yet", path.string());
}

} // namespace sheet::io::xls
