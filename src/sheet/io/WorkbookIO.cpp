#include "sheet/io/WorkbookIO.h"

#include "sheet/model/SheetError.h"

// Placeholder until the readers land.
namespace sheet::io {

std::unique_ptr<Workbook> readWorkbook(const std::filesystem::path& path, SharedTables&)
{
    throw SheetError(ErrorKind::Unsupported, "workbooks cannot be read yet", path.string());
}

std::vector<std::string> readWorksheetNames(const std::filesystem::path& path)
{
    throw SheetError(ErrorKind::Unsupported, "workbooks cannot be read yet", path.string());
}

void writeWorkbook(const Workbook&, const std::filesystem::path& path)
{
    throw SheetError(ErrorKind::Unsupported, "workbooks cannot be written yet", path.string());
}

} // namespace sheet::io
