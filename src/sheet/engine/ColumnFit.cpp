#include "sheet/engine/ColumnFit.h"

#include "sheet/engine/NumberFormatText.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheet {

namespace {

constexpr int kDigitPixels = 7;      // the widest digit of Calibri 11 at 96 dpi
constexpr int kCellPadding = 7;
constexpr double kMaxWidth = 255.0;

// Pixel widths of the printable ASCII characters in Calibri 11, from ' ' to '~'.
constexpr unsigned char kAsciiPixels[95] = {
    3, 5, 6, 7, 7, 11, 10, 3, 5, 5, 7, 7, 4, 5, 4, 6,       // space ! " # $ % & ' ( ) * + , - . /
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7,                           // 0-9
    4, 4, 7, 7, 7, 7, 13,                                   // : ; < = > ? @
    9, 8, 8, 9, 7, 7, 9, 9, 4, 5, 8, 6, 12, 10, 10, 8, 10, 8, 7, 7, 9, 9, 13, 8, 7, 7,  // A-Z
    5, 6, 5, 7, 7, 4,                                       // [ \ ] ^ _ `
    7, 8, 6, 8, 8, 5, 7, 8, 4, 4, 7, 4, 12, 8, 8, 8, 8, 5, 6, 5, 8, 7, 11, 7, 7, 6,     // a-z
    5, 7, 5, 7,                                             // { | } ~
};

bool eastAsianWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
        || (c >= 0x20000 && c <= 0x3FFFD);
}

char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return b0;
    }
    char32_t cp = b0 & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += extra + 1;
    return cp;
}

} // namespace

int textPixels(std::string_view utf8)
{
    int widest = 0, line = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (c == '\r') {
            continue;
        } else if (c >= 0x20 && c < 0x7F) {
            line += kAsciiPixels[c - 0x20];
        } else {
            line += eastAsianWide(c) ? 2 * kDigitPixels : 8;
        }
    }
    return std::max(widest, line);
}

double columnWidthForPixels(int pixels)
{
    const double chars = pixels <= 12 ? pixels / 12.0 : (pixels - 5) / double(kDigitPixels);
    const double capped = std::min(chars, kMaxWidth);
    // The stored width adds the cell padding to the characters, in 1/256 steps.
    const double stored = std::trunc((capped * kDigitPixels + 5) / kDigitPixels * 256.0) / 256.0;
    return std::min(stored, kMaxWidth);
}

std::string displayText(const Worksheet& sheet, const Cell& cell)
{
    switch (cell.valueType()) {
    case CellType::Number: {
        const std::string& code = sheet.tables().styles.numFmt(sheet.tables().styles.style(cell.style).numFmt);
        return formatNumberText(cell.v.number, code == "General" ? std::string_view{} : std::string_view(code));
    }
    case CellType::String: return sheet.stringOf(cell);
    case CellType::Boolean: return cell.v.boolean ? "TRUE" : "FALSE";
    case CellType::Error: return errorText(cell.error);
    default: return {};
    }
}

void autofitColumns(Worksheet& sheet, const CellRect& rect)
{
    const ColIndex lastCol = std::min<ColIndex>(rect.lastCol, sheet.grid().cols - 1);
    if (rect.firstCol > lastCol)
        return;
    const std::size_t width = std::size_t(lastCol - rect.firstCol) + 1;
    std::vector<int> widest(width, 0);

    // Row spans of merged areas, per column of the range: their cells are not measured.
    std::vector<std::vector<std::pair<RowIndex, RowIndex>>> merged(width);
    for (const CellRect& m : sheet.merges())
        for (ColIndex c = std::max(m.firstCol, rect.firstCol); c <= std::min(m.lastCol, lastCol); ++c)
            merged[c - rect.firstCol].emplace_back(m.firstRow, m.lastRow);
    const auto inMerge = [&](RowIndex r, ColIndex c) {
        for (const auto& [top, bottom] : merged[c - rect.firstCol])
            if (r >= top && r <= bottom)
                return true;
        return false;
    };

    const StyleTable& styles = sheet.tables().styles;
    const RowIndex rows = sheet.rowCount();
    for (RowIndex r = rect.firstRow; r <= rect.lastRow && r < rows; ++r) {
        const auto& cells = sheet.row(r)->cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), rect.firstCol,
                                   [](const Cell& a, ColIndex col) { return a.col < col; });
        for (; it != cells.end() && it->col <= lastCol; ++it) {
            if (!it->hasContent() || inMerge(r, it->col))
                continue;
            const std::string text = displayText(sheet, *it);
            if (text.empty())
                continue;
            int px = textPixels(text);
            // Other font sizes scale the default font's measure.
            const double size = styles.font(styles.style(it->style).font).size;
            if (size > 0 && size != 11.0)
                px = int(std::lround(px * size / 11.0));
            if (styles.font(styles.style(it->style).font).bold)
                px += px / 10;
            int& w = widest[it->col - rect.firstCol];
            w = std::max(w, px);
        }
    }
    auto& columns = sheet.columns();
    for (std::size_t k = 0; k < width; ++k)
        if (widest[k] > 0)
            columns[rect.firstCol + ColIndex(k)].width = columnWidthForPixels(widest[k] + kCellPadding);
}

} // namespace sheet
