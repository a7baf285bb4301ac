/*
 * Reads and writes A1 reference text. scanColumn, scanRow and scanCell read one end into a RefEnd
 * with zero-based indexes and absolute flags. scanBody combines them, trying a cell or area first,
 * then a column range, then a row range, then a literal "#REF!", and requires each to stop where
 * no longer name could continue. parseReference splits off the sheet prefix at the last "!" and
 * needs the body to reach the end of the text; normalise, insideGrid and referenceText then order,
 * check and rebuild what was parsed.
 */
#include "sheet/formula/FormulaReference.h"

#include "sheet/model/Address.h"
#include "sheet/model/AsciiCase.h"

#include <utility>

namespace sheet::formula {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters that may continue a name: a reference followed by one of them is part of a longer
// name ("A1B", "LOG10(" is handled by the "(" check).
bool continuesName(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?'
        || static_cast<unsigned char>(c) >= 0x80;
}

// An end must not be followed by a name character, "(" (a function such as LOG10), "!" (a sheet
// name) or "[" (a structured reference). "A1+" ends at the "+", while "A1B" does not end.
bool endsReference(std::string_view s, std::size_t i)
{
    return i >= s.size() || (!continuesName(s[i]) && s[i] != '(' && s[i] != '!' && s[i] != '[');
}

// "$?letters", at most XFD. Returns the end, or npos.
std::size_t scanColumn(std::string_view s, std::size_t i, RefEnd* end)
{
    bool abs = false;
    if (i < s.size() && s[i] == '$') {
        abs = true;
        ++i;
    }
    std::size_t j = i;
    // Reading stops at four letters, and four are refused, so "ABCD" is never split into column
    // ABC and a following letter.
    while (j < s.size() && isLetter(s[j]) && j - i < 4)
        ++j;
    if (j == i || j - i > 3)
        return std::string_view::npos;
    const auto col = parseColumnLetters(s.substr(i, j - i));
    if (!col)
        return std::string_view::npos;
    if (end) {
        end->col = long(*col);
        end->absCol = abs;
    }
    return j;
}

// "$?digits", 1 to 1,048,576 without leading zeros. Returns the end, or npos.
std::size_t scanRow(std::string_view s, std::size_t i, RefEnd* end)
{
    bool abs = false;
    if (i < s.size() && s[i] == '$') {
        abs = true;
        ++i;
    }
    // A leading zero is refused, so "A01" is no cell. The check after each digit stops a long
    // digit run as soon as it passes the xlsx row count, before the value can overflow.
    if (i >= s.size() || !isDigit(s[i]) || s[i] == '0')
        return std::string_view::npos;
    long value = 0;
    std::size_t j = i;
    while (j < s.size() && isDigit(s[j])) {
        value = value * 10 + (s[j] - '0');
        if (value > long(kXlsxGrid.rows))
            return std::string_view::npos;
        ++j;
    }
    if (end) {
        // Rows are stored zero-based, so "5" gives row 4.
        end->row = value - 1;
        end->absRow = abs;
    }
    return j;
}

std::size_t scanCell(std::string_view s, std::size_t i, RefEnd* end)
{
    const std::size_t c = scanColumn(s, i, end);
    if (c == std::string_view::npos)
        return c;
    return scanRow(s, c, end);
}

// Parses the body that starts at i; returns its end (npos if none) and fills `ref`.
std::size_t scanBody(std::string_view s, std::size_t i, Reference& ref)
{
    if (i >= s.size())
        return std::string_view::npos;
    RefEnd a, b;
    std::size_t e = scanCell(s, i, &a);
    if (e != std::string_view::npos) {
        // An area needs its second cell to end cleanly; otherwise the first cell may still stand
        // alone. For example, "A1:B" yields the cell A1 and leaves ":B" unread.
        if (e < s.size() && s[e] == ':') {
            const std::size_t e2 = scanCell(s, e + 1, &b);
            if (e2 != std::string_view::npos && endsReference(s, e2)) {
                ref.shape = RefShape::Area;
                ref.first = a;
                ref.last = b;
                return e2;
            }
        }
        if (endsReference(s, e)) {
            ref.shape = RefShape::Cell;
            ref.first = ref.last = a;
            return e;
        }
        // A cell that scans but runs on into a name, as in "A1B", is not retried as a column or
        // row range.
        return std::string_view::npos;
    }
    e = scanColumn(s, i, &a);
    if (e != std::string_view::npos && e < s.size() && s[e] == ':') {
        const std::size_t e2 = scanColumn(s, e + 1, &b);
        if (e2 != std::string_view::npos && endsReference(s, e2)) {
            ref.shape = RefShape::Columns;
            ref.first = a;
            ref.last = b;
            return e2;
        }
    }
    e = scanRow(s, i, &a);
    if (e != std::string_view::npos && e < s.size() && s[e] == ':') {
        const std::size_t e2 = scanRow(s, e + 1, &b);
        if (e2 != std::string_view::npos && endsReference(s, e2)) {
            ref.shape = RefShape::Rows;
            ref.first = a;
            ref.last = b;
            return e2;
        }
    }
    // "#REF!" is five characters, hence i + 5; the Invalid shape carries no coordinates.
    if (hasAtIgnoringAsciiCase(s, i, "#REF!")) {
        ref.shape = RefShape::Invalid;
        return i + 5;
    }
    return std::string_view::npos;
}

std::string endText(const RefEnd& e, bool withCol, bool withRow)
{
    std::string out;
    if (withCol) {
        if (e.absCol)
            out += '$';
        out += columnLetters(ColIndex(e.col));
    }
    if (withRow) {
        if (e.absRow)
            out += '$';
        out += std::to_string(e.row + 1);
    }
    return out;
}

} // namespace

