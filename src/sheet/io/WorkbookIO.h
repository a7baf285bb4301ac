#pragma once

#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sheet::io {

// Reads any supported workbook (.xlsx/.xlsm, .xls, .csv), choosing the reader by the file's
// bytes (zip, compound file) and falling back to text for .csv. Throws SheetError.
std::unique_ptr<Workbook> readWorkbook(const std::filesystem::path& path, SharedTables& tables);

// Worksheet names in workbook order, without loading cells (chart sheets left out).
std::vector<std::string> readWorksheetNames(const std::filesystem::path& path);

// Writes `book` in the format that `path`'s extension names (.xlsx or .xls). Throws SheetError.
// Writes to a temporary file beside `path` and renames it, so a failure leaves no half file.
void writeWorkbook(const Workbook& book, const std::filesystem::path& path);
// The same for a workbook that may still change: its formulas are recalculated first, so each
// carries the value it computes where it now stands.
void writeWorkbook(Workbook& book, const std::filesystem::path& path);

} // namespace sheet::io
