/*
 * Evaluates the worksheet functions and operators of formulas. Values may be numbers, text,
 * booleans, errors, blanks, missing arguments or references into the workbook. callFunction
 * dispatches on the index that functionId gives a function name. Arguments arrive already
 * evaluated, and the cells behind references are read only through CellReader. CellReader turns
 * stored cells into Values, caches per-style date checks and exact-match lookup indexes, and sets
 * its uncomputable and stale flags when a result cannot be relied on. scalar, toNumber, toText and
 * toBool coerce arguments to the kind each function needs, passing errors through. Dates are
 * serials in the 1900 system, moved by kDays1904 in 1904-based workbooks.
 */
#include "sheet/formula/eval/Functions.h"

#include "sheet/engine/NumberFormatText.h"
#include "sheet/formula/eval/Program.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Style.h"
#include "sheet/model/Workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace sheet::formula::eval {

using K = Value::Kind;

namespace {

// The order must match kNames entry for entry. functionId returns an index into kNames, and
// callFunction casts it back to Fn. TRUE_ and FALSE_ map to the names "TRUE" and "FALSE".
enum Fn : int {
    SUM, SUMIF, SUMIFS, COUNT, COUNTA, COUNTBLANK, COUNTIF, COUNTIFS, AVERAGE, AVERAGEIF, AVERAGEIFS,
    IF, IFERROR, IFNA, AND, OR, NOT, TRUE_, FALSE_,
    ROUND, ROUNDUP, ROUNDDOWN, INT, ABS, MAX, MIN, MOD, POWER, SQRT, PRODUCT,
    VLOOKUP, HLOOKUP, INDEX, MATCH, ROW, COLUMN, ROWS, COLUMNS, CHOOSE,
    TEXT, LEFT, RIGHT, MID, LEN, CONCATENATE, CONCAT, TRIM, UPPER, LOWER, VALUE, EXACT,
    DATE, YEAR, MONTH, DAY, TODAY, NOW,
    ISBLANK, ISNUMBER, ISTEXT, ISERROR, ISERR, ISNA, NA, N, PI,
    FnCount
};

// Names are upper case and compared exactly, so callers must upper-case a name before functionId.
constexpr const char* kNames[FnCount] = {
    "SUM", "SUMIF", "SUMIFS", "COUNT", "COUNTA", "COUNTBLANK", "COUNTIF", "COUNTIFS", "AVERAGE", "AVERAGEIF", "AVERAGEIFS",
    "IF", "IFERROR", "IFNA", "AND", "OR", "NOT", "TRUE", "FALSE",
    "ROUND", "ROUNDUP", "ROUNDDOWN", "INT", "ABS", "MAX", "MIN", "MOD", "POWER", "SQRT", "PRODUCT",
    "VLOOKUP", "HLOOKUP", "INDEX", "MATCH", "ROW", "COLUMN", "ROWS", "COLUMNS", "CHOOSE",
    "TEXT", "LEFT", "RIGHT", "MID", "LEN", "CONCATENATE", "CONCAT", "TRIM", "UPPER", "LOWER", "VALUE", "EXACT",
    "DATE", "YEAR", "MONTH", "DAY", "TODAY", "NOW",
    "ISBLANK", "ISNUMBER", "ISTEXT", "ISERROR", "ISERR", "ISNA", "NA", "N", "PI",
};

Value err(ErrorCode e) { return Value::err(e); }


// Text that reads as a number in arithmetic ("12", " 1.5 ", "50%"). Text a spreadsheet would read
// as a date or time is not guessed at: the formula is left uncomputed instead.
std::optional<double> textNumber(std::string_view s, CellReader& reader)
{
    // Only spaces are trimmed. Tabs and other whitespace make the text fail to parse.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.empty())
        return std::nullopt;
    bool percent = false;
    // The percent sign is removed before parsing and applied after: "50%" gives 0.5.
    if (s.back() == '%') {
        percent = true;
        s.remove_suffix(1);
    }
    std::string_view body = s;
    // std::from_chars does not accept a leading '+', so it is stripped here. A leading '-' is
    // parsed by from_chars itself.
    if (!body.empty() && body.front() == '+')
        body.remove_prefix(1);
    double v = 0;
    const auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // The whole remaining text must parse, so "12abc" is not a number.
    if (ec == std::errc() && p == body.data() + body.size())
        return percent ? v / 100 : v;
    // Text that fails but holds a digit and one of / : - , $ (such as "1,000" or "$5") marks the
    // result uncomputable. The function still returns nullopt, so the caller goes on with #VALUE!
    // or no match.
    if (s.find_first_of("/:-,$") != std::string_view::npos && s.find_first_of("0123456789") != std::string_view::npos)
        reader.uncomputable = true;   // dates, times, thousands: read as numbers by locale rules
    return std::nullopt;
}

// A scalar as a number: blank 0, booleans 0/1, numeric text; errors pass through.
Value toNumber(const Value& v, CellReader& reader)
{
    // Missing arguments count as 0, like blanks.
    switch (v.kind) {
    case K::Number: return v;
    case K::Blank: case K::Missing: return Value::num(0);
    case K::Boolean: return Value::num(v.boolean ? 1 : 0);
    case K::Error: return v;
    case K::String:
        if (auto n = textNumber(v.text, reader))
            return Value::num(*n);
        return err(ErrorCode::Value);
    // A reference is first reduced to one cell by implicit intersection. A range that cannot be
    // intersected gives #VALUE!, and that error comes back from here.
    case K::Ref: return toNumber(scalar(v, reader), reader);
    }
    return err(ErrorCode::Value);
}

Value toText(const Value& v, CellReader& reader)
{
    switch (v.kind) {
    case K::String: return v;
    // Numbers are written through numberText, so 0.1+0.2 reads as "0.3" and joins text as such.
    case K::Number: return Value::str(numberText(v.number));
    case K::Boolean: return Value::str(v.boolean ? "TRUE" : "FALSE");
    case K::Blank: case K::Missing: return Value::str("");
    case K::Error: return v;
    case K::Ref: return toText(scalar(v, reader), reader);
    }
    return v;
}

Value toBool(const Value& v, CellReader& reader)
{
    switch (v.kind) {
    case K::Boolean: return v;
    case K::Number: return Value::boo(v.number != 0);
    case K::Blank: case K::Missing: return Value::boo(false);
    case K::Error: return v;
    case K::String: {
        // Only the words TRUE and FALSE, in any ASCII case, convert. Numeric text such as "1"
        // gives #VALUE!.
        const std::string u = upperAscii(v.text);
        if (u == "TRUE") return Value::boo(true);
        if (u == "FALSE") return Value::boo(false);
        return err(ErrorCode::Value);
    }
    case K::Ref: return toBool(scalar(v, reader), reader);
    }
    return err(ErrorCode::Value);
}

// Keeps 15 significant digits, as the spreadsheet does before rounding.
double fifteen(double x)
{
    // Zero, infinities and NaN are returned as they are. Any other value is printed with 15
    // significant digits and read back.
    if (x == 0 || !std::isfinite(x))
        return x;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return std::strtod(buf, nullptr);
}

// Mode 0 rounds halves away from zero through std::round. Mode 1 goes away from zero, and mode 2
// goes toward zero.
double roundTo(double x, double digits, int mode)   // 0 nearest, 1 up (away from 0), 2 down
{
    // Digits are truncated, so ROUND(x, 1.9) uses 1. Negative digits round to the left of the
    // point: ROUND(1234, -2) scales to 12.34, rounds to 12 and returns 1200.
    const double d = std::trunc(digits);
    const double p = std::pow(10.0, std::fabs(d));
    double scaled = d >= 0 ? fifteen(x) * p : fifteen(x) / p;
    // Cutting the scaled value to 15 digits moves results that land a hair off a half back onto
    // it. 1.005 * 100 comes out as 100.49999999999999, fifteen makes it 100.5, and ROUND(1.005, 2)
    // gives 1.01 instead of 1.
    scaled = fifteen(scaled);
    double r;
    if (mode == 0)
        r = std::round(scaled);
    else if (mode == 1)
        r = scaled < 0 ? std::floor(scaled) : std::ceil(scaled);
    else
        r = std::trunc(scaled);
    return d >= 0 ? r / p : r * p;
}

// Text length and slices count characters, not bytes.
std::size_t utf8Advance(std::string_view s, std::size_t i)
{
    // Takes the sequence length from the lead byte alone. The result is clipped to the string's
    // end, so a cut-off sequence ends the walk instead of running past it.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(s.size(), i + n);
}

std::size_t charCount(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = utf8Advance(s, i))
        ++n;
    return n;
}

