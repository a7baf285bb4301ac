#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"
#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sheet {

class Worksheet;
struct SharedTables;

// What Range.Copy puts on the application's clipboard: a snapshot of a block's cells, formulas
// and merged areas, independent of the sheet it came from, so the source may be closed (or its
// block overwritten) before the paste.
class CopyBuffer {
public:
    bool empty() const { return !m_full; }
    void clear();
    // Takes the cells of `rect` of `sheet`; replaces what the buffer held.
    void take(const Worksheet& sheet, const CellRect& rect);

    // Where the block came from: its rectangle, 0-based, and its workbook.
    const CellRect& sourceRect() const { return m_rect; }
    std::uint64_t sourceWorkbook() const { return m_book; }
    const SharedTables* tables() const { return m_tables; }

    // Rows held, counted from the block's top; the rows below them (up to the block's size) are
    // empty.
    std::uint32_t storedRows() const { return std::uint32_t(m_rowStart.size()) - 1; }
    // The cells of stored row i, with columns counted from the block's left edge.
    std::span<const Cell> rowCells(std::uint32_t i) const
    {
        return {m_cells.data() + m_rowStart[i], m_cells.data() + m_rowStart[i + 1]};
    }
    // Formula cells of the buffer index these texts.
    const std::vector<std::string>& formulas() const { return m_formulas; }
    // Merged areas lying wholly inside the block, relative to its top-left cell.
    const std::vector<CellRect>& merges() const { return m_merges; }
    // Hyperlinks touching the block, clipped to it, relative to its top-left cell.
    const std::vector<Hyperlink>& hyperlinks() const { return m_hyperlinks; }
    // Array formula blocks lying wholly inside the block, relative to its top-left cell; the
    // anchors of blocks it cuts hold their values (cutArrayAnchor).
    const std::vector<CellRect>& arrays() const { return m_arrays; }

private:
    bool m_full = false;
    CellRect m_rect;
    std::uint64_t m_book = 0;
    const SharedTables* m_tables = nullptr;
    std::vector<Cell> m_cells;
    std::vector<std::uint32_t> m_rowStart{0};
    std::vector<std::string> m_formulas;
    std::vector<CellRect> m_merges;
    std::vector<Hyperlink> m_hyperlinks;
    std::vector<CellRect> m_arrays;
};

} // namespace sheet
