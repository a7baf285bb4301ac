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

} // namespace sheet
