/*
 * Turns ISO 8601 date, time or date-time text into a serial of the 1900 date system. The date part
 * becomes a whole day count after 1899-12-31, plus one day from March 1900 on, and the time part
 * is added as a fraction of a day. daysFromCivil gives the day counts, digits reads the
 * fixed-width fields, and leapYear bounds February.
 */
#include "sheet/io/xlsx/IsoDate.h"

#include <charconv>
#include <cstdint>

namespace sheet::io::xlsx {

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Shifts the year so that it starts in March. The leap day then falls last, so doy needs no
    // leap test, and January and February count in the previous year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked check for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so
    // 584388 + 135080 - 719468 gives 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

// Reads exactly `count` decimal digits at `pos` into `out`. It returns false when the text is too
// short or a character is not a digit.
bool digits(std::string_view s, std::size_t pos, std::size_t count, unsigned& out)
{
    if (pos + count > s.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + unsigned(s[i] - '0');
    }
    return true;
}

bool leapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

std::optional<double> isoDateToSerial(std::string_view text)
{
    double serial = 0;
    std::size_t pos = 0;
    // A time of day alone, as some writers put it without the "T" ("12:30:00").
    const bool timeOnly = text.size() >= 3 && text[2] == ':';
    // The date is read unless the text starts with 'T' or is a bare time. Empty text skips both
    // parts and returns serial 0.
    if (!text.empty() && text.front() != 'T' && !timeOnly) {
        unsigned y, m, d;
        if (!digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, m) || text[7] != '-'
            || !digits(text, 8, 2, d))
            return std::nullopt;
        static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The day before serial 1 (written 1899-12-30 or -31 by different programs) carries a
        // time of day alone.
        const bool dayZero = y == 1899 && m == 12 && (d == 30 || d == 31);
        if (!dayZero && (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leapYear(y))))
            return std::nullopt;
        // Example: 1900-03-01 is 60 days after 1899-12-31, so its serial is 61, while 1900-02-28
        // gives 59.
        const std::int64_t days = dayZero ? 0 : daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 31);
        // Serial 60 is the phantom 29 Feb 1900: real dates from March 1900 on are one further.
        serial = double(days >= 60 ? days + 1 : days);
        pos = 10;
    }
    if (timeOnly)
        pos = std::size_t(-1);  // the time starts at 0, as if after a "T"
    if (pos == std::size_t(-1) || pos < text.size()) {
        if (pos != std::size_t(-1) && text[pos] != 'T')
            return std::nullopt;
        unsigned h, mi, s = 0;
        if (!digits(text, pos + 1, 2, h) || pos + 3 >= text.size() || text[pos + 3] != ':' || !digits(text, pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digits(text, pos + 1, 2, s))
                return std::nullopt;
            pos += 3;
        }
        double fraction = 0;
        if (pos < text.size() && text[pos] == '.') {
            const std::size_t start = pos;
            ++pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            // from_chars reads the '.' and the digits after it, such as ".5", as a fraction of a
            // second. A lone '.' is rejected on the next line.
            std::from_chars(text.data() + start, text.data() + pos, fraction);
            if (pos == start + 1)
                return std::nullopt;
        }
        if (pos < text.size() && text[pos] == 'Z')
            ++pos;
        // Hour 24 and second 60 pass this check, so "T24:00" yields exactly 1.0 and a leap second
        // adds one more second.
        if (pos != text.size() || h > 24 || mi > 59 || s > 60)
            return std::nullopt;
        serial += (h * 3600.0 + mi * 60.0 + s + fraction) / 86400.0;
    }
    return serial;
}

} // namespace sheet::io::xlsx
