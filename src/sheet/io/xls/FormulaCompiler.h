#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sheet::io::xls {

class FormulaLinks;

struct CompiledFormula {
    std::vector<std::uint8_t> tokens;  // rgce
    std::vector<std::uint8_t> extra;   // data after the tokens (array constants)
};

// Compiles A1 formula text (without "=") to BIFF8 tokens. References to other sheets are
// resolved against `links.sheetNames` and register EXTERNSHEET entries there, as do add-in and
// newer functions. `arrayFormula` compiles for an ARRAY record (array operand classes).
// Throws FormulaUnsupported for text that cannot be expressed: unknown functions or names,
// references beyond 256 columns x 65,536 rows, other workbooks, over-long literals.
CompiledFormula compileFormula(std::string_view a1, FormulaLinks& links, bool arrayFormula = false);

} // namespace sheet::io::xls
