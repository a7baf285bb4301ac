#pragma once

#include "sheet/model/Workbook.h"

#include <string>

namespace sheet::testing {

// A workbook as plain text, one line per fact, so two workbooks compare as strings and a
// failure shows which cell differs:
//   [Name] hidden active
//   A1 n 1.5 "0.00"        (type n/s/b/e/f/-, value, number format when not General)
//   C1 f SUM(A1:B1) = n 3  (formula text, then the cached result)
//   col B width 12.7109375 hidden
//   row 3 height 20 hidden
//   merge A1:B2
std::string dumpWorkbook(const Workbook& book);
std::string dumpSheet(const Worksheet& sheet);

} // namespace sheet::testing
