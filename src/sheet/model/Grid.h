#pragma once

#include <cstdint>

namespace sheet {

// Rows and columns are 0-based inside the model; the application members take 1-based numbers.
using RowIndex = std::uint32_t;
using ColIndex = std::uint32_t;

struct GridLimits {
    RowIndex rows;
    ColIndex cols;
    friend bool operator==(const GridLimits&, const GridLimits&) = default;
};

inline constexpr GridLimits kXlsxGrid{1048576, 16384};
inline constexpr GridLimits kXlsGrid{65536, 256};

// A rectangle of cells, 0-based and inclusive on both ends.
struct CellRect {
    RowIndex firstRow = 0;
    ColIndex firstCol = 0;
    RowIndex lastRow = 0;
    ColIndex lastCol = 0;

    RowIndex rowCount() const { return lastRow - firstRow + 1; }
    ColIndex colCount() const { return lastCol - firstCol + 1; }
    bool contains(RowIndex r, ColIndex c) const
    {
        return r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol;
    }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// Widens `box` to take in (r, c); the first cell taken in (`any` false) starts the box.
inline void includeCell(CellRect& box, bool& any, RowIndex r, ColIndex c)
{
    if (!any) {
        box = {r, c, r, c};
        any = true;
        return;
    }
    if (r < box.firstRow) box.firstRow = r;
    if (r > box.lastRow) box.lastRow = r;
    if (c < box.firstCol) box.firstCol = c;
    if (c > box.lastCol) box.lastCol = c;
}

} // namespace sheet
