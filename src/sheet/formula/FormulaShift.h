#pragma once

#include "sheet/model/Grid.h"

#include <span>
#include <string>
#include <string_view>

namespace sheet::formula {

// Moves every relative reference of an A1 formula (text without "=") by (dRow, dCol); "$" parts
// stay. Ranges are normalised to run top-left to bottom-right, and a reference pushed outside
// `grid` becomes #REF!. Text in string literals and sheet names is left alone, and so are
// references into other workbooks ("[1]Sheet1!A1").
std::string shiftFormula(std::string_view a1, long dRow, long dCol, GridLimits grid);

// Whether moving the formula by any (dRow, dCol) with dRow in [rowFrom, rowTo] and dCol in
// [colFrom, colTo] keeps every reference inside `grid`: then the moves compose, and a text moved
// once can stand for every cell of a shared formula in that span.
bool shiftsCleanly(std::string_view a1, long rowFrom, long rowTo, long colFrom, long colTo, GridLimits grid);

// Rewrites a formula after rows of one sheet were deleted: `deletedRows` are the 0-based rows
// as they were numbered before, sorted and unique. References into that sheet (the unqualified
// ones when `formulaOnThatSheet`, and those naming `sheetName`) move up past the deleted rows,
// ranges shrink, and a reference whose rows were all deleted becomes #REF!.
std::string deleteRowsInFormula(std::string_view a1, std::span<const RowIndex> deletedRows,
                                std::string_view sheetName, bool formulaOnThatSheet);

// Rewrites the references and names that name the sheet `oldName` (in any letter case) to name
// `newName` instead; references into other workbooks stay.
std::string renameSheetInFormula(std::string_view a1, std::string_view oldName, std::string_view newName);

} // namespace sheet::formula