std::size_t scanReferenceBody(std::string_view text, std::size_t pos)
{
    Reference ref;
    const std::size_t end = scanBody(text, pos, ref);
    // A missing body maps to 0. Any real body is at least two characters long, so 0 is
    // unambiguous.
    return end == std::string_view::npos ? 0 : end - pos;
}

bool Reference::external() const { return prefix.find('[') != std::string_view::npos; }

bool Reference::threeD() const
{
    if (external())
        return false;
    // Sheet names cannot hold ":", so one in the prefix joins two sheet names.
    return prefix.find(':') != std::string_view::npos;
}

std::string Reference::sheetName() const
{
    if (prefix.empty())
        return {};
    std::string_view p = prefix.substr(0, prefix.size() - 1);  // drop "!"
    std::string out;
    // A quoted name loses its quotes, and each doubled quote becomes one: "'It''s'!" gives It's.
    if (!p.empty() && p.front() == '\'' && p.size() >= 2 && p.back() == '\'') {
        p = p.substr(1, p.size() - 2);
        for (std::size_t i = 0; i < p.size(); ++i) {
            out += p[i];
            if (p[i] == '\'' && i + 1 < p.size() && p[i + 1] == '\'')
                ++i;
        }
    } else {
        out.assign(p);
    }
    // Everything up to the last "]" is a workbook part: "[1]Sheet1!" and
    // "'C:\dir\[Book.xlsx]Sheet1'!" both give Sheet1. A 3-D prefix such as "Sheet1:Sheet3!" comes
    // back whole.
    const auto close = out.rfind(']');
    if (close != std::string::npos)
        out.erase(0, close + 1);
    return out;
}

std::optional<Reference> parseReference(std::string_view text)
{
    Reference ref;
    std::size_t bodyStart = 0;
    // A body of "#REF!" ends in its own "!", so the search starts one before the end and skips it.
    // "Sheet1!#REF!" splits at index 6 into "Sheet1!" and "#REF!".
    const std::size_t bang = text.size() >= 5 && hasAtIgnoringAsciiCase(text, text.size() - 5, "#REF!")
        ? text.rfind('!', text.size() - 2)
        : text.rfind('!');
    if (bang != std::string_view::npos) {
        // The prefix is kept as written, quotes and brackets included, and is not checked here.
        ref.prefix = text.substr(0, bang + 1);
        bodyStart = bang + 1;
    }
    const std::size_t end = scanBody(text, bodyStart, ref);
    // Any text left after the body, such as ":B" in "A1:B", makes the whole parse fail.
    if (end != text.size())
        return std::nullopt;
    return ref;
}