std::string_view charSlice(std::string_view s, std::size_t start, std::size_t count)
{
    // Start and count are in characters. A start past the end gives an empty slice, so MID("abc",
    // 5, 2) is "".
    std::size_t i = 0;
    for (std::size_t k = 0; k < start && i < s.size(); ++k)
        i = utf8Advance(s, i);
    std::size_t j = i;
    for (std::size_t k = 0; k < count && j < s.size(); ++k)
        j = utf8Advance(s, j);
    return s.substr(i, j - i);
}


struct Ymd { long y, m, d; };

Ymd dateOf(double serial)
{
    // The serial's fraction (the time of day) is dropped. Serial 60 is the phantom 29 February
    // 1900, and serial 0 is day 0 of January 1900.
    long s = long(std::floor(serial));
    if (s == 60)
        return {1900, 2, 29};
    if (s == 0)
        return {1900, 1, 0};
    // Days since 1970-01-01 for the civil-from-days conversion; serials past the false
    // 29 February 1900 count from 30 December 1899.
    const long z = (s > 60 ? s - 25569 : s - 25568) + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March, so a leap day falls at the end of the computed year. January
    // and February (m <= 2) belong to the next civil year, hence the y + 1 on return.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp + (mp < 10 ? 3 : -9);
    return {y + (m <= 2), m, d};
}

