/*
 * Splits formula text into tokens with a single left-to-right cursor. step looks at the character
 * under the cursor and either emits a one- or two-character token directly or hands letters,
 * digits, quotes, brackets and "$" to operand. Each emit takes the text from the cursor to the
 * given end and moves the cursor there, so tokens follow one another with no gaps. Every path ends
 * past the cursor, so the loop in run terminates. operand tries, in turn, a sheet prefix, a
 * reference body through scanReferenceBody, a number, a bracket group, and finally a function,
 * boolean or name.
 */
#include "sheet/formula/FormulaLexer.h"

#include "sheet/formula/FormulaReference.h"
#include "sheet/model/AsciiCase.h"

namespace sheet::formula {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool startsName(char c) { return isLetter(c) || c == '_' || c == '\\' || isHigh(c); }
bool continuesName(char c) { return startsName(c) || isDigit(c) || c == '.' || c == '?'; }

// Error literals, longer ones first where one begins another.
constexpr std::string_view kErrors[] = {
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA",
    "#SPILL!", "#CALC!", "#FIELD!", "#BLOCKED!", "#UNKNOWN!", "#BUSY!", "#CONNECT!",
};

// End of a bracket group starting at s[i] == '[', nested groups included; "'" escapes the next
// character, as in structured references. npos when it never closes.
std::size_t scanBrackets(std::string_view s, std::size_t i)
{
    // "'" skips the next character, so an escaped "'[" changes no depth, and "[[#All],[Col]]"
    // closes only at its last "]".
    int depth = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '\'') {
            ++i;
            continue;
        }
        if (s[i] == '[')
            ++depth;
        else if (s[i] == ']' && --depth == 0)
            return i + 1;
    }
    return npos;
}

// End of a quoted sheet name starting at s[i] == '\''; doubled quotes stand for one.
std::size_t scanQuoted(std::string_view s, std::size_t i)
{
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] != '\'')
            continue;
        // In "'It''s'!" the doubled quote is skipped, and the scan returns the index just after
        // the closing quote, where "!" stands.
        if (j + 1 < s.size() && s[j + 1] == '\'') {
            ++j;
            continue;
        }
        return j + 1;
    }
    return npos;
}

std::size_t scanNameChars(std::string_view s, std::size_t i)
{
    while (i < s.size() && continuesName(s[i]))
        ++i;
    return i;
}

// A sheet prefix at i ("Sheet1!", "'My Sheet'!", "Sheet1:Sheet3!", "[1]Sheet1!", "[1]!",
// "'C:\dir\[Book.xlsx]Sheet1'!"); returns the end, "!" included, or npos.
std::size_t scanPrefix(std::string_view s, std::size_t i)
{
    std::size_t j = i;
    if (s[j] == '\'') {
        j = scanQuoted(s, j);
        if (j == npos)
            return npos;
    } else {
        if (s[j] == '[') {
            j = scanBrackets(s, j);
            if (j == npos)
                return npos;
        }
        j = scanNameChars(s, j);
        // A second name after ":" counts only when "!" follows it. "Sheet1:Sheet3!" is one prefix,
        // while in "A1:B2" j stays after A1 and the "!" check below fails.
        if (j < s.size() && s[j] == ':' && j > i) {
            const std::size_t k = scanNameChars(s, j + 1);
            if (k > j + 1 && k < s.size() && s[k] == '!')
                j = k;
        }
    }
    // j > i rules out a bare "!". "[1]!" passes because the bracket group alone moved j.
    if (j < s.size() && s[j] == '!' && j > i)
        return j + 1;
    return npos;
}

