#pragma once

#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/model/Grid.h"

#include <string>

namespace sheet::io::xls {

class FormulaLinks;

// Turns BIFF8 formula tokens (RPN) back into A1 text without "=". `rgce` holds the tokens,
// `extra` the data that follows them in the record (array constants, ...). Relative tokens of
// shared formulas (RefN, AreaN) are resolved against the cell at (row, col).
// Throws FormulaUnsupported for what the text cannot carry (tables, external workbooks,
// malformed tokens); the caller keeps the cached value then.
std::string decompileFormula(ByteSpan rgce, ByteSpan extra, RowIndex row, ColIndex col, const FormulaLinks& links);

} // namespace sheet::io::xls
