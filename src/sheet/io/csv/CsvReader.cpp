/*
 * Turns decoded CSV text into the cells of one worksheet. read scans the text field by field,
 * handling quotes, and passes each field to emit. emit stores the field at the current row and
 * column, as a number when numberOf accepts it and otherwise as a string. m_row and m_col carry
 * the position between calls, and sheetNameFor makes a sheet name from a file stem.
 */
#include "sheet/io/csv/CsvReader.h"

#include "sheet/model/Grid.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <charconv>
#include <cmath>

namespace sheet::io::csv {

namespace {

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// After trimming spaces and tabs, accepts an optional sign, digits with an optional point, and an
// optional exponent. " -1.5e3 ", ".5" and "5." are numbers; "1e", "-" and "1,5" are not.
std::optional<double> CsvReader::numberOf(std::string_view field)
{
    const std::string_view s = trimmed(field);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t intStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    const std::size_t intDigits = i - intStart;
    std::size_t fracDigits = 0;
    bool point = false, exponent = false;
    if (i < s.size() && s[i] == '.') {
        point = true;
        ++i;
        const std::size_t fracStart = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        fracDigits = i - fracStart;
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i == expStart)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    // A leading zero followed by more digits, as in "007", keeps the field as text, while "0.7"
    // still parses.
    if (intDigits >= 2 && s[intStart] == '0')
        return std::nullopt;
    // Integers of more than 15 digits stay text, because a double cannot hold every such value
    // exactly.
    if (!point && !exponent && intDigits > 15)
        return std::nullopt;

    // from_chars takes no leading "+".
    std::string_view digits = s;
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Values out of range, such as "1e400", also stay text.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string CsvReader::sheetNameFor(std::string_view stem)
{
    std::string name;
    std::size_t characters = 0;
    // Keeps at most 31 characters, counted by UTF-8 lead byte. A stray continuation byte or an
    // invalid lead counts as a one-byte character.
    for (std::size_t i = 0; i < stem.size() && characters < 31;) {
        const unsigned char lead = static_cast<unsigned char>(stem[i]);
        const std::size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
        std::string_view ch = stem.substr(i, len);
        if (ch.size() == 1 && std::string_view("[]:*?/\\").find(ch[0]) != std::string_view::npos)
            ch = "_";
        name += ch;
        i += len;
        ++characters;
    }
    if (!name.empty() && name.front() == '\'')
        name.front() = '_';
    if (!name.empty() && name.back() == '\'')
        name.back() = '_';
    return name.empty() ? "Sheet1" : name;
}

void CsvReader::emit(std::string_view field)
{
    // The column limit is checked before the empty test, so even an empty field past the last
    // column fails.
    if (m_col >= kXlsxGrid.cols)
        throw SheetError(ErrorKind::OutsideGrid, "a line has more fields than a sheet has columns",
                         m_sheet.name() + ", line " + std::to_string(m_row + 1));
    if (!field.empty()) {
        // Rows are checked only for non-empty fields, so trailing empty lines past the last row do
        // not fail.
        if (m_row >= kXlsxGrid.rows)
            throw SheetError(ErrorKind::OutsideGrid, "the file has more lines than a sheet has rows", m_sheet.name());
        if (const auto number = numberOf(field))
            m_sheet.setNumber(RowIndex(m_row), ColIndex(m_col), *number);
        else
            m_sheet.setString(RowIndex(m_row), ColIndex(m_col), field);
    }
    ++m_col;
}

void CsvReader::read(std::string_view text)
{
    std::string quoted;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // One field starts at i.
        std::string_view field;
        // Inside quotes, a doubled quote gives one quote, and commas and line breaks belong to the
        // field: "a""b,c" reads as a"b,c.
        if (text[i] == '"') {
            quoted.clear();
            ++i;
            for (;;) {
                const std::size_t close = text.find('"', i);
                if (close == std::string_view::npos) {  // unterminated: the rest is the field
                    quoted.append(text.substr(i));
                    i = n;
                    break;
                }
                quoted.append(text.substr(i, close - i));
                i = close + 1;
                if (i < n && text[i] == '"') {
                    quoted += '"';
                    ++i;
                    continue;
                }
                break;
            }
            // Characters between the closing quote and the separator belong to the field.
            const std::size_t end = text.find_first_of(",\r\n", i);
            const std::size_t stop = end == std::string_view::npos ? n : end;
            quoted.append(text.substr(i, stop - i));
            i = stop;
            field = quoted;
        } else {
            const std::size_t end = text.find_first_of(",\r\n", i);
            const std::size_t stop = end == std::string_view::npos ? n : end;
            field = text.substr(i, stop - i);
            i = stop;
        }
        emit(field);
        if (i >= n)
            break;
        if (text[i] == ',') {
            ++i;
            // A comma at the very end of the text opens one more empty field, which only advances
            // the column and checks the limit.
            if (i == n)
                emit({});
            continue;
        }
        // End of the record.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        // CR, LF and CRLF each end a record. A line break at the very end of the text ends the
        // loop without starting a new field.
        ++i;
        ++m_row;
        m_col = 0;
    }
}

} // namespace sheet::io::csv
