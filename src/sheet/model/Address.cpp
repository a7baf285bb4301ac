/*
 * Converts between 0-based column and row indexes and A1 text. parseCellAddress splits the text
 * into optional "$" marks, letters and digits. cellAddressText joins the same pieces back.
 */
#include "sheet/model/Address.h"

namespace sheet {

std::string columnLetters(ColIndex c)
{
    std::string out;
    // Widened to 64 bits so the +1 cannot wrap for the largest ColIndex. Letters count in
    // bijective base 26, so column 27 gives n=28, rem 1 'B', then n=1, rem 0 'A', giving "AB".
    std::uint64_t n = std::uint64_t(c) + 1;
    while (n > 0) {
        const auto rem = (n - 1) % 26;
        out.insert(out.begin(), char('A' + rem));
        n = (n - 1) / 26;
    }
    return out;
}

std::optional<ColIndex> parseColumnLetters(std::string_view letters)
{
    // Empty text fails here, and so does text of more than three letters, since three letters
    // already reach past XFD.
    if (letters.empty() || letters.size() > 3)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char ch : letters) {
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            return std::nullopt;
        n = n * 26 + std::uint32_t(ch - 'A' + 1);
    }
    // n is 1-based here ("AB" gives 28), so it is bounded by the column count and the result drops
    // one.
    if (n > kXlsxGrid.cols)
        return std::nullopt;
    return n - 1;
}

std::optional<CellAddress> parseCellAddress(std::string_view text)
{
    CellAddress a;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') {
        a.absCol = true;
        ++i;
    }
    const std::size_t letterStart = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
        ++i;
    const auto col = parseColumnLetters(text.substr(letterStart, i - letterStart));
    if (!col)
        return std::nullopt;
    a.col = *col;
    if (i < text.size() && text[i] == '$') {
        a.absRow = true;
        ++i;
    }
    // This rejects a missing row and any leading zero, so "A0" and "A07" both fail. Checking the
    // bound after each digit keeps row from overflowing.
    if (i >= text.size() || text[i] == '0')
        return std::nullopt;
    std::uint64_t row = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        row = row * 10 + std::uint64_t(text[i] - '0');
        if (row > kXlsxGrid.rows)
            return std::nullopt;
    }
    a.row = RowIndex(row - 1);
    return a;
}

std::string cellAddressText(RowIndex row, ColIndex col, bool absRow, bool absCol)
{
    std::string out;
    if (absCol)
        out += '$';
    out += columnLetters(col);
    if (absRow)
        out += '$';
    out += std::to_string(std::uint64_t(row) + 1);
    return out;
}

} // namespace sheet