void normalise(Reference& ref)
{
    // Each coordinate swaps together with its absolute flag, so "B$5:$A1" becomes "$A1:B$5".
    if ((ref.shape == RefShape::Area || ref.shape == RefShape::Rows) && ref.first.row > ref.last.row) {
        std::swap(ref.first.row, ref.last.row);
        std::swap(ref.first.absRow, ref.last.absRow);
    }
    if ((ref.shape == RefShape::Area || ref.shape == RefShape::Columns) && ref.first.col > ref.last.col) {
        std::swap(ref.first.col, ref.last.col);
        std::swap(ref.first.absCol, ref.last.absCol);
    }
}

bool insideGrid(const Reference& ref, GridLimits grid)
{
    const auto rowOk = [&](long r) { return r >= 0 && r < long(grid.rows); };
    const auto colOk = [&](long c) { return c >= 0 && c < long(grid.cols); };
    switch (ref.shape) {
    case RefShape::Cell:
    case RefShape::Area:
        return rowOk(ref.first.row) && rowOk(ref.last.row) && colOk(ref.first.col) && colOk(ref.last.col);
    case RefShape::Rows:
        return rowOk(ref.first.row) && rowOk(ref.last.row);
    case RefShape::Columns:
        return colOk(ref.first.col) && colOk(ref.last.col);
    // An Invalid reference has no coordinates that could fall outside, so it counts as inside.
    case RefShape::Invalid:
        return true;
    }
    return true;
}

std::string sheetPrefixText(std::string_view sheetName)
{
    // Quoting is forced by an empty name, a leading digit or ".", or any ASCII character other
    // than a letter, digit, "_" or ".". Bytes from 0x80 up do not force it on their own, so "My
    // Sheet" is quoted but a plain non-ASCII name is not.
    bool quote = sheetName.empty() || isDigit(sheetName[0]) || sheetName[0] == '.';
    for (char c : sheetName)
        if (!isLetter(c) && !isDigit(c) && c != '_' && c != '.' && static_cast<unsigned char>(c) < 0x80)
            quote = true;
    // A name that reads as a cell ("A1") or starts like an R1C1 reference must be quoted.
    if (!quote && scanReferenceBody(sheetName, 0) == sheetName.size())
        quote = true;
    // "R", "C", "R2" and "RC3" are quoted; "Rate" is not, since a letter follows the R.
    if (!quote && (sheetName[0] == 'R' || sheetName[0] == 'r' || sheetName[0] == 'C' || sheetName[0] == 'c')) {
        std::size_t i = 1;
        if ((sheetName[0] == 'R' || sheetName[0] == 'r') && i < sheetName.size() && (sheetName[i] == 'C' || sheetName[i] == 'c'))
            ++i;
        if (i == sheetName.size() || isDigit(sheetName[i]))
            quote = true;
    }
    if (!quote)
        return std::string(sheetName) + "!";
    std::string out = "'";
    for (char c : sheetName) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'!";
}

std::string referenceText(const Reference& ref)
{
    // The prefix is copied verbatim and only the body is rebuilt, so a parsed reference comes back
    // with its prefix unchanged.
    std::string out(ref.prefix);
    switch (ref.shape) {
    case RefShape::Cell:
        out += endText(ref.first, true, true);
        break;
    case RefShape::Area:
        out += endText(ref.first, true, true) + ':' + endText(ref.last, true, true);
        break;
    case RefShape::Rows:
        out += endText(ref.first, false, true) + ':' + endText(ref.last, false, true);
        break;
    case RefShape::Columns:
        out += endText(ref.first, true, false) + ':' + endText(ref.last, true, false);
        break;
    case RefShape::Invalid:
        out += "#REF!";
        break;
    }
    return out;
}

} // namespace sheet::formula
