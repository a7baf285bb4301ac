#pragma once

#include "sheet/model/Cell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xls {

class FormulaLinks;

// A1 formula text as a tree, for the token compiler.
struct FormulaArrayValue {
    enum Type { Number, String, Bool, Error } type = Number;
    double number = 0;
    std::string text;
    bool boolean = false;
    ErrorCode error = ErrorCode::Null;
};

struct FormulaNode {
    enum class Kind { Number, String, Bool, Error, Missing, Ref, Area, Binary, Unary, Percent, Paren, Function, Array };
    Kind kind = Kind::Number;
    double number = 0;
    std::string text;          // string literal, function name, operator
    bool boolean = false;
    ErrorCode error = ErrorCode::Null;
    int xti = -1;              // 3-D reference when >= 0: index into the EXTERNSHEET list
    std::uint32_t row1 = 0, row2 = 0, col1 = 0, col2 = 0;
    bool absRow1 = false, absRow2 = false, absCol1 = false, absCol2 = false;
    std::uint32_t depth = 1;   // levels of this subtree, the node included
    std::vector<std::unique_ptr<FormulaNode>> kids;
    std::vector<std::vector<FormulaArrayValue>> rows;  // array constant
};

// Parses A1 text without "=" with Excel's operator precedence (negation before "^" and "%").
// Sheet names are looked up in `links`, and references to them add EXTERNSHEET entries there.
// Throws FormulaUnsupported for text that is not a formula the .xls format can hold: other
// workbooks, defined names, references past 256 columns x 65,536 rows, text longer or nested
// deeper than the format allows. Nothing here recurses deeper than kMaxFormulaNesting levels, and
// no tree deeper than kMaxFormulaDepth leaves it, so later walks over the tree stay shallow too.
inline constexpr std::size_t kMaxFormulaChars = 8192;
inline constexpr int kMaxFormulaNesting = 255;
// Every level of a tree adds at least one token byte, and the tokens hold 1,800 bytes.
inline constexpr std::uint32_t kMaxFormulaDepth = 1800;
std::unique_ptr<FormulaNode> parseFormula(std::string_view a1, FormulaLinks& links);

} // namespace sheet::io::xls
