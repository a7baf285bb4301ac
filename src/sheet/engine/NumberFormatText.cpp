/*
 * Turns a numeric cell value into the text a spreadsheet number-format code would show.
 * formatNumberText splits the code into ";" sections, picks one by the value's sign and hands it
 * on. A General section goes to generalNumberText, a date or time section to renderDate, and
 * anything else to renderNumber, which reads digit placeholders, commas, percent signs, exponents
 * and literal text in one pass. renderDate cuts the code into tokens with dateTokens and turns the
 * serial day number into a calendar date with civilFromDays. showsCalendarDate reuses the same
 * tokens, and every helper here works only on its arguments, with no shared state.
 */
#include "sheet/engine/NumberFormatText.h"

#include "sheet/model/Style.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace sheet {

namespace {

// ASCII only, so bytes of multi-byte UTF-8 text pass through unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool startsWithNoCase(std::string_view s, std::size_t i, std::string_view word)
{
    // Returns false when `word` would run past the end of `s`, so callers may probe any position
    // without their own bounds check.
    if (s.size() < i + word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upper(s[i + k]) != upper(word[k]))
            return false;
    return true;
}

// Drops trailing fractional zeros and then a bare point, e.g. "1.2500" becomes "1.25" and "3.000"
// becomes "3"; text without a point keeps its zeros, so "100" stays "100".
void trimFraction(std::string& s)
{
    const auto point = s.find('.');
    if (point == std::string::npos)
        return;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
}

std::string scientific(double v, std::size_t maxLen)
{
    std::string best;
    // Tries 5 fraction digits down to 0 and keeps the first result that fits in maxLen, e.g.
    // 1.5e20 gives "1.50000E+20", trimmed to "1.5E+20". If even 0 digits is too long, that last
    // attempt is returned anyway.
    for (int p = 5; p >= 0; --p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", p, v);
        std::string s(buf);
        const auto e = s.find('E');
        std::string mantissa = s.substr(0, e);
        trimFraction(mantissa);
        best = mantissa + s.substr(e);
        if (best.size() <= maxLen)
            break;
    }
    return best;
}

// Sections of a format code, split at ";" outside quotes, brackets and escapes.
std::vector<std::string_view> sections(std::string_view code)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Inside quotes only the closing quote matters, so a ";" in "\"a;b\"" does not split.
        if (quoted) {
            quoted = c != '"';
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '\\' || c == '_' || c == '*')
            ++i;
        else if (c == '[') {
            const auto close = code.find(']', i);
            // An unclosed "[" ends the scan, leaving the rest of the code in the current section.
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // The text after the last ";" is always pushed, so the result has at least one entry, even for
    // an empty code.
    out.push_back(code.substr(start));
    return out;
}

// Date and time codes, the Chinese weekday ("aaa", "aaaa") included.
bool isDateSection(std::string_view s)
{
    // The style table's own check comes first; the scan below only adds three or more "a"s outside
    // quotes.
    if (StyleTable::isDateFormat(std::string(s)))
        return true;
    bool quoted = false;
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == '"')
            quoted = !quoted;
        else if (!quoted && (s[i] == 'a' || s[i] == 'A') && upper(s[i + 1]) == 'A' && upper(s[i + 2]) == 'A')
            return true;
    }
    return false;
}

bool isGeneralSection(std::string_view s)
{
    // Matches "General" at any position and in any case.
    for (std::size_t i = 0; i + 7 <= s.size(); ++i)
        if (startsWithNoCase(s, i, "General"))
            return true;
    return false;
}