std::size_t scanNumber(std::string_view s, std::size_t i)
{
    std::size_t j = i;
    while (j < s.size() && isDigit(s[j]))
        ++j;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && isDigit(s[j]))
            ++j;
    }
    // The exponent is taken only when a digit follows, with an optional sign: "1.5E+3" is one
    // number, but "3E+" stops after 3 and leaves "E" for a later token.
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (k < s.size() && isDigit(s[k])) {
            while (k < s.size() && isDigit(s[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

class Lexer {
public:
    explicit Lexer(std::string_view s) : m_s(s) {}

    std::vector<Token> run()
    {
        while (m_i < m_s.size())
            step();
        return std::move(m_out);
    }

private:
    void emit(TokenKind kind, std::size_t end)
    {
        m_out.push_back({kind, m_s.substr(m_i, end - m_i)});
        m_i = end;
    }

    void step()
    {
        const char c = m_s[m_i];
        switch (c) {
        case ' ': case '\t': case '\r': case '\n': {
            std::size_t j = m_i;
            while (j < m_s.size() && (m_s[j] == ' ' || m_s[j] == '\t' || m_s[j] == '\r' || m_s[j] == '\n'))
                ++j;
            return emit(TokenKind::Space, j);
        }
        case '"': {
            std::size_t j = m_i + 1;
            while (j < m_s.size()) {
                if (m_s[j] == '"') {
                    if (j + 1 < m_s.size() && m_s[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    return emit(TokenKind::String, j + 1);
                }
                ++j;
            }
            return emit(TokenKind::Unknown, m_s.size());  // unterminated: keep the rest as is
        }
        case '#':
            // A "#" that starts none of the listed literals becomes a one-character Unknown token.
            for (std::string_view e : kErrors)
                if (hasAtIgnoringAsciiCase(m_s, m_i, e))
                    return emit(TokenKind::Error, m_i + e.size());
            return emit(TokenKind::Unknown, m_i + 1);
        case '<':
            if (m_i + 1 < m_s.size() && (m_s[m_i + 1] == '>' || m_s[m_i + 1] == '='))
                return emit(TokenKind::Operator, m_i + 2);
            return emit(TokenKind::Operator, m_i + 1);
        case '>':
            if (m_i + 1 < m_s.size() && m_s[m_i + 1] == '=')
                return emit(TokenKind::Operator, m_i + 2);
            return emit(TokenKind::Operator, m_i + 1);
        case '+': case '-': case '*': case '/': case '^': case '&': case '=': case '%': case ':': case '@':
            return emit(TokenKind::Operator, m_i + 1);
        case ',': case ';':
            return emit(TokenKind::Separator, m_i + 1);
        case '(':
            return emit(TokenKind::OpenParen, m_i + 1);
        case ')':
            return emit(TokenKind::CloseParen, m_i + 1);
        case '{':
            return emit(TokenKind::OpenBrace, m_i + 1);
        case '}':
            return emit(TokenKind::CloseBrace, m_i + 1);
        case '.':
            if (m_i + 1 < m_s.size() && isDigit(m_s[m_i + 1]))
                return emit(TokenKind::Number, scanNumber(m_s, m_i));
            return emit(TokenKind::Unknown, m_i + 1);
        default:
            break;
        }
        // Anything that can start an operand goes to operand; any other character, such as a lone
        // "!", becomes a one-character Unknown token.
        if (c == '\'' || c == '[' || c == '$' || startsName(c) || isDigit(c))
            return operand();
        emit(TokenKind::Unknown, m_i + 1);
    }

    void operand()
    {
        const char c = m_s[m_i];
        const std::size_t prefixEnd = scanPrefix(m_s, m_i);
        if (prefixEnd != npos) {
            // After a prefix the body can be a cell, an area, whole rows or columns, or "#REF!".
            // "Sheet1!A1" and "Sheet1!#REF!" are References, "Sheet1!MyName" is a Name, and a
            // prefix followed by neither is an Unknown token holding the prefix alone.
            if (const std::size_t body = scanReferenceBody(m_s, prefixEnd))
                return emit(TokenKind::Reference, prefixEnd + body);
            if (prefixEnd < m_s.size() && startsName(m_s[prefixEnd]))
                return emit(TokenKind::Name, nameEnd(prefixEnd));
            return emit(TokenKind::Unknown, prefixEnd);
        }
        if (c == '$' || isLetter(c) || isDigit(c)) {
            // References are tried before numbers, so "1:3" is a row range. "LOG10(" gets no body
            // here, because a cell may not be followed by "(", so it falls through to Function.
            if (const std::size_t body = scanReferenceBody(m_s, m_i))
                return emit(TokenKind::Reference, m_i + body);
        }
        if (isDigit(c))
            return emit(TokenKind::Number, scanNumber(m_s, m_i));
        if (c == '[') {
            const std::size_t end = scanBrackets(m_s, m_i);
            // An unclosed bracket group takes the rest of the formula as one Unknown token.
            return emit(end == npos ? TokenKind::Unknown : TokenKind::Name, end == npos ? m_s.size() : end);
        }
        if (startsName(c)) {
            const std::size_t end = scanNameChars(m_s, m_i);
            // The Function token stops before "(", which the next step emits as OpenParen.
            if (end < m_s.size() && m_s[end] == '(')
                return emit(TokenKind::Function, end);
            if (end < m_s.size() && m_s[end] == '[')
                return emit(TokenKind::Name, nameEnd(m_i));
            const std::string_view word = m_s.substr(m_i, end - m_i);
            // The length checks leave longer words such as "TRUEX" as Names.
            if (word.size() == 4 && hasAtIgnoringAsciiCase(word, 0, "TRUE"))
                return emit(TokenKind::Boolean, end);
            if (word.size() == 5 && hasAtIgnoringAsciiCase(word, 0, "FALSE"))
                return emit(TokenKind::Boolean, end);
            return emit(TokenKind::Name, end);
        }
        // A lone "'" or "$" that starts nothing.
        emit(TokenKind::Unknown, c == '\'' ? m_s.size() : m_i + 1);
    }

    // A name and the structured-reference brackets that may follow it ("Table1[[#All],[Col]]").
    std::size_t nameEnd(std::size_t i) const
    {
        std::size_t end = scanNameChars(m_s, i);
        if (end < m_s.size() && m_s[end] == '[') {
            const std::size_t close = scanBrackets(m_s, end);
            // An unclosed bracket group makes the name run to the end of the formula.
            end = close == npos ? m_s.size() : close;
        }
        return end;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
    std::vector<Token> m_out;
};

} // namespace

std::vector<Token> tokenize(std::string_view a1)
{
    return Lexer(a1).run();
}

} // namespace sheet::formula
