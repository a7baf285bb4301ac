#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet::io::xls {

// BIFF8 workbooks in a compound file. Throw SheetError.
std::unique_ptr<Workbook> readXls(const std::filesystem::path& path, SharedTables& tables);
std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path);
void writeXls(const Workbook& book, const std::filesystem::path& path);

} // namespace sheet::io::xls