// The currency text of a "[$¥-804]" bracket; empty for colours, conditions and locales.
std::string bracketText(std::string_view inner)
{
    // "[Red]" or "[>100]" give empty text. "[$USD-409]" gives "USD", and "[$abc]" with no dash
    // gives "abc".
    if (inner.empty() || inner[0] != '$')
        return {};
    const auto dash = inner.find('-');
    return std::string(inner.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
}

// ---- numbers ----

std::string padded(long long v, int width)
{
    // Pads only; a number already wider than `width` is kept whole, e.g. padded(7, 2) is "07" and
    // padded(2024, 2) is "2024".
    std::string s = std::to_string(v);
    while (int(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}


std::string renderNumber(double v, std::string_view s)
{
    // Counts placeholders per part. intZeros and decZeros count "0"s, which force digits; "#" and
    // "?" only add places. scale counts commas that divide by 1000.
    int intZeros = 0, intDigits = 0, decZeros = 0, decDigits = 0, expDigits = 0;
    int percent = 0, pendingCommas = 0, scale = 0;
    bool afterPoint = false, inExponent = false, grouping = false, pointSeen = false;
    std::string before, literals;  // literals ahead of the first digit, and all later ones
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '"': {
            const auto close = s.find('"', i + 1);
            const auto end = close == std::string_view::npos ? s.size() : close;
            literals.append(s.substr(i + 1, end - i - 1));
            i = end;
            break;
        }
        case '\\':
            if (i + 1 < s.size())
                literals += s[++i];
            break;
        case '_':
            ++i;
            literals += ' ';
            break;
        case '*':
            ++i;
            break;
        case '[': {
            const auto close = s.find(']', i);
            const auto end = close == std::string_view::npos ? s.size() : close;
            literals += bracketText(s.substr(i + 1, end - i - 1));
            i = end;
            break;
        }
        case '0': case '#': case '?':
            // At the first digit placeholder, the literals collected so far become the prefix;
            // every later literal, even one between digits, is appended after the number.
            if (intDigits == 0 && decDigits == 0 && !inExponent)
                before.swap(literals);
            if (inExponent) {
                ++expDigits;
            } else if (afterPoint) {
                ++decDigits;
                decZeros += c == '0';
            } else {
                // A comma counts as grouping only between two integer placeholders. Trailing
                // commas stay pending and become scale: in "#,##0," the first comma groups and the
                // last divides by 1000.
                if (pendingCommas > 0 && intDigits > 0)
                    grouping = true;
                pendingCommas = 0;
                ++intDigits;
                intZeros += c == '0';
            }
            break;
        case '.':
            if (!inExponent && !afterPoint) {
                afterPoint = pointSeen = true;
                // Commas just before the point scale the value, e.g. "0,.00" divides by 1000.
                scale += pendingCommas;
                pendingCommas = 0;
            } else {
                literals += c;
            }
            break;
        case ',':
            // A comma before any integer placeholder is shown as a literal; commas after the point
            // are dropped.
            if (!afterPoint && intDigits > 0)
                ++pendingCommas;
            else if (!afterPoint)
                literals += c;
            break;
        case '%':
            ++percent;
            literals += '%';
            break;
        case 'E': case 'e':
            // "E" starts the exponent only when followed by "+" or "-", so a plain "E" prints as
            // text.
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && !inExponent) {
                inExponent = true;
                ++i;
            } else {
                literals += c;
            }
            break;
        default:
            literals += c;
            break;
        }
    }
    // Commas left pending at the end with no point are also scaling commas.
    if (!afterPoint)
        scale += pendingCommas;
    // A section with no placeholders prints only its text; before is still empty here, since the
    // swap never happened.
    if (intDigits == 0 && decDigits == 0)
        return before + literals;

    // Each "%" multiplies by 100 and also shows its sign among the literals.
    for (int k = 0; k < percent; ++k)
        v *= 100.0;
    for (int k = 0; k < scale; ++k)
        v /= 1000.0;

    std::string number;
    char buf[400];
    if (inExponent) {
        const int lead = std::max(1, intDigits);
        // Leaves `lead` integer digits in the mantissa: "0.00E+00" with v = 12345 gives exponent
        // 4, mantissa 1.2345, and text "1.23E+04".
        int exponent = v == 0.0 ? 0 : int(std::floor(std::log10(v))) - (lead - 1);
        double mantissa = v == 0.0 ? 0.0 : v / std::pow(10.0, exponent);
        std::snprintf(buf, sizeof buf, "%.*f", decDigits, mantissa);
        number = buf;
        number += exponent < 0 ? "E-" : "E+";
        // The exponent is zero-padded to the count of its placeholders, at least 1 and at most 10.
        number += padded(std::abs(exponent), std::min(std::max(1, expDigits), 10));
    } else {
        // Values this large print as hashes instead of a long fixed-point string.
        if (v >= 1e300)
            return "#######";
        std::snprintf(buf, sizeof buf, "%.*f", decDigits, v);
        std::string text = buf;
        std::string whole = text.substr(0, text.find('.'));
        std::string frac = text.find('.') == std::string::npos ? std::string() : text.substr(text.find('.') + 1);
        // Fraction digits beyond the "0" count lose trailing zeros: "0.0#" with 1.5 prints "1.50",
        // trimmed to "1.5".
        while (int(frac.size()) > decZeros && !frac.empty() && frac.back() == '0')
            frac.pop_back();
        // With no integer "0", a zero whole part vanishes: "#.00" with 0.5 gives ".50".
        if (whole == "0" && intZeros == 0)
            whole.clear();
        while (int(whole.size()) < intZeros)
            whole.insert(whole.begin(), '0');
        // Commas go in every three digits from the right: "1234567" becomes "1,234,567".
        if (grouping && whole.size() > 3)
            for (std::ptrdiff_t pos = std::ptrdiff_t(whole.size()) - 3; pos > 0; pos -= 3)
                whole.insert(std::size_t(pos), 1, ',');
        number = whole;
        // A point in the code is always shown, even with no fraction digits, so "0." with 5 gives
        // "5.".
        if (pointSeen)
            number += '.' + frac;
    }
    return before + number + literals;
}

