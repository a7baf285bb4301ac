#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Writes `files` workbooks of `sheets` sheets, each `rows` rows by 10 columns: a bold header row,
// numbers, Chinese text, dates, a formula column and a total row at the bottom. Files already
// written by an earlier run with the same shape are reused. Returns their paths in order.
std::vector<std::filesystem::path> writeCorpus(const std::filesystem::path& folder, int files, int sheets, int rows);

} // namespace bench
