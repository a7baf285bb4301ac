/*
 * Scans the tokens of an A1 formula once and sets a FormulaScope flag for each kind of token that
 * reaches past the formula's own sheet: prefixed references, names, INDIRECT calls and tokens the
 * lexer could not read. Flags are only ever set, never cleared, so the order of the tokens does
 * not matter.
 */
#include "sheet/formula/FormulaScope.h"

#include "sheet/formula/FormulaLexer.h"
#include "sheet/formula/FormulaReference.h"

namespace sheet::formula {

namespace {

// Matches a function name that ends in INDIRECT, ignoring ASCII case. A longer name must have a
// '.' just before the word, so "_xlfn.INDIRECT" matches and "MYINDIRECT" does not.
bool isIndirect(std::string_view name)
{
    constexpr std::string_view kWord = "INDIRECT";
    if (name.size() < kWord.size())
        return false;
    const std::string_view tail = name.substr(name.size() - kWord.size());
    if (name.size() > kWord.size() && name[name.size() - kWord.size() - 1] != '.')
        return false;  // only a prefix such as "_xlfn." may stand before it
    for (std::size_t i = 0; i < kWord.size(); ++i) {
        char c = tail[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != kWord[i])
            return false;
    }
    return true;
}

} // namespace

FormulaScope formulaScope(std::string_view a1)
{
    FormulaScope scope;
    for (const Token& t : tokenize(a1)) {
        switch (t.kind) {
        case TokenKind::Reference: {
            const auto ref = parseReference(t.text);
            // References without a prefix stay on the formula's sheet. Text that does not parse as
            // a reference is skipped, not flagged.
            if (!ref || ref->prefix.empty())
                break;
            if (ref->external())
                scope.otherWorkbook = true;
            else
                scope.otherSheet = true;
            break;
        }
        case TokenKind::Name:
            scope.definedName = true;
            // A '[' before the '!' marks a name in another workbook, as in "[1]!Rate". When there
            // is no '[', find returns npos, which is never less than the position of the '!'.
            if (t.text.find('!') != std::string_view::npos && t.text.find('[') < t.text.find('!'))
                scope.otherWorkbook = true;
            break;
        case TokenKind::Function:
            if (isIndirect(t.text))
                scope.indirect = true;
            break;
        case TokenKind::Unknown:
            scope.unreadable = true;
            break;
        default:
            break;
        }
    }
    return scope;
}

} // namespace sheet::formula
