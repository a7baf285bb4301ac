#include "sheet/engine/CopyBuffer.h"

#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>
#include <tuple>

namespace sheet {

void CopyBuffer::clear()
{
    m_full = false;
    m_rect = {};
    m_book = 0;
    m_tables = nullptr;
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_rowStart.assign(1, 0);
    m_formulas.clear();
    m_merges.clear();
    m_hyperlinks.clear();
    m_arrays.clear();
}

void CopyBuffer::take(const Worksheet& sheet, const CellRect& rect)
{
    clear();
    m_rect = rect;
    m_book = sheet.workbook().id();
    m_tables = &sheet.tables();

    const RowIndex rowsHeld = sheet.rowCount() > rect.firstRow
        ? std::min<RowIndex>(rect.rowCount(), sheet.rowCount() - rect.firstRow)
        : 0;
    m_rowStart.reserve(std::size_t(rowsHeld) + 1);
    // Each row's cells within the block, found once: counting them first lets the store be
    // allocated once instead of growing cell by cell.
    std::vector<std::pair<const Cell*, const Cell*>> spans;
    spans.reserve(rowsHeld);
    std::size_t total = 0;
    for (RowIndex i = 0; i < rowsHeld; ++i) {
        const auto& cells = sheet.row(rect.firstRow + i)->cells;
        const Cell* first = std::lower_bound(cells.data(), cells.data() + cells.size(), rect.firstCol,
                                             [](const Cell& c, ColIndex col) { return c.col < col; });
        const Cell* last = std::upper_bound(first, cells.data() + cells.size(), rect.lastCol,
                                            [](ColIndex col, const Cell& c) { return col < c.col; });
        spans.emplace_back(first, last);
        total += std::size_t(last - first);
    }
    m_cells.reserve(total);
    // Arrays the block holds whole go with it; one it cuts leaves its anchor's value.
    std::vector<CellRect> cut;
    sheet.arrays().forEachMeeting(rect, [&](const CellRect& b) {
        if (ArrayFormulas::inside(b, rect))
            m_arrays.push_back({b.firstRow - rect.firstRow, b.firstCol - rect.firstCol, b.lastRow - rect.firstRow,
                                b.lastCol - rect.firstCol});
        else if (rect.contains(b.firstRow, b.firstCol))
            cut.push_back(b);
    });
    for (const auto& [first, last] : spans) {
        for (const Cell* it = first; it != last; ++it) {
            Cell c = *it;
            c.col -= rect.firstCol;
            if ((c.flags & Cell::kArrayFormula) && !cut.empty()) {
                const RowIndex r = rect.firstRow + RowIndex(m_rowStart.size() - 1);
                const auto byAnchor = [](const CellRect& a, const CellRect& b) {
                    return std::tie(a.firstRow, a.firstCol) < std::tie(b.firstRow, b.firstCol);
                };
                if (std::binary_search(cut.begin(), cut.end(), CellRect{r, it->col, r, it->col}, byAnchor))
                    c = cutArrayAnchor(c);
            }
            if (c.type == CellType::Formula) {
                m_formulas.push_back(sheet.formulaOf(*it));
                c.formula = std::uint32_t(m_formulas.size() - 1);
            }
            m_cells.push_back(c);
        }
        m_rowStart.push_back(std::uint32_t(m_cells.size()));
    }
    // Trailing empty rows need not be held.
    while (m_rowStart.size() > 1 && m_rowStart[m_rowStart.size() - 2] == m_rowStart.back())
        m_rowStart.pop_back();

    for (const CellRect& m : sheet.merges()) {
        if (m.firstRow >= rect.firstRow && m.lastRow <= rect.lastRow && m.firstCol >= rect.firstCol
            && m.lastCol <= rect.lastCol)
            m_merges.push_back({m.firstRow - rect.firstRow, m.firstCol - rect.firstCol, m.lastRow - rect.firstRow,
                                m.lastCol - rect.firstCol});
    }
    for (const Hyperlink& link : sheet.hyperlinks()) {
        const CellRect& h = link.rect;
        if (h.lastRow < rect.firstRow || h.firstRow > rect.lastRow || h.lastCol < rect.firstCol
            || h.firstCol > rect.lastCol)
            continue;
        Hyperlink kept = link;
        kept.rect = {std::max(h.firstRow, rect.firstRow) - rect.firstRow, std::max(h.firstCol, rect.firstCol) - rect.firstCol,
                     std::min(h.lastRow, rect.lastRow) - rect.firstRow, std::min(h.lastCol, rect.lastCol) - rect.firstCol};
        m_hyperlinks.push_back(std::move(kept));
    }
    m_full = true;
}

} // namespace sheet