int compareText(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded. Other bytes compare by unsigned value, and a string that is a
    // prefix of the other sorts first.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The key an exact match compares by: type, then number or text without case.
bool lookupKey(const Value& v, std::string& key)
{
    // Number keys are "n" followed by the double's 8 raw bytes. Text keys are "s" plus the
    // upper-cased text, so the number 1 and the text "1" never collide. Blanks, errors and
    // references get no key and are never put in a lookup index.
    key.clear();
    switch (v.kind) {
    case K::Number: {
        const double x = v.number == 0 ? 0.0 : v.number;   // -0 matches 0
        key.assign("n");
        key.append(reinterpret_cast<const char*>(&x), sizeof x);
        return true;
    }
    case K::String:
        key = "s" + upperAscii(v.text);
        return true;
    case K::Boolean:
        key = v.boolean ? "b1" : "b0";
        return true;
    default:
        return false;
    }
}

// Ordering of scalars as comparisons see it: numbers < text < booleans; text ignores case.
int compareValues(const Value& a, const Value& b)
{
    // Errors and references rank with booleans here. Callers handle errors before comparing where
    // it matters.
    auto rank = [](const Value& v) { return v.kind == K::Number ? 0 : v.kind == K::String ? 1 : 2; };
    Value x = a, y = b;
    // A blank takes the other side's kind before comparing, so it equals "", FALSE and 0. Against
    // "a" it compares as "" and sorts first.
    auto fillBlank = [](Value& v, const Value& other) {
        if (v.kind != K::Blank && v.kind != K::Missing)
            return;
        if (other.kind == K::String) v = Value::str("");
        else if (other.kind == K::Boolean) v = Value::boo(false);
        else v = Value::num(0);
    };
    fillBlank(x, y);
    fillBlank(y, x);
    if (rank(x) != rank(y))
        return rank(x) < rank(y) ? -1 : 1;
    if (x.kind == K::Number)
        return x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
    if (x.kind == K::Boolean)
        return int(x.boolean) - int(y.boolean);
    return compareText(x.text, y.text);
}

// Wildcard match (* ? ~), ASCII case ignored.
bool wildcardMatch(std::string_view pattern, std::string_view text)
{
    // Both sides are upper-cased first, so case never matters. The matcher is greedy and keeps one
    // backtrack point: after a mismatch past a '*', it retries with the star taking one more text
    // character.
    const std::string p = upperAscii(pattern), t = upperAscii(text);
    std::size_t pi = 0, ti = 0, starP = std::string::npos, starT = 0;
    while (ti < t.size()) {
        // '~' escapes the next pattern character only when that character matches the text here.
        // "A~*" matches "A*" but not "AB".
        if (pi < p.size() && p[pi] == '~' && pi + 1 < p.size() && t[ti] == p[pi + 1]) {
            pi += 2;
            ++ti;
        } else if (pi < p.size() && p[pi] == '?') {
            ++pi;
            // '?' takes a whole UTF-8 character of the text, not a single byte.
            ti = utf8Advance(t, ti);
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && p[pi] == t[ti] && p[pi] != '~') {
            ++pi;
            ++ti;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            ti = starT = utf8Advance(t, starT);
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "AB*" matches "AB".
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool hasWildcard(std::string_view s) { return s.find_first_of("*?~") != std::string_view::npos; }

// A criterion of SUMIF/COUNTIF: "<>5", ">=10", "abc*", 7, "".
struct Criterion {
    enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge } cmp = Cmp::Eq;
    Value operand;
    // Whether a blank cell meets the criterion, worked out once in criterionOf. conditional uses
    // it to choose how to walk the range.
    bool matchesBlank = false;

    bool matches(const Value& v, CellReader& reader) const
    {
        const bool blank = v.kind == K::Blank;
        // An empty text operand: "=" matches blanks and empty text, "<>" matches every non-blank
        // cell, and ordering comparisons match nothing.
        if (operand.kind == K::String && operand.text.empty())
            return cmp == Cmp::Eq ? (blank || (v.kind == K::String && v.text.empty()))
                 : cmp == Cmp::Ne ? !blank : false;
        // Apart from an empty operand, a blank cell meets only a "<>" criterion.
        if (blank)
            return cmp == Cmp::Ne;
        if (operand.kind == K::Number) {
            double x;
            if (v.kind == K::Number)
                x = v.number;
            else if (v.kind == K::String && cmp == Cmp::Eq) {
                auto n = textNumber(v.text, reader);
                if (!n)
                    return false;
                x = *n;
            } else
                return cmp == Cmp::Ne;
            const double y = operand.number;
            switch (cmp) {
            case Cmp::Eq: return x == y;
            case Cmp::Ne: return x != y;
            case Cmp::Lt: return x < y;
            case Cmp::Le: return x <= y;
            case Cmp::Gt: return x > y;
            case Cmp::Ge: return x >= y;
            }
        }
        if (operand.kind == K::Boolean) {
            if (v.kind != K::Boolean)
                return cmp == Cmp::Ne;
            // Booleans and errors support only "=" and "<>". Ordering criteria on them match
            // nothing.
            return cmp == Cmp::Eq ? v.boolean == operand.boolean : cmp == Cmp::Ne ? v.boolean != operand.boolean : false;
        }
        if (operand.kind == K::Error) {
            const bool same = v.kind == K::Error && v.error == operand.error;
            return cmp == Cmp::Eq ? same : cmp == Cmp::Ne ? !same : false;
        }
        // The operand is text from here on. Cells that are not text meet it only through "<>".
        if (v.kind != K::String)
            return cmp == Cmp::Ne;
        // Equality uses wildcards when the operand holds * ? or ~, and otherwise compares ASCII
        // case-insensitively. Ordering tests fall through to compareValues.
        if (cmp == Cmp::Eq || cmp == Cmp::Ne) {
            const bool same = hasWildcard(operand.text) ? wildcardMatch(operand.text, v.text)
                                                        : upperAscii(operand.text) == upperAscii(v.text);
            return cmp == Cmp::Eq ? same : !same;
        }
        const int c = compareValues(v, operand);
        switch (cmp) {
        case Cmp::Lt: return c < 0;
        case Cmp::Le: return c <= 0;
        case Cmp::Gt: return c > 0;
        case Cmp::Ge: return c >= 0;
        default: return false;
        }
    }
};

Criterion criterionOf(const Value& raw, CellReader& reader)
{
    Criterion c;
    const Value v = scalar(raw, reader);
    // A non-text criterion is an "=" test on the value itself. A blank criterion cell becomes 0.
    if (v.kind != K::String) {
        c.operand = v.kind == K::Blank || v.kind == K::Missing ? Value::num(0) : v;
        return c;
    }
    std::string_view s = v.text;
    using C = Criterion::Cmp;
    // Two-character operators are tried before one-character ones, so "<=5" is read as Le 5 rather
    // than Lt "=5". Text with no operator keeps Eq.
    if (s.starts_with("<=")) c.cmp = C::Le, s.remove_prefix(2);
    else if (s.starts_with(">=")) c.cmp = C::Ge, s.remove_prefix(2);
    else if (s.starts_with("<>")) c.cmp = C::Ne, s.remove_prefix(2);
    else if (s.starts_with("<")) c.cmp = C::Lt, s.remove_prefix(1);
    else if (s.starts_with(">")) c.cmp = C::Gt, s.remove_prefix(1);
    else if (s.starts_with("=")) c.cmp = C::Eq, s.remove_prefix(1);
    // The rest is typed in order: TRUE/FALSE, error text such as "#N/A", a number, and otherwise
    // text. ">=10" gives Ge 10, "abc*" gives an Eq wildcard text, and "" gives Eq empty text,
    // which matches blanks.
    const std::string u = upperAscii(s);
    if (u == "TRUE" || u == "FALSE")
        c.operand = Value::boo(u == "TRUE");
    else if (ErrorCode e; !s.empty() && s[0] == '#' && parseErrorText(u.c_str(), e))
        c.operand = Value::err(e);
    else if (auto n = textNumber(s, reader))
        c.operand = Value::num(*n);
    else
        c.operand = Value::str(std::string(s));
    // Value{} is what cell() returns for an absent cell, so this tests the criterion against a
    // blank.
    c.matchesBlank = c.matches(Value{}, reader);
    return c;
}

// Sums, counts or averages the cells of `ranges[0]` (or `sumRange`) whose companions in each
// range meet their criterion.
Value conditional(std::span<Value> args, bool sumFirst, int what, CellReader& reader)   // what: 0 sum, 1 count, 2 average
{
    Value sumRange;
    std::vector<std::pair<Value, Criterion>> pairs;
    // SUMIFS and AVERAGEIFS take a sum range followed by range/criterion pairs, so the count must
    // be odd and at least 3. COUNTIFS takes pairs only, and SUMIF/AVERAGEIF take a range, a
    // criterion and an optional sum range.
    if (sumFirst) {   // SUMIFS(sum, r1, c1, ...)
        if (args.size() < 3 || args.size() % 2 == 0)
            return err(ErrorCode::Value);
        sumRange = args[0];
        for (std::size_t i = 1; i + 1 < args.size(); i += 2)
            pairs.push_back({args[i], criterionOf(args[i + 1], reader)});
    } else if (what == 1) {   // COUNTIFS(r1, c1, ...)
        if (args.size() < 2 || args.size() % 2 != 0)
            return err(ErrorCode::Value);
        for (std::size_t i = 0; i + 1 < args.size(); i += 2)
            pairs.push_back({args[i], criterionOf(args[i + 1], reader)});
    } else {   // SUMIF(range, crit, [sum])
        if (args.size() < 2 || args.size() > 3)
            return err(ErrorCode::Value);
        pairs.push_back({args[0], criterionOf(args[1], reader)});
        // When the sum range is absent or missing, the criterion range itself is summed.
        sumRange = args.size() == 3 && args[2].kind != K::Missing ? args[2] : args[0];
    }
    for (auto& [range, crit] : pairs)
        if (!range.isRef())
            return range.isError() ? range : err(ErrorCode::Value);
    const CellRect& first = pairs[0].first.rect;
    if (what != 1 && !sumRange.isRef())
        return err(ErrorCode::Value);
    // Only the *IFS forms (and COUNTIF) require equal sizes. For SUMIF and AVERAGEIF, the sum
    // range is read from its top-left corner at the same offsets as the criterion range, whatever
    // its size.
    for (auto& [range, crit] : pairs)
        if (range.rect.rowCount() != first.rowCount() || range.rect.colCount() != first.colCount())
            if (sumFirst || what == 1)
                return err(ErrorCode::Value);

    double sum = 0;
    double count = 0;
    std::optional<ErrorCode> error;
    // Called for positions where criterion 0 already matched. It checks the remaining criteria at
    // the same offset and then counts, or reads the sum cell there.
    auto take = [&](RowIndex dr, ColIndex dc) {
        for (std::size_t k = 1; k < pairs.size(); ++k) {
            const auto& [range, crit] = pairs[k];
            if (!crit.matches(reader.cell(range.sheet, range.rect.firstRow + dr, range.rect.firstCol + dc), reader))
                return;
        }
        if (what == 1) {
            ++count;
            return;
        }
        const RowIndex r = sumRange.rect.firstRow + dr;
        const ColIndex c = sumRange.rect.firstCol + dc;
        // Sum cells pushed past the grid by a larger criterion range are skipped.
        if (r >= reader.book().grid().rows || c >= reader.book().grid().cols)
            return;
        const Value v = reader.cell(sumRange.sheet, r, c);
        // Only number cells are summed and averaged. The first error met in a matching sum cell is
        // kept and reported after the walk.
        if (v.kind == K::Number) {
            sum += v.number;
            ++count;
        } else if (v.kind == K::Error && !error) {
            error = v.error;
        }
    };
    const Value& base = pairs[0].first;
    const Criterion& crit0 = pairs[0].second;
    if (crit0.matchesBlank) {
        // Blank cells count too: visit every position up to the last row any sheet holds.
        RowIndex lastRow = 0;
        for (std::size_t s = 0; s < reader.book().sheetCount(); ++s)
            lastRow = std::max(lastRow, reader.book().sheet(s).rowCount());
        const CellRect r = first;
        // Caps the walk at the largest row count of any sheet. For A1:A1048576 with at most 100
        // stored rows on any sheet, stop is row 99.
        const RowIndex stop = std::min<RowIndex>(r.lastRow, r.firstRow + std::max<RowIndex>(lastRow, 1) - 1);
        for (RowIndex row = r.firstRow; row <= stop && row >= r.firstRow; ++row)
            for (ColIndex col = r.firstCol; col <= r.lastCol; ++col)
                if (crit0.matches(reader.cell(base.sheet, row, col), reader))
                    take(row - r.firstRow, col - r.firstCol);
        // For counts, the rows past stop are added arithmetically when every criterion matches
        // blanks. For A1:A1000 with criterion "" and 100 stored rows, 999 - 99 = 900 cells are
        // added. Sums and averages gain nothing from blank rows.
        if (what == 1 && stop < r.lastRow) {
            // Rows past every sheet's data are blank in every range.
            bool allBlank = true;
            for (auto& [range, crit] : pairs)
                allBlank = allBlank && crit.matchesBlank;
            if (allBlank)
                count += double(r.lastRow - stop) * double(r.colCount());
        }
    } else {
        reader.forEach(base, [&](RowIndex row, ColIndex col, const Value& v) {
            if (crit0.matches(v, reader))
                take(row - first.firstRow, col - first.firstCol);
        });
    }
    // Counts ignore errors in the cells. Sums and averages report the first error met.
    if (what == 1)
        return Value::num(count);
    if (error)
        return err(*error);
    if (what == 0)
        return Value::num(sum);
    // An average with no matching numbers is #DIV/0!.
    return count == 0 ? err(ErrorCode::Div0) : Value::num(sum / count);
}

// Numbers of the arguments as SUM/AVERAGE/MAX/MIN/COUNT read them: references give their number
// cells only, direct arguments are coerced. Returns an error met, if any.
template <class F>
std::optional<ErrorCode> eachNumber(std::span<Value> args, CellReader& reader, F&& f, bool countMode = false)
{
    // Cells of a reference contribute only their numbers, so text and booleans in cells are
    // skipped. Direct arguments are coerced: SUM("3", TRUE) is 4. A missing argument counts as 0,
    // so AVERAGE(1,) averages 1 and 0. With countMode set, errors are ignored and missing
    // arguments add nothing.
    std::optional<ErrorCode> error;
    for (const Value& a : args) {
        if (a.isRef()) {
            reader.forEach(a, [&](RowIndex, ColIndex, const Value& v) {
                if (v.kind == K::Number)
                    f(v.number);
                else if (v.kind == K::Error && !error && !countMode)
                    error = v.error;
            });
        } else if (a.kind == K::Missing) {
            if (!countMode)
                f(0);
        } else {
            const Value n = toNumber(a, reader);
            if (n.isError()) {
                if (!error && !countMode)
                    error = n.error;
            } else {
                f(n.number);
            }
        }
        // Stops at the argument that produced the first error. Within one reference, the walk
        // finishes that range first.
        if (error)
            return error;
    }
    return error;
}

Value logical(std::span<Value> args, bool isAnd, CellReader& reader)
{
    // any records whether some argument gave a truth value. With none, the result is #VALUE!, as
    // in AND of a range that holds only text.
    bool any = false;
    bool result = isAnd;
    std::optional<ErrorCode> error;
    for (const Value& a : args) {
        if (a.isRef()) {
            reader.forEach(a, [&](RowIndex, ColIndex, const Value& v) {
                // In ranges, errors are kept to report after the range, numbers count as
                // nonzero-is-true, and text and blanks are skipped.
                if (v.kind == K::Error) {
                    if (!error) error = v.error;
                } else if (v.kind == K::Number || v.kind == K::Boolean) {
                    const bool b = v.kind == K::Number ? v.number != 0 : v.boolean;
                    any = true;
                    result = isAnd ? result && b : result || b;
                }
            });
        } else if (a.kind != K::Missing) {
            // A direct argument must convert. Text such as "yes" returns #VALUE! at once.
            const Value b = toBool(a, reader);
            if (b.isError())
                return b;
            any = true;
            result = isAnd ? result && b.boolean : result || b.boolean;
        }
        if (error)
            return err(*error);
    }
    if (!any)
        return err(ErrorCode::Value);
    return Value::boo(result);
}

// The position of `key` in a row or column of cells; -1 when none fits.
long lookupIn(const Value& key, CellReader& reader, std::uint32_t sheet, RowIndex r0, ColIndex c0, long n, bool down,
              int matchType)
{
    // Reads the i-th cell of the row or column starting at (r0, c0).
    auto at = [&](long i) {
        return down ? reader.cell(sheet, r0 + RowIndex(i), c0) : reader.cell(sheet, r0, c0 + ColIndex(i));
    };
    const bool textKey = key.kind == K::String;
    if (matchType == 0) {
        const bool wild = textKey && hasWildcard(key.text);
        std::string k;
        // Exact lookups use the reader's cached hash index when the key has a lookupKey and no
        // wildcard. The index keeps the first position of each key, so duplicates resolve to the
        // earliest cell, as the scans do. A null index (the size budget is spent) falls back to
        // scanning.
        if (!wild && lookupKey(key, k)) {
            if (CellReader::LookupIndex* index = reader.lookupIndex(sheet, r0, c0, n, down)) {
                const auto it = index->first.find(k);
                return it == index->first.end() ? -1 : long(it->second);
            }
        }
        if (!down) {
            for (long i = 0; i < n; ++i) {
                const Value v = at(i);
                // The kinds must match exactly, so the number 1 does not find the text "1". Text
                // compares ASCII case-insensitively.
                if (v.kind == key.kind
                    && (wild ? wildcardMatch(key.text, v.text) : compareValues(v, key) == 0))
                    return i;
            }
            return -1;
        }
        // Down a column only stored rows can match a non-blank key.
        const Worksheet& ws = reader.book().sheet(sheet);
        // The scan ends at the last stored row, which also keeps a whole-column lookup from
        // visiting every grid row.
        const long stop = std::min<long>(n, long(ws.rowCount()) - long(r0));
        for (long i = 0; i < stop; ++i) {
            const Value v = at(i);
            if (v.kind == key.kind
                && (wild ? wildcardMatch(key.text, v.text) : compareValues(v, key) == 0))
                return i;
        }
        return -1;
    }
    // Sorted data: the last cell of the key's type not past the key (ascending), or not below it (descending).
    long found = -1;
    const long stop = down ? std::min<long>(n, long(reader.book().sheet(sheet).rowCount()) - long(r0)) : n;
    for (long i = 0; i < stop; ++i) {
        const Value v = at(i);
        // Blanks and cells of another kind than the key are skipped, so a text key ignores numbers
        // in the list.
        if (v.kind == K::Blank || (v.kind == K::String) != textKey || (v.kind == K::Boolean) != (key.kind == K::Boolean))
            continue;
        const int c = compareValues(v, key);
        // The data is taken as sorted: the last fitting position is kept, and the scan stops at
        // the first cell past the key. For key 25 over 10, 20, 30, the scan stops at 30 and
        // returns 1.
        if (matchType > 0 ? c <= 0 : c >= 0)
            found = i;
        else
            break;
    }
    return found;
}

Value lookup(std::span<Value> args, bool vertical, CellReader& reader)
{
    if (args.size() < 3 || args.size() > 4)
        return err(ErrorCode::Value);
    const Value key = scalar(args[0], reader);
    if (key.isError())
        return key;
    const Value& table = args[1];
    // A table that is not a reference gives #N/A, unless it is already an error.
    if (!table.isRef())
        return table.isError() ? table : err(ErrorCode::NA);
    const Value idx = toNumber(scalar(args[2], reader), reader);
    if (idx.isError())
        return idx;
    bool approx = true;
    if (args.size() == 4 && args[3].kind != K::Missing) {
        const Value b = toBool(scalar(args[3], reader), reader);
        if (b.isError())
            return b;
        approx = b.boolean;
    }
    // The column (or row) index is truncated. Below 1 it is #VALUE!, and past the table's width it
    // is #REF!. VLOOKUP(k, A1:C10, 3) reads column C of the found row.
    const long k = long(std::trunc(idx.number));
    const CellRect& t = table.rect;
    const long width = vertical ? long(t.colCount()) : long(t.rowCount());
    if (k < 1)
        return err(ErrorCode::Value);
    if (k > width)
        return err(ErrorCode::Ref);
    // A blank key is looked up as 0.
    const Value probe = key.kind == K::Blank || key.kind == K::Missing ? Value::num(0) : key;
    const long pos = vertical ? lookupIn(probe, reader, table.sheet, t.firstRow, t.firstCol, long(t.rowCount()), true, approx ? 1 : 0)
                              : lookupIn(probe, reader, table.sheet, t.firstRow, t.firstCol, long(t.colCount()), false, approx ? 1 : 0);
    if (pos < 0)
        return err(ErrorCode::NA);
    const Value v = vertical ? reader.cell(table.sheet, t.firstRow + RowIndex(pos), t.firstCol + ColIndex(k - 1))
                             : reader.cell(table.sheet, t.firstRow + RowIndex(k - 1), t.firstCol + ColIndex(pos));
    // A blank result cell reads as 0.
    return v.kind == K::Blank ? Value::num(0) : v;
}

Value textOf(const Value& v, CellReader& reader, std::string& out)
{
    // out is written only on success. On an error, out keeps its old content and the error is
    // returned.
    const Value t = toText(scalar(v, reader), reader);
    if (!t.isError())
        out = t.text;
    return t;
}

Value numberArg(std::span<Value> args, std::size_t i, CellReader& reader, double fallback)
{
    // A parameter that is absent or written empty takes the fallback, so LEFT(s) takes 1
    // character.
    if (i >= args.size() || args[i].kind == K::Missing)
        return Value::num(fallback);
    return toNumber(scalar(args[i], reader), reader);
}

} // namespace

std::string upperAscii(std::string_view s)
{
    // Only ASCII letters change. UTF-8 bytes of other letters are copied as they are.
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

double serialOf(long y, long m, long d)
{
    // Moves months outside 1..12 into the year. Month 13 of year y becomes January of y + 1, month
    // 0 becomes December of y - 1, and month -11 becomes January of y - 1.
    y += (m - 1) / 12 - ((m - 1) % 12 < 0 ? 1 : 0);
    m = ((m - 1) % 12 + 12) % 12 + 1;
    auto daysFromCivil = [](long yy, long mm, long dd) {
        yy -= mm <= 2;
        const long era = (yy >= 0 ? yy : yy - 399) / 400;
        const long yoe = yy - era * 400;
        const long doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    // Days are added from the 1st of the month, so day 0 is the last day of the month before and
    // day 32 rolls into the next month. Counting from 1899-12-31 makes 1900-01-01 serial 1.
    const long days = daysFromCivil(y, m, 1) + (d - 1) - daysFromCivil(1899, 12, 31);
    // Serial 60 is the 29 February 1900 that never was: later days count one more.
    return double(days >= 60 ? days + 1 : days);
}

int functionId(std::string_view upperName)
{
    // A linear search, exact and case-sensitive. Unknown names give -1.
    for (int i = 0; i < FnCount; ++i)
        if (upperName == kNames[i])
            return i;
    return -1;
}

// Only TODAY and NOW change without any input changing.
bool functionIsVolatile(int id) { return id == TODAY || id == NOW; }

std::string numberText(double v)
{
    // Both 0 and -0 are written as "0".
    if (v == 0)
        return "0";
    char buf[40];
    const double a = std::fabs(v);
    if (a >= 1e-9 && a < 1e21) {
        std::snprintf(buf, sizeof buf, "%.15g", v);
        std::string s = buf;
        // Within the range, %.15g switches to an exponent below 1e-4 or from 1e15 up. Such values
        // are rewritten in fixed notation with enough decimals for 15 significant digits.
        if (s.find('e') == std::string::npos)
            return s;
        // Fixed notation for the magnitudes the spreadsheet writes out in full.
        const int digits = std::max(0, 14 - int(std::floor(std::log10(a))));
        std::snprintf(buf, sizeof buf, "%.*f", digits, v);
        s = buf;
        if (s.find('.') != std::string::npos) {
            while (s.back() == '0')
                s.pop_back();
            if (s.back() == '.')
                s.pop_back();
        }
        return s;
    }
    // Outside the range, scientific notation keeps up to 15 significant digits with trailing zeros
    // trimmed: 1e21 gives "1E+21" and 1.5e-10 gives "1.5E-10".
    std::snprintf(buf, sizeof buf, "%.14E", v);
    std::string s = buf;
    const auto e = s.find('E');
    std::string mant = s.substr(0, e);
    while (mant.back() == '0')
        mant.pop_back();
    if (mant.back() == '.')
        mant.pop_back();
    const int exp = std::atoi(s.c_str() + e + 1);
    return mant + (exp < 0 ? "E-" : "E+") + std::to_string(std::abs(exp));
}

Value scalar(const Value& v, CellReader& reader)
{
    // Implicit intersection. A single cell is read directly. A one-column range takes the
    // formula's own row when it lies inside the range, and a one-row range takes its own column.
    // Any other shape gives #VALUE!. For example, =A1:A10 entered in B5 reads A5.
    if (!v.isRef())
        return v;
    const CellRect& r = v.rect;
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return reader.cell(v.sheet, r.firstRow, r.firstCol);
    if (r.firstCol == r.lastCol && reader.row >= r.firstRow && reader.row <= r.lastRow)
        return reader.cell(v.sheet, reader.row, r.firstCol);
    if (r.firstRow == r.lastRow && reader.col >= r.firstCol && reader.col <= r.lastCol)
        return reader.cell(v.sheet, r.firstRow, reader.col);
    return err(ErrorCode::Value);
}

Value unaryOp(int op, const Value& a, CellReader& reader)
{
    const Value n = toNumber(scalar(a, reader), reader);
    if (n.isError())
        return n;
    // Op 0 negates. Any other op is the postfix percent and divides by 100.
    return Value::num(op == 0 ? -n.number : n.number / 100);
}

Value binaryOp(int op, const Value& a0, const Value& b0, CellReader& reader)
{
    const Value a = scalar(a0, reader);
    const Value b = scalar(b0, reader);
    // op is an offset from Op::Add. The code relies on the enum putting Concat apart and every
    // comparison from Op::Eq onward.
    const Op o = Op(int(Op::Add) + op);
    // Concatenation writes numbers through numberText. Each side's error is returned, the left
    // side's first.
    if (o == Op::Concat) {
        const Value x = toText(a, reader);
        if (x.isError()) return x;
        const Value y = toText(b, reader);
        if (y.isError()) return y;
        return Value::str(x.text + y.text);
    }
    if (o >= Op::Eq) {
        if (a.isError()) return a;
        if (b.isError()) return b;
        // Comparisons never coerce: "a" = "A" is TRUE, and any number is less than any text.
        const int c = compareValues(a, b);
        switch (o) {
        case Op::Eq: return Value::boo(c == 0);
        case Op::Ne: return Value::boo(c != 0);
        case Op::Lt: return Value::boo(c < 0);
        case Op::Le: return Value::boo(c <= 0);
        case Op::Gt: return Value::boo(c > 0);
        default: return Value::boo(c >= 0);
        }
    }
    const Value x = toNumber(a, reader);
    if (x.isError()) return x;
    const Value y = toNumber(b, reader);
    if (y.isError()) return y;
    double r = 0;
    switch (o) {
    case Op::Add: r = x.number + y.number; break;
    case Op::Sub: r = x.number - y.number; break;
    case Op::Mul: r = x.number * y.number; break;
    case Op::Div:
        if (y.number == 0) return err(ErrorCode::Div0);
        r = x.number / y.number;
        break;
    case Op::Pow:
        // 0^0 gives #NUM!, and 0 raised to a negative power gives #DIV/0!.
        if (x.number == 0 && y.number <= 0) return err(y.number == 0 ? ErrorCode::Num : ErrorCode::Div0);
        r = std::pow(x.number, y.number);
        break;
    default: break;
    }
    // Overflow or a NaN, as from (-8)^(1/3), becomes #NUM!.
    if (!std::isfinite(r))
        return err(ErrorCode::Num);
    return Value::num(r);
}

Value callFunction(int id, std::span<Value> args, CellReader& reader)
{
    const std::size_t n = args.size();
    auto arity = [&](std::size_t lo, std::size_t hi) { return n >= lo && n <= hi; };
    switch (Fn(id)) {
    case SUM: case PRODUCT: {
        double acc = id == SUM ? 0 : 1;
        bool any = false;
        if (auto e = eachNumber(args, reader, [&](double v) { acc = id == SUM ? acc + v : acc * v; any = true; }))
            return err(*e);
        // PRODUCT with no numbers at all gives 0, not the empty product 1.
        return Value::num(id == PRODUCT && !any ? 0 : acc);
    }
    case AVERAGE: case MAX: case MIN: {
        double acc = 0;
        double count = 0;
        if (auto e = eachNumber(args, reader, [&](double v) {
                if (id == AVERAGE) acc += v;
                else if (count == 0) acc = v;
                else acc = id == MAX ? std::max(acc, v) : std::min(acc, v);
                ++count;
            }))
            return err(*e);
        if (id == AVERAGE)
            return count == 0 ? err(ErrorCode::Div0) : Value::num(acc / count);
        // MAX and MIN with no numbers leave acc at 0.
        return Value::num(acc);
    }
    case COUNT: {
        double count = 0;
        for (const Value& a : args) {
            // References count only their number cells. Direct arguments count when they are
            // numbers, booleans, missing or numeric text. Testing text this way can mark the
            // result uncomputable.
            if (a.isRef())
                reader.forEach(a, [&](RowIndex, ColIndex, const Value& v) { count += v.kind == K::Number; });
            else if (a.kind == K::Number || a.kind == K::Boolean || a.kind == K::Missing
                     || (a.kind == K::String && textNumber(a.text, reader)))
                ++count;
        }
        return Value::num(count);
    }
    case COUNTA: {
        double count = 0;
        for (const Value& a : args) {
            // Every cell that forEach reports counts, whatever its kind. Missing arguments do not
            // count.
            if (a.isRef())
                reader.forEach(a, [&](RowIndex, ColIndex, const Value&) { ++count; });
            else if (a.kind != K::Missing)
                ++count;
        }
        return Value::num(count);
    }
    case COUNTBLANK: {
        if (n != 1 || !args[0].isRef())
            return err(ErrorCode::Value);
        double filled = 0;
        // Empty text counts as blank. Every other cell that forEach reports counts as filled, and
        // the result is the area's cell count minus the filled ones.
        reader.forEach(args[0], [&](RowIndex, ColIndex, const Value& v) {
            filled += !(v.kind == K::String && v.text.empty());
        });
        return Value::num(double(args[0].rect.rowCount()) * double(args[0].rect.colCount()) - filled);
    }
    case SUMIF: return conditional(args, false, 0, reader);
    case AVERAGEIF: return conditional(args, false, 2, reader);
    case SUMIFS: return conditional(args, true, 0, reader);
    case AVERAGEIFS: return conditional(args, true, 2, reader);
    // The arity is checked here because conditional's COUNTIFS branch accepts any even number of
    // arguments.
    case COUNTIF: if (n != 2) return err(ErrorCode::Value); return conditional(args, false, 1, reader);
    case COUNTIFS: return conditional(args, false, 1, reader);
    case IF: {
        if (!arity(1, 3))
            return err(ErrorCode::Value);
        const Value c = toBool(scalar(args[0], reader), reader);
        if (c.isError())
            return c;
        // A branch written empty gives 0, and an absent branch gives the condition itself as TRUE
        // or FALSE. A branch that is a reference is returned as a reference.
        if (c.boolean)
            return n >= 2 ? (args[1].kind == K::Missing ? Value::num(0) : args[1]) : Value::boo(true);
        return n == 3 ? (args[2].kind == K::Missing ? Value::num(0) : args[2]) : Value::boo(false);
    }
    case IFERROR: case IFNA: {
        if (n != 2)
            return err(ErrorCode::Value);
        const Value v = scalar(args[0], reader);
        const bool catches = v.isError() && (id == IFERROR || v.error == ErrorCode::NA);
        // When nothing is caught, a reference argument is returned as the reference itself rather
        // than its intersected value.
        if (!catches)
            return args[0].isRef() ? args[0] : v;
        return args[1].kind == K::Missing ? Value::num(0) : args[1];
    }
    case AND: case OR: return n ? logical(args, id == AND, reader) : err(ErrorCode::Value);
    case NOT: {
        if (n != 1) return err(ErrorCode::Value);
        const Value b = toBool(scalar(args[0], reader), reader);
        return b.isError() ? b : Value::boo(!b.boolean);
    }
    case TRUE_: return Value::boo(true);
    case FALSE_: return Value::boo(false);
    case ROUND: case ROUNDUP: case ROUNDDOWN: {
        if (n != 2) return err(ErrorCode::Value);
        const Value x = numberArg(args, 0, reader, 0);
        if (x.isError()) return x;
        const Value d = numberArg(args, 1, reader, 0);
        if (d.isError()) return d;
        return Value::num(roundTo(x.number, d.number, id == ROUND ? 0 : id == ROUNDUP ? 1 : 2));
    }
    case INT: case ABS: case SQRT: {
        if (n != 1) return err(ErrorCode::Value);
        const Value x = numberArg(args, 0, reader, 0);
        if (x.isError()) return x;
        if (id == SQRT)
            return x.number < 0 ? err(ErrorCode::Num) : Value::num(std::sqrt(x.number));
        // INT floors, so INT(-1.5) is -2.
        return Value::num(id == INT ? std::floor(x.number) : std::fabs(x.number));
    }
    case MOD: case POWER: {
        if (n != 2) return err(ErrorCode::Value);
        const Value x = numberArg(args, 0, reader, 0);
        if (x.isError()) return x;
        const Value y = numberArg(args, 1, reader, 0);
        if (y.isError()) return y;
        if (id == POWER)
            return binaryOp(int(Op::Pow) - int(Op::Add), x, y, reader);
        if (y.number == 0) return err(ErrorCode::Div0);
        // The result takes the sign of the divisor: MOD(-1, 3) is -1 - 3 * floor(-1/3) = 2.
        return Value::num(x.number - y.number * std::floor(x.number / y.number));
    }
    case VLOOKUP: return lookup(args, true, reader);
    case HLOOKUP: return lookup(args, false, reader);
    case MATCH: {
        if (!arity(2, 3)) return err(ErrorCode::Value);
        const Value key = scalar(args[0], reader);
        if (key.isError()) return key;
        const Value mt = numberArg(args, 2, reader, 1);
        if (mt.isError()) return mt;
        const Value& r = args[1];
        if (!r.isRef()) return err(ErrorCode::NA);
        const bool down = r.rect.colCount() == 1;
        if (!down && r.rect.rowCount() != 1) return err(ErrorCode::NA);
        // The default type is 1. Only the sign of the type matters: positive means ascending
        // approximate, negative means descending, and zero means exact.
        const int type = mt.number > 0 ? 1 : mt.number < 0 ? -1 : 0;
        const long pos = lookupIn(key, reader, r.sheet, r.rect.firstRow, r.rect.firstCol,
                                  down ? long(r.rect.rowCount()) : long(r.rect.colCount()), down, type);
        return pos < 0 ? err(ErrorCode::NA) : Value::num(double(pos + 1));
    }
    case INDEX: {
        if (!arity(2, 3)) return err(ErrorCode::Value);
        const Value& r = args[0];
        if (!r.isRef()) return r.isError() ? r : err(ErrorCode::Value);
        const Value rn = numberArg(args, 1, reader, 0);
        if (rn.isError()) return rn;
        const Value cn = numberArg(args, 2, reader, 0);
        if (cn.isError()) return cn;
        // Both indexes are truncated. Zero keeps the whole extent on that axis, so INDEX(A1:C3, 2)
        // gives the row A2:C2.
        long row = long(rn.number), col = long(cn.number);
        // On a single-row area, a lone index counts along the row: INDEX(A1:E1, 3) is C1.
        if (n == 2 && r.rect.rowCount() == 1 && r.rect.colCount() > 1)
            std::swap(row, col);   // INDEX(row range, n) counts along the row
        if (row < 0 || col < 0 || row > long(r.rect.rowCount()) || col > long(r.rect.colCount()))
            return err(ErrorCode::Ref);
        CellRect out = r.rect;
        if (row > 0) out.firstRow = out.lastRow = r.rect.firstRow + RowIndex(row - 1);
        if (col > 0) out.firstCol = out.lastCol = r.rect.firstCol + ColIndex(col - 1);
        if (col == 0 && r.rect.colCount() == 1) out.lastCol = out.firstCol;
        // Returns a reference, not a value, so the caller receives a cell or range it can still
        // read or pass on.
        return Value::ref(r.sheet, out);
    }
    case ROW: case COLUMN: {
        // With no argument, ROW and COLUMN give the formula's own position, 1-based. With a
        // reference, they give its top-left position.
        if (n == 0)
            return Value::num(double(id == ROW ? reader.row : reader.col) + 1);
        if (!args[0].isRef()) return err(ErrorCode::Value);
        return Value::num(double(id == ROW ? args[0].rect.firstRow : args[0].rect.firstCol) + 1);
    }
    case ROWS: case COLUMNS: {
        if (n != 1) return err(ErrorCode::Value);
        // A scalar that is not an error counts as one row and one column.
        if (!args[0].isRef()) return args[0].isError() ? args[0] : Value::num(1);
        return Value::num(double(id == ROWS ? args[0].rect.rowCount() : args[0].rect.colCount()));
    }
    case CHOOSE: {
        if (n < 2) return err(ErrorCode::Value);
        const Value k = numberArg(args, 0, reader, 0);
        if (k.isError()) return k;
        const long i = long(k.number);
        // args[0] is the index, so choice i is args[i]. The index is truncated and must lie in
        // 1..n-1.
        if (i < 1 || std::size_t(i) >= n) return err(ErrorCode::Value);
        return args[std::size_t(i)].kind == K::Missing ? Value::num(0) : args[std::size_t(i)];
    }
    case TEXT: {
        if (n != 2) return err(ErrorCode::Value);
        const Value v = scalar(args[0], reader);
        if (v.isError()) return v;
        std::string code;
        if (const Value c = textOf(args[1], reader, code); c.isError()) return c;
        Value num = v.kind == K::String ? Value{} : toNumber(v, reader);
        // Text that does not read as a number is returned unchanged.
        if (v.kind == K::String) {
            if (auto x = textNumber(v.text, reader)) num = Value::num(*x);
            else return v;
        }
        if (num.isError()) return num;
        if (code.empty()) return Value::str("");
        if (code == "@") return toText(v, reader);
        if (upperAscii(code) == "GENERAL") return Value::str(generalNumberText(num.number));
        // Codes beyond digits, percent and dates are left to the spreadsheet application.
        if (code.find_first_of("[;*_?") != std::string::npos || code.find("AM/PM") != std::string::npos
            || code.find("am/pm") != std::string::npos || code.find('E') != std::string::npos)
            reader.uncomputable = true;
        const bool dates = StyleTable::isDateFormat(code);
        // For date codes in a 1904 workbook, the serial is moved by kDays1904 before formatting,
        // as YEAR, MONTH and DAY do before dateOf.
        return Value::str(formatNumberText(dates && reader.date1904() ? num.number + CellReader::kDays1904 : num.number, code));
    }
    case LEFT: case RIGHT: {
        if (!arity(1, 2)) return err(ErrorCode::Value);
        std::string s;
        if (const Value t = textOf(args[0], reader, s); t.isError()) return t;
        const Value k = numberArg(args, 1, reader, 1);
        if (k.isError()) return k;
        if (k.number < 0) return err(ErrorCode::Value);
        // The count is truncated and taken in characters. RIGHT("abc", 5) gives the whole "abc".
        const std::size_t count = std::size_t(k.number);
        const std::size_t len = charCount(s);
        if (id == LEFT) return Value::str(std::string(charSlice(s, 0, count)));
        return Value::str(std::string(charSlice(s, count >= len ? 0 : len - count, count)));
    }
    case MID: {
        if (n != 3) return err(ErrorCode::Value);
        std::string s;
        if (const Value t = textOf(args[0], reader, s); t.isError()) return t;
        const Value st = numberArg(args, 1, reader, 0);
        if (st.isError()) return st;
        const Value k = numberArg(args, 2, reader, 0);
        if (k.isError()) return k;
        if (st.number < 1 || k.number < 0) return err(ErrorCode::Value);
        // The start is 1-based, so MID("abcd", 2, 2) is "bc".
        return Value::str(std::string(charSlice(s, std::size_t(st.number) - 1, std::size_t(k.number))));
    }
    case LEN: case TRIM: case UPPER: case LOWER: {
        if (n != 1) return err(ErrorCode::Value);
        std::string s;
        if (const Value t = textOf(args[0], reader, s); t.isError()) return t;
        if (id == LEN) return Value::num(double(charCount(s)));
        if (id == UPPER) return Value::str(upperAscii(s));
        if (id == LOWER) {
            for (char& c : s) if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            return Value::str(s);
        }
        // TRIM collapses each run of spaces to one and drops leading and trailing spaces. Only ' '
        // counts as a space.
        std::string out;
        for (char c : s) {
            if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
            out += c;
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return Value::str(out);
    }
    case CONCATENATE: case CONCAT: {
        std::string out;
        for (const Value& a : args) {
            // CONCAT joins each cell that forEach reports from a range, and stops at the first
            // error after the range. CONCATENATE reduces each argument to one value by implicit
            // intersection.
            if (a.isRef() && id == CONCAT) {
                std::optional<ErrorCode> e;
                reader.forEach(a, [&](RowIndex, ColIndex, const Value& v) {
                    const Value t = toText(v, reader);
                    if (t.isError()) { if (!e) e = t.error; }
                    else out += t.text;
                });
                if (e) return err(*e);
                continue;
            }
            std::string s;
            if (const Value t = textOf(a, reader, s); t.isError()) return t;
            out += s;
        }
        return Value::str(out);
    }
    case VALUE: {
        if (n != 1) return err(ErrorCode::Value);
        const Value v = scalar(args[0], reader);
        // Booleans are refused here, although toNumber would accept them. Blanks give 0.
        if (v.kind == K::Boolean) return err(ErrorCode::Value);
        return toNumber(v, reader);
    }
    case EXACT: {
        if (n != 2) return err(ErrorCode::Value);
        std::string a, b;
        if (const Value t = textOf(args[0], reader, a); t.isError()) return t;
        if (const Value t = textOf(args[1], reader, b); t.isError()) return t;
        // A byte-exact comparison, so case matters, unlike the = operator.
        return Value::boo(a == b);
    }
    case DATE: {
        if (n != 3) return err(ErrorCode::Value);
        double p[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const Value v = numberArg(args, i, reader, 0);
            if (v.isError()) return v;
            p[i] = std::trunc(v.number);
        }
        if (p[0] < 0 || p[0] >= 10000) return err(ErrorCode::Num);
        // Years below 1900 are offsets from 1900: DATE(100, 1, 1) falls in year 2000.
        if (p[0] < 1900) p[0] += 1900;
        // Very large month or day values are refused before serialOf's long arithmetic.
        if (std::fabs(p[1]) > 1e6 || std::fabs(p[2]) > 1e8) return err(ErrorCode::Num);
        double s = serialOf(long(p[0]), long(p[1]), long(p[2]));
        if (reader.date1904()) s -= CellReader::kDays1904;
        if (s < 0 || s > 2958465) return err(ErrorCode::Num);
        return Value::num(s);
    }
    case YEAR: case MONTH: case DAY: {
        if (n != 1) return err(ErrorCode::Value);
        const Value v = numberArg(args, 0, reader, 0);
        if (v.isError()) return v;
        // Negative serials and serials past the upper limit give #NUM!.
        if (v.number < 0 || v.number > 2958465.99999) return err(ErrorCode::Num);
        const Ymd d = dateOf(reader.date1904() ? v.number + CellReader::kDays1904 : v.number);
        return Value::num(double(id == YEAR ? d.y : id == MONTH ? d.m : d.d));
    }
    // TODAY drops the time of day that NOW keeps.
    case TODAY: return n ? err(ErrorCode::Value) : Value::num(std::floor(reader.today()));
    case NOW: return n ? err(ErrorCode::Value) : Value::num(reader.today());
    case ISBLANK: case ISNUMBER: case ISTEXT: case ISERROR: case ISERR: case ISNA: {
        if (n != 1) return err(ErrorCode::Value);
        const Value v = scalar(args[0], reader);
        switch (Fn(id)) {
        // These tests see the intersected value. ISBLANK is TRUE only for a real blank, not for
        // empty text.
        case ISBLANK: return Value::boo(v.kind == K::Blank);
        case ISNUMBER: return Value::boo(v.kind == K::Number);
        case ISTEXT: return Value::boo(v.kind == K::String);
        case ISERROR: return Value::boo(v.isError());
        case ISERR: return Value::boo(v.isError() && v.error != ErrorCode::NA);
        default: return Value::boo(v.isError() && v.error == ErrorCode::NA);
        }
    }
    case NA: return err(ErrorCode::NA);
    case N: {
        if (n != 1) return err(ErrorCode::Value);
        const Value v = scalar(args[0], reader);
        if (v.isError()) return v;
        // Text, blanks and any other non-number give 0.
        return Value::num(v.kind == K::Number ? v.number : v.kind == K::Boolean ? double(v.boolean) : 0);
    }
    case PI: return Value::num(3.14159265358979323846);
    case FnCount: break;
    }
    // Any id without a case, -1 from functionId included, ends here as #VALUE!.
    return err(ErrorCode::Value);
}

// ---- CellReader ----

Value CellReader::valueOf(std::uint32_t, const Cell& c)
{
    // A cell flagged for recalculation makes everything read through this reader stale.
    if (c.flags & Cell::kRecalculate)
        stale = true;
    switch (c.valueType()) {
    case CellType::Number:
        // In 1904-based workbooks, numbers in date styles are moved by kDays1904 as they are read.
        return Value::num(m_date1904 && isDateStyle(c.style) ? c.v.number - kDays1904 : c.v.number);
    case CellType::String: return Value::str(m_book->tables().strings.text(c.v.string));
    case CellType::Boolean: return Value::boo(c.v.boolean);
    case CellType::Error: return Value::err(c.error);
    default:
        // A formula cell without a stored result reads as blank and marks the result uncomputable.
        if (c.type == CellType::Formula)
            uncomputable = true;   // a formula without a result: nothing to read
        return Value{};
    }
}

Value CellReader::cell(std::uint32_t sheet, RowIndex r, ColIndex c)
{
    const Worksheet& ws = m_book->sheet(sheet);
    const Cell* cell = ws.cell(r, c);
    // An absent cell that lies inside an array formula whose anchor has no result marks the result
    // uncomputable. The cell still reads as blank.
    if (!cell && !ws.arrays().empty() && missingArrayResults(ws, {r, c, r, c}))
        uncomputable = true;
    return cell ? valueOf(sheet, *cell) : Value{};
}

bool CellReader::missingArrayResults(const Worksheet& ws, const CellRect& area)
{
    bool missing = false;
    // Any array block meeting the area whose anchor cell is absent or blank counts as missing.
    ws.arrays().forEachMeeting(area, [&](const CellRect& b) {
        const Cell* anchor = ws.cell(b.firstRow, b.firstCol);
        missing = missing || !anchor || anchor->valueType() == CellType::Blank;
    });
    return missing;
}

bool CellReader::isDateStyle(std::uint32_t style)
{
    // A lazy cache indexed by style: -1 means not yet checked, 0 not a date format, 1 a date
    // format. It grows on demand.
    if (style >= m_dateStyle.size())
        m_dateStyle.resize(std::size_t(style) + 1, -1);
    if (m_dateStyle[style] < 0) {
        const StyleTable& styles = m_book->tables().styles;
        m_dateStyle[style] = StyleTable::isDateFormat(styles.numFmt(styles.style(style).numFmt)) ? 1 : 0;
    }
    return m_dateStyle[style] == 1;
}

CellReader::LookupIndex* CellReader::lookupIndex(std::uint32_t sheet, RowIndex r0, ColIndex c0, long n, bool down)
{
    // One index per (sheet, start, length, direction), built at first use and kept for the
    // reader's lifetime.
    const auto key = std::make_tuple(sheet, r0, c0, n, down);
    if (const auto it = m_lookups.find(key); it != m_lookups.end())
        return &it->second;
    // Bounded: past a few million entries, lookups scan as before.
    constexpr std::size_t kMaxEntries = 4'000'000;
    const Worksheet& ws = m_book->sheet(sheet);
    const long stop = down ? std::min<long>(n, long(ws.rowCount()) - long(r0)) : n;
    // The budget is checked against the cells that would be scanned but charged by the entries
    // actually stored, since cells without a key add nothing.
    if (m_lookupEntries + std::size_t(std::max(0L, stop)) > kMaxEntries)
        return nullptr;
    LookupIndex& index = m_lookups[key];
    std::string k;
    for (long i = 0; i < stop; ++i) {
        // Reading through cell() means building the index can also set the uncomputable or stale
        // flags.
        const Value v = down ? cell(sheet, r0 + RowIndex(i), c0) : cell(sheet, r0, c0 + ColIndex(i));
        if (lookupKey(v, k))
            index.first.emplace(k, std::uint32_t(i));
    }
    m_lookupEntries += index.first.size();
    return &index;
}

// Cuts the rows of a reference down to the sheet's stored rows. Columns are left as they are.
CellRect CellReader::clipped(const Value& ref) const
{
    CellRect r = ref.rect;
    const RowIndex rows = m_book->sheet(ref.sheet).rowCount();
    if (rows == 0)
        r.lastRow = r.firstRow - 1 < r.firstRow ? r.firstRow : r.firstRow - 1;
    else if (r.lastRow >= rows)
        r.lastRow = rows - 1;
    return r;
}

} // namespace sheet::formula::eval