// ---- dates and times ----

struct Civil {
    int year, month, day;
};

// Days since 1970-01-01 to a date (proleptic Gregorian).
Civil civilFromDays(long long z)
{
    // The count is shifted so the year starts in March and a leap day falls at the end of it. The
    // era step rounds down for negative counts, and 146097 is the number of days in 400 Gregorian
    // years.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year in this March-based count, hence the
    // +1.
    return {int(y + (m <= 2)), m, d};
}

enum class DatePart { Literal, Year, Month, Day, Hour, Minute, Second, Fraction, AmPm, ElapsedH, ElapsedM, ElapsedS, WeekdayZh };

// count is the length of the letter run, or the width for elapsed and fraction tokens; text is
// used only by Literal.
struct DateToken {
    DatePart part;
    int count = 0;
    std::string text;
};

std::vector<DateToken> dateTokens(std::string_view s)
{
    std::vector<DateToken> out;
    const auto run = [&](std::size_t i, char lower) {
        std::size_t j = i;
        while (j < s.size() && (s[j] == lower || s[j] == upper(lower)))
            ++j;
        return j - i;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        // Any run of "e" is a four-digit year whatever its length.
        if (l == 'y' || l == 'e') {
            const auto n = run(i, l);
            out.push_back({DatePart::Year, l == 'e' ? 4 : int(n), {}});
            i += n - 1;
        } else if (l == 'm' || l == 'd' || l == 'h' || l == 's') {
            const auto n = run(i, l);
            const DatePart p = l == 'm' ? DatePart::Month : l == 'd' ? DatePart::Day : l == 'h' ? DatePart::Hour : DatePart::Second;
            out.push_back({p, int(n), {}});
            i += n - 1;
            // "ss.00" adds a Fraction token whose count is the number of zeros after the point.
            if (p == DatePart::Second && i + 1 < s.size() && s[i + 1] == '.') {
                std::size_t j = i + 2;
                while (j < s.size() && s[j] == '0')
                    ++j;
                if (j > i + 2) {
                    out.push_back({DatePart::Fraction, int(j - i - 2), {}});
                    i = j - 1;
                }
            }
        } else if (startsWithNoCase(s, i, "AM/PM")) {
            out.push_back({DatePart::AmPm, 2, {}});
            i += 4;
        } else if (startsWithNoCase(s, i, "A/P")) {
            out.push_back({DatePart::AmPm, 1, {}});
            i += 2;
        } else if (l == 'a' && run(i, 'a') >= 3) {
            const auto n = run(i, 'a');
            out.push_back({DatePart::WeekdayZh, int(n), {}});
            i += n - 1;
        } else if (c == '[') {
            const auto close = s.find(']', i);
            const auto end = close == std::string_view::npos ? s.size() : close;
            const std::string_view inner = s.substr(i + 1, end - i - 1);
            // "[h]", "[mm]" and "[ss]" are elapsed totals whose width is the bracket's inner
            // length; other brackets keep only their currency text.
            if (!inner.empty() && (upper(inner[0]) == 'H' || upper(inner[0]) == 'M' || upper(inner[0]) == 'S')) {
                const char k = upper(inner[0]);
                out.push_back({k == 'H' ? DatePart::ElapsedH : k == 'M' ? DatePart::ElapsedM : DatePart::ElapsedS,
                               int(inner.size()), {}});
            } else {
                out.push_back({DatePart::Literal, 0, bracketText(inner)});
            }
            i = end;
        } else if (c == '"') {
            const auto close = s.find('"', i + 1);
            const auto end = close == std::string_view::npos ? s.size() : close;
            out.push_back({DatePart::Literal, 0, std::string(s.substr(i + 1, end - i - 1))});
            i = end;
        } else if (c == '\\') {
            if (i + 1 < s.size())
                out.push_back({DatePart::Literal, 0, std::string(1, s[++i])});
        } else if (c == '_') {
            ++i;
            out.push_back({DatePart::Literal, 0, " "});
        } else if (c == '*') {
            ++i;
        } else {
            out.push_back({DatePart::Literal, 0, std::string(1, c)});
        }
    }
    // "m" next to hours or seconds means minutes.
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Literals between tokens are skipped. "h:mm" and "mm:ss" turn "mm" into minutes, "mm/dd"
        // stays a month, and "mmm" or longer is always a month.
        if (out[k].part != DatePart::Month || out[k].count > 2)
            continue;
        std::size_t p = k, n = k + 1;
        while (p > 0 && out[p - 1].part == DatePart::Literal)
            --p;
        while (n < out.size() && out[n].part == DatePart::Literal)
            ++n;
        const bool afterHour = p > 0 && (out[p - 1].part == DatePart::Hour || out[p - 1].part == DatePart::ElapsedH);
        const bool beforeSecond = n < out.size() && out[n].part == DatePart::Second;
        if (afterHour || beforeSecond)
            out[k].part = DatePart::Minute;
    }
    return out;
}

