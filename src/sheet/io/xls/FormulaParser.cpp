/*
 * Turns A1 formula text into a FormulaNode tree with a recursive-descent parser whose methods form
 * a precedence chain from comparison down to primary, each calling the next tighter level for its
 * operands. Sheet prefixes are resolved through FormulaLinks as they are read, which may append
 * EXTERNSHEET entries even when the formula later fails, so callers that want no leftovers use
 * mark() and rollback(). Nesting bounds how deep parentheses and calls recurse. finish() stamps
 * each operator node with its subtree depth and refuses trees past kMaxFormulaDepth. Every failure
 * is a FormulaUnsupported carrying the cursor position.
 */
#include "sheet/io/xls/FormulaParser.h"

#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"
#include "sheet/model/Address.h"
#include "sheet/model/AsciiCase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sheet::io::xls {

namespace {

// These are the last 0-based row and column of the BIFF8 grid; whole-row and whole-column
// references reach them.
constexpr std::uint32_t kMaxRow = 65535;
constexpr std::uint32_t kMaxCol = 255;

using Node = FormulaNode;
using Kind = FormulaNode::Kind;
using ArrayValue = FormulaArrayValue;
using NodePtr = std::unique_ptr<Node>;

NodePtr makeNode(Kind k)
{
    auto n = std::make_unique<Node>();
    n->kind = k;
    return n;
}

bool isIdentStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass whole.
    return u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '\\';
}

bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    // The parser holds a view of the text, which must outlive it, and mutates links while parsing.
    Parser(std::string_view text, FormulaLinks& links) : m_s(text), m_links(links) {}

    NodePtr parseAll()
    {
        // The top level admits no union, so "A1,B1" stops at the comma and fails as unexpected
        // text.
        NodePtr n = parseComparison();
        skipSpaces();
        if (m_p != m_s.size())
            fail("unexpected text");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw FormulaUnsupported(what + " at position " + std::to_string(m_p));
    }

    bool skipSpaces()
    {
        const std::size_t start = m_p;
        while (m_p < m_s.size() && (m_s[m_p] == ' ' || m_s[m_p] == '\n' || m_s[m_p] == '\r' || m_s[m_p] == '\t'))
            ++m_p;
        return m_p != start;
    }

    // At the end of the text '\0' is returned, which matches none of the characters the callers
    // test for.
    char peek() const { return m_p < m_s.size() ? m_s[m_p] : '\0'; }
    char peekAt(std::size_t k) const { return m_p + k < m_s.size() ? m_s[m_p + k] : '\0'; }

    // Spaces before an operator that is not there are left alone: they may be an intersection.
    bool accept(std::string_view op)
    {
        // "A1 B1" keeps its space when no operator follows, which leaves it for parseIntersection.
        const std::size_t save = m_p;
        skipSpaces();
        if (m_s.substr(m_p, op.size()) == op) {
            m_p += op.size();
            return true;
        }
        m_p = save;
        return false;
    }

    // Records the depth of a node whose kids are in place; a tree too deep for the format is
    // refused here, before anything walks it.
    NodePtr finish(NodePtr n)
    {
        // Depth is one more than the deepest kid; leaves made without finish keep the default
        // depth of 1. For example, "1" preceded by 2,000 minus signs fails here once the wraps
        // pass depth 1800.
        std::uint32_t below = 0;
        for (const auto& k : n->kids)
            below = std::max(below, k->depth);
        n->depth = below + 1;
        if (n->depth > kMaxFormulaDepth)
            fail("formula nested deeper than the file format allows");
        return n;
    }

    NodePtr wrap(Kind kind, NodePtr inner, std::string text = {})
    {
        NodePtr n = makeNode(kind);
        n->text = std::move(text);
        n->kids.push_back(std::move(inner));
        return finish(std::move(n));
    }

    NodePtr binary(std::string op, NodePtr l, NodePtr r)
    {
        NodePtr n = makeNode(Kind::Binary);
        n->text = std::move(op);
        n->kids.push_back(std::move(l));
        n->kids.push_back(std::move(r));
        return finish(std::move(n));
    }

    // Counts the levels of parentheses, function calls and array constants being parsed.
    class Nesting {
    public:
        explicit Nesting(Parser& p) : m_p(p)
        {
            // The destructor undoes the count even when a nested parse throws, so the limit only
            // counts levels still being parsed.
            if (++m_p.m_nesting > kMaxFormulaNesting)
                m_p.fail("formula nested deeper than the file format allows");
        }
        ~Nesting() { --m_p.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_p;
    };

    NodePtr parseComparison()
    {
        NodePtr left = parseConcat();
        for (;;) {
            skipSpaces();
            std::string op;
            // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
            for (const char* candidate : {"<>", "<=", ">=", "=", "<", ">"})
                if (m_s.substr(m_p, std::strlen(candidate)) == candidate) {
                    op = candidate;
                    break;
                }
            if (op.empty())
                return left;
            m_p += op.size();
            // Comparisons chain from left to right, so A1=B1=C1 is (A1=B1)=C1.
            left = binary(op, std::move(left), parseConcat());
        }
    }

    NodePtr parseConcat()
    {
        NodePtr left = parseAdditive();
        while (accept("&"))
            left = binary("&", std::move(left), parseAdditive());
        return left;
    }

    NodePtr parseAdditive()
    {
        NodePtr left = parseMultiplicative();
        for (;;) {
            skipSpaces();
            const char c = peek();
            if (c != '+' && c != '-')
                return left;
            ++m_p;
            // This is left-associative, so 1-2-3 is (1-2)-3.
            left = binary(std::string(1, c), std::move(left), parseMultiplicative());
        }
    }

    NodePtr parseMultiplicative()
    {
        NodePtr left = parsePower();
        for (;;) {
            skipSpaces();
            const char c = peek();
            if (c != '*' && c != '/')
                return left;
            ++m_p;
            left = binary(std::string(1, c), std::move(left), parsePower());
        }
    }

    NodePtr parsePower()
    {
        NodePtr left = parsePercent();
        // This is also left-associative: 2^3^2 is (2^3)^2, which is 64.
        while (accept("^"))
            left = binary("^", std::move(left), parsePercent());
        return left;
    }

    NodePtr parsePercent()
    {
        NodePtr n = parseUnary();
        // Each trailing "%" wraps once, so 5%% is Percent(Percent(5)).
        while (accept("%"))
            n = wrap(Kind::Percent, std::move(n));
        return n;
    }

    // Negation binds tighter than "^" and "%": -A1^2 is (-A1)^2.
    // A run of signs is read in a loop, not by recursion: "-----1" may be long.
    NodePtr parseUnary()
    {
        std::string signs;
        for (;;) {
            skipSpaces();
            const char c = peek();
            if (c != '-' && c != '+')
                break;
            signs += c;
            ++m_p;
        }
        // Unary binds looser than union, intersection and range, so -A1:B2 negates the whole area.
        NodePtr n = parseUnion();
        // Signs wrap from the innermost outward, so "-+1" becomes Unary("-", Unary("+", 1)) and
        // keeps its written order.
        for (auto it = signs.rbegin(); it != signs.rend(); ++it)
            n = wrap(Kind::Unary, std::move(n), std::string(1, *it));
        return n;
    }

    NodePtr parseUnion()
    {
        NodePtr left = parseIntersection();
        // Commas mean union only inside parentheses; in argument lists and at the top level they
        // are left for the caller.
        if (!m_unionAllowed)
            return left;
        while (accept(","))
            left = binary(",", std::move(left), parseIntersection());
        return left;
    }

    NodePtr parseIntersection()
    {
        NodePtr left = parseRange();
        for (;;) {
            const std::size_t save = m_p;
            if (!skipSpaces())
                return left;
            const char c = peek();
            // The space is an intersection only when what follows can begin an operand. Otherwise
            // the cursor returns to before the spaces, so "A1 + B1" still reaches parseAdditive.
            if (!(isIdentStart(c) || c == '$' || c == '\'' || c == '(' || isDigit(c))) {
                m_p = save;
                return left;
            }
            left = binary(" ", std::move(left), parseRange());
        }
    }

    NodePtr parseRange()
    {
        NodePtr left = parsePrimary();
        // "A1:B2" is already one Area from tryReference; this loop joins other operands, such as
        // (A1):B2.
        while (accept(":"))
            left = binary(":", std::move(left), parsePrimary());
        return left;
    }

    NodePtr parsePrimary()
    {
        skipSpaces();
        const char c = peek();
        if (c == '(') {
            const Nesting level(*this);
            ++m_p;
            // Parentheses turn union back on for their contents and then restore the caller's
            // setting, so SUM((A1,B1)) passes one union argument.
            const bool saved = m_unionAllowed;
            m_unionAllowed = true;
            NodePtr inner = parseComparison();
            m_unionAllowed = saved;
            if (!accept(")"))
                fail("missing )");
            return wrap(Kind::Paren, std::move(inner));
        }
        if (c == '"') {
            NodePtr n = makeNode(Kind::String);
            n->text = parseStringLiteral();
            return n;
        }
        if (c == '{')
            return parseArray();
        if (c == '#') {
            NodePtr n = makeNode(Kind::Error);
            n->error = parseErrorLiteral();
            return n;
        }
        // References are tried before numbers and names, so "1:3" becomes a row area and "A1" a
        // reference. A bare "12" or "LOG10(" is rejected by tryReference and falls through.
        if (NodePtr ref = tryReference())
            return ref;
        if (isDigit(c) || c == '.') {
            NodePtr n = makeNode(Kind::Number);
            n->number = parseNumber();
            return n;
        }
        if (isIdentStart(c))
            return parseNameOrFunction();
        // fail never returns, so no value is needed after it.
        fail("unexpected character");
    }

    std::string parseStringLiteral()
    {
        ++m_p;  // opening quote
        std::string out;
        for (;;) {
            if (m_p >= m_s.size())
                fail("unterminated string");
            const char ch = m_s[m_p++];
            // A doubled quote is one literal quote, so "a""b" yields a"b.
            if (ch == '"') {
                if (peek() == '"') {
                    out += '"';
                    ++m_p;
                    continue;
                }
                return out;
            }
            out += ch;
        }
    }

    ErrorCode parseErrorLiteral()
    {
        static const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"};
        for (const char* e : kErrors) {
            const std::size_t n = std::strlen(e);
            // The error text is matched as a case-insensitive prefix, so "#n/a" is accepted as
            // #N/A.
            if (m_p + n <= m_s.size() && equalsIgnoringAsciiCase(m_s.substr(m_p, n), e)) {
                m_p += n;
                ErrorCode code;
                parseErrorText(e, code);
                return code;
            }
        }
        fail("unknown error literal");
    }

    double parseNumber()
    {
        const std::size_t start = m_p;
        while (isDigit(peek()))
            ++m_p;
        if (peek() == '.') {
            ++m_p;
            while (isDigit(peek()))
                ++m_p;
        }
        // An exponent is taken only when a digit follows the E, optionally after a sign; "1E"
        // stops before the E. The += 2 skips the E and then the sign or the first digit.
        if ((peek() == 'E' || peek() == 'e') && (isDigit(peekAt(1)) || ((peekAt(1) == '+' || peekAt(1) == '-') && isDigit(peekAt(2))))) {
            m_p += 2;
            while (isDigit(peek()))
                ++m_p;
        }
        const std::string text(m_s.substr(start, m_p - start));
        // A lone "." is refused, while "1." and ".5" are read.
        if (text == ".")
            fail("bad number");
        return std::strtod(text.c_str(), nullptr);
    }

    NodePtr parseArray()
    {
        ++m_p;  // {
        NodePtr n = makeNode(Kind::Array);
        n->rows.emplace_back();
        for (;;) {
            skipSpaces();
            ArrayValue v;
            const char c = peek();
            if (c == '"') {
                v.type = ArrayValue::String;
                v.text = parseStringLiteral();
            } else if (c == '#') {
                v.type = ArrayValue::Error;
                v.error = parseErrorLiteral();
            } else if (c == '-' || c == '+' || isDigit(c) || c == '.') {
                const bool negative = c == '-';
                if (c == '-' || c == '+')
                    ++m_p;
                skipSpaces();
                v.number = parseNumber();
                if (negative)
                    v.number = -v.number;
            } else if (equalsIgnoringAsciiCase(m_s.substr(m_p, 4), "TRUE")) {
                v.type = ArrayValue::Bool;
                v.boolean = true;
                m_p += 4;
            } else if (equalsIgnoringAsciiCase(m_s.substr(m_p, 5), "FALSE")) {
                v.type = ArrayValue::Bool;
                m_p += 5;
            } else {
                fail("bad array constant");
            }
            n->rows.back().push_back(std::move(v));
            skipSpaces();
            const char sep = peek();
            // The cursor moves past the separator before it is checked; at the end of the text sep
            // is '\0' and the call fails. "{}" also fails, because at least one element is
            // required.
            ++m_p;
            if (sep == ',')
                continue;
            if (sep == ';') {
                n->rows.emplace_back();
                continue;
            }
            if (sep == '}')
                break;
            fail("bad array constant");
        }
        // Every row must have as many values as the first: {1,2;3} fails, while {1,2;3,4} gives 2
        // x 2.
        for (const auto& row : n->rows)
            if (row.size() != n->rows.front().size())
                fail("ragged array constant");
        return n;
    }

    // ---- references ----

    // "Sheet1!", "'My sheet'!", "Jan:Mar!" at the cursor: the XTI index, or -1 without a prefix.
    int trySheetPrefix()
    {
        const std::size_t start = m_p;
        std::string first, last;
        if (peek() == '\'') {
            ++m_p;
            std::string name;
            for (;;) {
                if (m_p >= m_s.size())
                    fail("unterminated sheet name");
                const char ch = m_s[m_p++];
                if (ch == '\'') {
                    if (peek() == '\'') {
                        name += '\'';
                        ++m_p;
                        continue;
                    }
                    break;
                }
                name += ch;
            }
            // A quoted name that "!" does not follow is not a prefix, and the cursor returns to
            // the opening quote.
            if (peek() != '!') {
                m_p = start;
                return -1;
            }
            ++m_p;
            // A span splits at its first colon, so "Jan:Mar" gives Jan and Mar.
            const auto colon = name.find(':');
            first = name.substr(0, colon);
            last = colon == std::string::npos ? first : name.substr(colon + 1);
        } else {
            std::size_t p = m_p;
            // Unquoted names scan name characters and colons up to "!"; without a "!" the cursor
            // has not moved.
            while (p < m_s.size() && (isIdentChar(m_s[p]) || m_s[p] == ':'))
                ++p;
            if (p >= m_s.size() || m_s[p] != '!' || p == m_p)
                return -1;
            const std::string name(m_s.substr(m_p, p - m_p));
            m_p = p + 1;
            const auto colon = name.find(':');
            first = name.substr(0, colon);
            last = colon == std::string::npos ? first : name.substr(colon + 1);
        }
        // A "[" marks a workbook qualifier, which the link table cannot hold.
        if (first.find('[') != std::string::npos)
            fail("reference to another workbook");
        int a = m_links.sheetIndex(first);
        int b = m_links.sheetIndex(last);
        if (a < 0 || b < 0)
            fail("unknown sheet " + first);
        // Sheets are matched ignoring ASCII case, and a reversed span is put in order: with Jan at
        // 0 and Mar at 2, "Mar:Jan" asks for XTI 0..2.
        if (a > b)
            std::swap(a, b);
        return m_links.selfXti(a, b);
    }

    struct Part {
        bool hasCol = false, hasRow = false;
        bool absCol = false, absRow = false;
        std::uint32_t col = 0, row = 0;
    };

    // One side of a reference: "$A$1", "A", "$1" (column or row alone).
    bool readPart(std::size_t& p, Part& part) const
    {
        const std::size_t start = p;
        if (p < m_s.size() && m_s[p] == '$') {
            part.absCol = true;
            ++p;
        }
        const std::size_t letters = p;
        while (p < m_s.size() && ((m_s[p] >= 'A' && m_s[p] <= 'Z') || (m_s[p] >= 'a' && m_s[p] <= 'z')))
            ++p;
        if (p > letters) {
            const auto col = parseColumnLetters(m_s.substr(letters, p - letters));
            if (!col)
                return false;
            part.hasCol = true;
            part.col = *col;
        } else if (part.absCol) {
            // "$1": the "$" belongs to the row.
            part.absCol = false;
            part.absRow = true;
        }
        if (p < m_s.size() && m_s[p] == '$' && part.hasCol) {
            part.absRow = true;
            ++p;
        }
        const std::size_t digits = p;
        std::uint64_t row = 0;
        // At most eight digits are read, so the value cannot overflow, and a longer row fails the
        // grid check in tryReference. Row 0 is refused; rows are stored 0-based, so "A1" gives row
        // 0.
        while (p < m_s.size() && isDigit(m_s[p]) && p - digits < 8)
            row = row * 10 + std::uint64_t(m_s[p++] - '0');
        if (p > digits) {
            if (row == 0)
                return false;
            part.hasRow = true;
            part.row = std::uint32_t(row - 1);
        } else if (part.absRow && !part.hasCol) {
            return false;
        }
        // Success needs at least one character consumed and a column or a row.
        return p > start && (part.hasCol || part.hasRow);
    }

    NodePtr tryReference()
    {
        const std::size_t start = m_p;
        const int xti = trySheetPrefix();
        std::size_t p = m_p;
        Part a;
        if (!readPart(p, a)) {
            // Once a sheet prefix has been consumed there is no backtracking, so every rejection
            // after it fails instead of returning nullptr.
            if (xti >= 0)
                fail("bad reference after sheet name");
            m_p = start;
            return nullptr;
        }
        Part b;
        bool isArea = false;
        if (p < m_s.size() && m_s[p] == ':') {
            std::size_t q = p + 1;
            // An area needs both sides to have the same shape: "A:C" and "1:3" work, while "A1:C"
            // leaves the ":" for parseRange.
            if (readPart(q, b) && b.hasCol == a.hasCol && b.hasRow == a.hasRow) {
                isArea = true;
                p = q;
            }
        }
        // A reference must not run into a name or a function call ("LOG10(", "A1B").
        std::size_t after = p;
        if (after < m_s.size() && (isIdentChar(m_s[after]) || m_s[after] == '(')) {
            if (xti >= 0)
                fail("bad reference after sheet name");
            m_p = start;
            return nullptr;
        }
        // A lone part must be a full cell, so "A" or "12" on its own is not a reference.
        if (!isArea && !(a.hasCol && a.hasRow)) {
            if (xti >= 0)
                fail("bad reference after sheet name");
            m_p = start;
            return nullptr;
        }
        m_p = p;
        NodePtr n = makeNode(isArea ? Kind::Area : Kind::Ref);
        n->xti = xti;
        if (!isArea)
            b = a;
        // Whole columns and rows span the grid; the spanned part counts as absolute.
        n->col1 = a.hasCol ? a.col : 0;
        n->col2 = b.hasCol ? b.col : kMaxCol;
        n->row1 = a.hasRow ? a.row : 0;
        n->row2 = b.hasRow ? b.row : kMaxRow;
        n->absCol1 = a.hasCol ? a.absCol : true;
        n->absCol2 = b.hasCol ? b.absCol : true;
        n->absRow1 = a.hasRow ? a.absRow : true;
        n->absRow2 = b.hasRow ? b.absRow : true;
        // The check runs on 0-based values, so "A65537" gives row 65536 and fails.
        if (n->col1 > kMaxCol || n->col2 > kMaxCol || n->row1 > kMaxRow || n->row2 > kMaxRow)
            fail("reference outside the 256 x 65536 grid");
        if (isArea) {
            // Corners are reordered together with their "$" flags: "$B$3:A1" becomes rows 0..2 and
            // columns 0..1 with absRow2 and absCol2 set, so each flag stays with its coordinate.
            if (n->row1 > n->row2) {
                std::swap(n->row1, n->row2);
                std::swap(n->absRow1, n->absRow2);
            }
            if (n->col1 > n->col2) {
                std::swap(n->col1, n->col2);
                std::swap(n->absCol1, n->absCol2);
            }
        }
        return n;
    }

    NodePtr parseNameOrFunction()
    {
        const std::size_t start = m_p;
        while (m_p < m_s.size() && isIdentChar(m_s[m_p]))
            ++m_p;
        const std::string name(m_s.substr(start, m_p - start));
        if (peek() == '(') {
            const Nesting level(*this);
            ++m_p;
            NodePtr f = makeNode(Kind::Function);
            f->text = name;
            const bool saved = m_unionAllowed;
            // Union is off inside the arguments so that commas separate them.
            m_unionAllowed = false;
            skipSpaces();
            // An empty slot becomes Missing: "F()" has no kids, "F(,)" has two Missing kids and
            // "IF(A1,,2)" has a Missing middle one.
            if (peek() == ')') {
                ++m_p;
            } else {
                for (;;) {
                    skipSpaces();
                    if (peek() == ',' || peek() == ')')
                        f->kids.push_back(makeNode(Kind::Missing));
                    else
                        f->kids.push_back(parseComparison());
                    skipSpaces();
                    const char sep = peek();
                    // As in parseArray, the separator is consumed before it is checked.
                    ++m_p;
                    if (sep == ',')
                        continue;
                    if (sep == ')')
                        break;
                    fail("missing ) after function arguments");
                }
            }
            m_unionAllowed = saved;
            return finish(std::move(f));
        }
        if (equalsIgnoringAsciiCase(name, "TRUE") || equalsIgnoringAsciiCase(name, "FALSE")) {
            NodePtr n = makeNode(Kind::Bool);
            n->boolean = equalsIgnoringAsciiCase(name, "TRUE");
            return n;
        }
        // Any other bare name would be a defined name, which is refused.
        fail("defined name " + name + " has no definition here");
    }

    std::string_view m_s;
    std::size_t m_p = 0;
    FormulaLinks& m_links;
    // This starts false, so top-level commas are not unions.
    bool m_unionAllowed = false;
    int m_nesting = 0;
};

} // namespace

std::unique_ptr<FormulaNode> parseFormula(std::string_view a1, FormulaLinks& links)
{
    // Code points are counted by skipping UTF-8 continuation bytes (10xxxxxx), so "é" is two bytes
    // but one character.
    std::size_t chars = 0;
    for (char c : a1)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    if (chars > kMaxFormulaChars)
        throw FormulaUnsupported("formula longer than " + std::to_string(kMaxFormulaChars) + " characters");
    return Parser(a1, links).parseAll();
}

} // namespace sheet::io::xls
