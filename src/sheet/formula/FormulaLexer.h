#pragma once

#include <string_view>
#include <vector>

namespace sheet::formula {

enum class TokenKind : unsigned char {
    Space,       // blanks between tokens (the intersection operator included)
    Number,      // 12, 1.5, 2E-3
    String,      // "text", quotes and doubled quotes included
    Boolean,     // TRUE, FALSE
    Error,       // #REF!, #N/A, ...
    Operator,    // + - * / ^ & = <> <= >= < > % : @
    Separator,   // , ;
    OpenParen,
    CloseParen,
    OpenBrace,   // array constants
    CloseBrace,
    Function,    // the name before "(", "(" not included; may carry a "_xlfn." prefix
    Reference,   // A1, $A$1:B2, A:C, 1:3, Sheet1!A1, 'My Sheet'!A1:B2, [1]Sheet1!A1, Sheet1!#REF!
    Name,        // defined names, structured references, sheet-scoped or external names
    Unknown,     // anything else, kept as written
};

// A token is a view into the formula text; concatenating every token's text gives the formula
// back exactly.
struct Token {
    TokenKind kind;
    std::string_view text;
};

// Splits A1 formula text (without the leading "=") into tokens. Never fails: text that fits no
// rule becomes Unknown tokens, so a formula this lexer does not understand is kept as written.
std::vector<Token> tokenize(std::string_view a1);

} // namespace sheet::formula
