#pragma once

#include "sheet/model/Workbook.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sheet::testing {

// A workbook with one of everything the .xlsx writer handles: each value type, formulas with
// cached results of each type, an array formula, number formats, a merged area (and one that
// overlaps it), widths, heights, hidden rows, columns and sheets, a third sheet active.
std::unique_ptr<Workbook> makeSampleWorkbook(SharedTables& tables);

// Row 1 holds the texts; row 2 formulas (`formula` of each text) cached with the same texts.
void putTextsAndFormulas(Worksheet& ws, const std::vector<std::string>& texts,
                         const std::function<std::string(const std::string&)>& formula);

} // namespace sheet::testing