std::string renderDate(double v, std::string_view s)
{
    constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
    constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    constexpr const char* kDaysZh[] = {"日", "一", "二", "三", "四", "五", "六"};

    // The sign is dropped, so a negative serial shows as its positive date.
    v = std::fabs(v);
    if (v > 2958465.0)  // after 9999-12-31
        return "########";
    long long days = (long long)std::floor(v);
    // Time is rounded to the whole second; a value such as 0.999999 rounds to 86400 and carries
    // into the next day at 00:00:00.
    long long secs = std::llround((v - double(days)) * 86400.0);
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    // Serial 60 is the 29 February 1900 the spreadsheet application counts; later serials are
    // one day ahead of the calendar.
    Civil date{1900, 2, 29};
    int weekday = 3;
    if (days != 60) {
        const long long real = days > 60 ? days - 1 : days;
        date = civilFromDays(real - 25568);  // serial 1 = 1900-01-01
        weekday = int(((real - 25568) % 7 + 7 + 4) % 7);
    }
    // Serial 0 shows as day 0 of January 1900.
    if (days == 0)
        date = {1900, 1, 0};

    const auto tokens = dateTokens(s);
    // Any AM/PM token switches every hour in the section to 12-hour form.
    bool twelveHour = false;
    for (const auto& t : tokens)
        twelveHour = twelveHour || t.part == DatePart::AmPm;
    const long long hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;

    std::string out;
    for (const auto& t : tokens) {
        switch (t.part) {
        case DatePart::Literal: out += t.text; break;
        // "yy" gives the year modulo 100 in two digits; "yyy" or more gives four.
        case DatePart::Year: out += t.count <= 2 ? padded(date.year % 100, 2) : padded(date.year, 4); break;
        case DatePart::Month:
            // "m" or "mm" is the number, "mmm" a three-letter name, "mmmm" the full name, and five
            // or more only the first letter.
            if (t.count <= 2)
                out += padded(date.month, t.count);
            else if (t.count == 3)
                out += std::string(kMonths[date.month - 1]).substr(0, 3);
            else if (t.count == 4)
                out += kMonths[date.month - 1];
            else
                out += kMonths[date.month - 1][0];
            break;
        case DatePart::Day:
            if (t.count <= 2)
                out += padded(date.day, t.count);
            else if (t.count == 3)
                out += std::string(kDays[weekday]).substr(0, 3);
            else
                out += kDays[weekday];
            break;
        case DatePart::WeekdayZh: out += std::string(t.count >= 4 ? "星期" : "") + kDaysZh[weekday]; break;
        case DatePart::Hour: {
            long long h = hour;
            if (twelveHour)
                h = h % 12 == 0 ? 12 : h % 12;
            out += padded(h, std::min(t.count, 2));
            break;
        }
        case DatePart::Minute: out += padded(minute, std::min(t.count, 2)); break;
        case DatePart::Second: out += padded(second, std::min(t.count, 2)); break;
        case DatePart::Fraction: out += '.' + std::string(std::size_t(t.count), '0'); break;
        case DatePart::AmPm: out += t.count == 2 ? (hour < 12 ? "AM" : "PM") : (hour < 12 ? "A" : "P"); break;
        // Elapsed values count from the whole serial, days included: 1.5 with "[h]" prints 36.
        case DatePart::ElapsedH: out += padded((long long)std::floor(v * 24.0), t.count); break;
        case DatePart::ElapsedM: out += padded((long long)std::floor(v * 1440.0), t.count); break;
        case DatePart::ElapsedS: out += padded((long long)std::floor(v * 86400.0), t.count); break;
        }
    }
    return out;
}

} // namespace

