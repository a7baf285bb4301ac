#pragma once

#include "sheet/model/Workbook.h"

#include <memory>

namespace sheet::testing {

// A workbook with one of everything the .xlsx writer handles: each value type, formulas with
// cached results of each type, an array formula, number formats, a merged area (and one that
// overlaps it), widths, heights, hidden rows, columns and sheets, a third sheet active.
std::unique_ptr<Workbook> makeSampleWorkbook(SharedTables& tables);

} // namespace sheet::testing
