#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>

namespace sheet::io::csv {

// One sheet named after the file (without extension). Throws SheetError.
std::unique_ptr<Workbook> readCsv(const std::filesystem::path& path, SharedTables& tables);

} // namespace sheet::io::csv