std::string generalNumberText(double value)
{
    // NaN and infinities print as "#NUM!".
    if (!std::isfinite(value))
        return "#NUM!";
    if (value == 0.0)
        return "0";
    const double a = std::fabs(value);
    // Magnitudes outside this range go straight to scientific form, at most 11 characters.
    if (a >= 1e11 || a < 1e-9)
        return scientific(value, 11);
    // Uses the most decimals that still fit 11 characters: 1/3 with 10 decimals is "0.3333333333"
    // (12), so 9 decimals give "0.333333333".
    for (int d = 10; d >= 0; --d) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", d, value);
        std::string s(buf);
        trimFraction(s);
        if (s.size() <= 11) {
            if (s == "0" || s == "-0")
                break;  // too small for fixed notation
            return s;
        }
    }
    return scientific(value, 11);
}

bool showsCalendarDate(std::string_view code)
{
    // Only date sections count, and within them only a year, month, day or weekday token, so
    // "h:mm" is false while "yyyy-mm-dd" is true.
    for (const std::string_view section : sections(code)) {
        if (!isDateSection(section))
            continue;
        for (const DateToken& t : dateTokens(section))
            if (t.part == DatePart::Year || t.part == DatePart::Month || t.part == DatePart::Day
                || t.part == DatePart::WeekdayZh)
                return true;
    }
    return false;
}

std::string formatNumberText(double value, std::string_view code)
{
    // An empty code means General.
    if (code.empty())
        return generalNumberText(value);
    const auto parts = sections(code);
    std::string_view section = parts[0];
    bool minus = false;
    // A non-empty second section is used for negatives and supplies its own signs, e.g.
    // "0.00;(0.00)" turns -2 into "(2.00)".
    if (value < 0 && parts.size() >= 2 && !parts[1].empty()) {
        section = parts[1];
        value = -value;
    } else if (value == 0 && parts.size() >= 3 && !parts[2].empty()) {
        section = parts[2];
    } else if (value < 0) {
        minus = true;
        value = -value;
    }
    if (isGeneralSection(section))
        return (minus ? "-" : "") + generalNumberText(value);
    // Dates get no minus prefix, and renderDate drops the sign anyway.
    if (isDateSection(section))
        return renderDate(value, section);
    return (minus ? "-" : "") + renderNumber(value, section);
}

} // namespace sheet
