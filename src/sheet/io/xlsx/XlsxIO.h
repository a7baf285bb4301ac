#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet::io::xlsx {

// Office Open XML workbooks (.xlsx, .xlsm). Throw SheetError.
std::unique_ptr<Workbook> readXlsx(const std::filesystem::path& path, SharedTables& tables);
std::vector<std::string> readXlsxSheetNames(const std::filesystem::path& path);
void writeXlsx(const Workbook& book, const std::filesystem::path& path);

} // namespace sheet::io::xlsx
