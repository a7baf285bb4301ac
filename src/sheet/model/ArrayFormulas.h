#pragma once

#include "sheet/model/Cell.h"
#include "sheet/model/Grid.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sheet {

// The blocks of a sheet that one array formula fills ({=B1:B3*2} over A1:A3). The block's
// top-left cell, its anchor, holds the formula (Cell::kArrayFormula); the other cells of the
// block hold the results last shown, as plain values. An anchor with no block here fills only
// itself. Blocks never overlap and are kept in anchor order (row, then column), so a lookup by
// anchor is a search and the blocks meeting some rows are found without a scan of them all.
class ArrayFormulas {
public:
    bool empty() const { return m_blocks.empty(); }
    std::size_t size() const { return m_blocks.size(); }
    const std::vector<CellRect>& blocks() const { return m_blocks; }
    void clear()
    {
        m_blocks.clear();
        m_tallest = 0;
    }

    // Pastes and copies add in anchor order, so the usual insert is an append.
    void add(const CellRect& block);
    // Readers: blocks in file order, put in anchor order by sort() before anything looks.
    void append(const CellRect& block)
    {
        m_blocks.push_back(block);
        m_tallest = std::max(m_tallest, block.rowCount());
    }
    void sort();
    // The block anchored at (r, c), or null.
    const CellRect* at(RowIndex r, ColIndex c) const;
    // The block holding (r, c), anchor or member, or null.
    const CellRect* holding(RowIndex r, ColIndex c) const;

    // Calls f(block) for every block that meets `area`.
    template <class F>
    void forEachMeeting(const CellRect& area, F&& f) const
    {
        // Only blocks anchored at most the tallest block's height above the area can reach it.
        const RowIndex from = area.firstRow >= m_tallest ? area.firstRow - m_tallest + 1 : 0;
        auto it = std::lower_bound(m_blocks.begin(), m_blocks.end(), from,
                                   [](const CellRect& b, RowIndex r) { return b.firstRow < r; });
        for (; it != m_blocks.end() && it->firstRow <= area.lastRow; ++it)
            if (meets(*it, area))
                f(*it);
    }

    // Keeps the blocks for which keep(block) is true; keep may move a block's rows, as long as
    // the order of the blocks stays (row deletes move every row the same way).
    template <class P>
    void keepIf(P&& keep)
    {
        std::erase_if(m_blocks, [&](CellRect& b) { return !keep(b); });
        m_tallest = 0;
        for (const CellRect& b : m_blocks)
            m_tallest = std::max(m_tallest, b.rowCount());
    }

    static bool meets(const CellRect& a, const CellRect& b)
    {
        return a.firstRow <= b.lastRow && a.lastRow >= b.firstRow && a.firstCol <= b.lastCol && a.lastCol >= b.firstCol;
    }
    static bool inside(const CellRect& inner, const CellRect& outer)
    {
        return inner.firstRow >= outer.firstRow && inner.lastRow <= outer.lastRow && inner.firstCol >= outer.firstCol
            && inner.lastCol <= outer.lastCol;
    }

    // Per block of `sorted` (anchor order): whether it overlaps a block before it that overlaps
    // nothing before it. Time n log n.
    static std::vector<bool> overlapping(const std::vector<CellRect>& sorted);

private:
    std::vector<CellRect> m_blocks;
    RowIndex m_tallest = 0;
};

// A formula cell as the value it last showed (a cut array's anchor); other cells as they are.
inline Cell formulaAsValue(Cell c)
{
    if (c.type == CellType::Formula) {
        c.type = c.cachedType == CellType::Formula ? CellType::Blank : c.cachedType;
        c.cachedType = CellType::Blank;
        c.formula = 0;
        c.flags = 0;
    }
    return c;
}

// The anchor of a block that is cut: the value it showed, or, holding no result (files that
// store none), its formula over its own cell alone, which shows the block's first result.
inline Cell cutArrayAnchor(Cell c)
{
    if (c.type == CellType::Formula && (c.cachedType == CellType::Blank || c.cachedType == CellType::Formula)) {
        c.flags |= Cell::kRecalculate;
        return c;
    }
    return formulaAsValue(c);
}

} // namespace sheet
