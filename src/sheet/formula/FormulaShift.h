#pragma once

#include "sheet/model/Grid.h"

#include <string>
#include <string_view>

namespace sheet::formula {

// Moves every relative reference of an A1 formula (text without "=") by (dRow, dCol); "$" parts
// stay. Ranges are normalised to run top-left to bottom-right, and a reference pushed outside
// `grid` becomes #REF!. Text in string literals and sheet names is left alone.
std::string shiftFormula(std::string_view a1, long dRow, long dCol, GridLimits grid);

} // namespace sheet::formula
