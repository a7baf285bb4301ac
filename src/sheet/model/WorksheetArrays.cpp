// The array formulas of a worksheet: checked after reading, cut into values, moved by pastes,
// row deletes and sheet copies.
#include "sheet/model/Worksheet.h"

#include <algorithm>

namespace sheet {

namespace {

// Array blocks may cover this many cells more than the sheet holds: a formula's results past
// the last stored cell (files that store no results) cost nothing to keep, but a claim of the
// whole grid must not become millions of records in an .xls result.
constexpr std::uint64_t kArrayCellMargin = 65536;

std::uint64_t area(const CellRect& b)
{
    return std::uint64_t(b.rowCount()) * b.colCount();
}

Cell* findCell(RowData* row, ColIndex c)
{
    if (!row)
        return nullptr;
    auto it = std::lower_bound(row->cells.begin(), row->cells.end(), c, [](const Cell& a, ColIndex col) { return a.col < col; });
    return it != row->cells.end() && it->col == c ? &*it : nullptr;
}

bool isAnchor(const Cell* c)
{
    return c && c->type == CellType::Formula && (c->flags & Cell::kArrayFormula);
}

} // namespace

const ArrayFormulas& Worksheet::arrays() const
{
    settle();
    return m_arrays;
}

void Worksheet::addArray(const CellRect& block)
{
    if (block.lastRow < block.firstRow || block.lastCol < block.firstCol)
        return;
    if (block.lastRow == block.firstRow && block.lastCol == block.firstCol)
        return;   // the anchor alone needs no block
    m_arrays.append(block);
}

CellRect Worksheet::arrayBlock(RowIndex r, ColIndex c) const
{
    const CellRect* b = m_arrays.at(r, c);
    return b ? *b : CellRect{r, c, r, c};
}

void Worksheet::checkArrays()
{
    if (m_arrays.empty())
        return;
    m_arrays.sort();
    const GridLimits g = grid();
    std::uint64_t budget = kArrayCellMargin;
    for (const auto& entry : m_rows.entries())
        budget += entry.data.cells.size();
    // Past the grid or past the budget: the anchor keeps its formula and shows its first
    // result, the other cells keep the values they hold.
    std::vector<CellRect> blocks;
    for (const CellRect& b : m_arrays.blocks()) {
        if (!isAnchor(findCell(m_rows.find(b.firstRow), b.firstCol)) || b.lastRow >= g.rows || b.lastCol >= g.cols
            || area(b) > budget)
            continue;
        budget -= area(b);
        blocks.push_back(b);
    }
    m_arrays.clear();
    // Of two overlapping blocks the one anchored first stays; then a block holding any other
    // formula is refused. A refused block's anchor shows its value like the rest of its cells.
    const std::vector<bool> overlaps = ArrayFormulas::overlapping(blocks);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (overlaps[i])
            arrayToValues(blocks[i]);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CellRect& b = blocks[i];
        if (overlaps[i])
            continue;
        bool sound = true;
        for (auto row = m_rows.firstFrom(b.firstRow); sound && row != m_rows.entries().end() && row->row <= b.lastRow; ++row) {
            const auto& cells = row->data.cells;
            auto it = std::lower_bound(cells.begin(), cells.end(), b.firstCol,
                                       [](const Cell& a, ColIndex col) { return a.col < col; });
            for (; it != cells.end() && it->col <= b.lastCol; ++it)
                if (it->type == CellType::Formula && (row->row != b.firstRow || it->col != b.firstCol))
                    sound = false;
        }
        // Two blocks claiming one anchor: the first one's anchor became a value above.
        if (sound && isAnchor(findCell(m_rows.find(b.firstRow), b.firstCol)))
            m_arrays.add(b);
        else
            arrayToValues(b);
    }
}

void Worksheet::arrayToValues(const CellRect& block)
{
    if (Cell* anchor = findCell(m_rows.find(block.firstRow), block.firstCol); isAnchor(anchor))
        *anchor = cutArrayAnchor(*anchor);
}

void Worksheet::releaseArraysUnder(const CellRect& area)
{
    if (m_arrays.empty())
        return;
    bool any = false;
    m_arrays.forEachMeeting(area, [&](const CellRect& b) {
        any = true;
        if (!ArrayFormulas::inside(b, area))
            arrayToValues(b);
    });
    if (any)
        m_arrays.keepIf([&](const CellRect& b) { return !ArrayFormulas::meets(b, area); });
}

void Worksheet::placeArrays(std::span<const CellRect> blocks, RowIndex r0, ColIndex c0)
{
    for (const CellRect& rel : blocks) {
        const CellRect b{rel.firstRow + r0, rel.firstCol + c0, rel.lastRow + r0, rel.lastCol + c0};
        // A formula pasted as its value (into another workbook) leaves no array behind.
        if (!isAnchor(findCell(m_rows.find(b.firstRow), b.firstCol)))
            continue;
        m_arrays.add(b);
        widenUsed(b);
    }
}

void Worksheet::moveArraysAfterDelete(std::span<const RowIndex> rows)
{
    if (m_arrays.empty())
        return;
    const auto above = [&](RowIndex r) { return RowIndex(std::lower_bound(rows.begin(), rows.end(), r) - rows.begin()); };
    m_arrays.keepIf([&](CellRect& b) {
        const auto it = std::lower_bound(rows.begin(), rows.end(), b.firstRow);
        if (it != rows.end() && *it <= b.lastRow) {
            // A deleted row cuts the block: the array becomes its values, wherever its anchor went.
            if (*it != b.firstRow)
                arrayToValues({b.firstRow - above(b.firstRow), b.firstCol, 0, 0});
            return false;
        }
        const RowIndex up = above(b.firstRow);
        b.firstRow -= up;
        b.lastRow -= up;
        return true;
    });
}

void Worksheet::copyArraysFrom(const Worksheet& source)
{
    const GridLimits g = grid();
    for (const CellRect& b : source.m_arrays.blocks())
        if (b.lastRow < g.rows && b.lastCol < g.cols && isAnchor(findCell(m_rows.find(b.firstRow), b.firstCol)))
            m_arrays.add(b);
}

std::uint64_t Worksheet::arrayCellsWithoutContent(const CellRect& area) const
{
    std::uint64_t n = 0;
    m_arrays.forEachMeeting(area, [&](const CellRect& b) {
        const CellRect part{std::max(b.firstRow, area.firstRow), std::max(b.firstCol, area.firstCol),
                            std::min(b.lastRow, area.lastRow), std::min(b.lastCol, area.lastCol)};
        n += std::uint64_t(part.rowCount()) * part.colCount();
        for (auto row = m_rows.firstFrom(part.firstRow); row != m_rows.entries().end() && row->row <= part.lastRow; ++row) {
            const auto& cells = row->data.cells;
            auto it = std::lower_bound(cells.begin(), cells.end(), part.firstCol,
                                       [](const Cell& a, ColIndex col) { return a.col < col; });
            for (; it != cells.end() && it->col <= part.lastCol; ++it)
                if (it->hasContent())
                    --n;
        }
    });
    return n;
}

} // namespace sheet
