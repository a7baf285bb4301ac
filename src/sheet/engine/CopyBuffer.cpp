#include "sheet/engine/CopyBuffer.h"

#include "sheet/formula/FormulaShift.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace sheet {

void CopyBuffer::clear()
{
    m_full = false;
    m_rect = {};
    m_book = 0;
    m_tables = nullptr;
    // The room stays for the next block, which is usually as large; only an unusually large
    // block gives its memory back.
    if (m_cells.capacity() > kKeptCells)
        std::vector<Cell>().swap(m_cells);
    m_cells.clear();
    m_rowStart.assign(1, 0);
    m_formulas.clear();
    m_shared.clear();
    m_merges.clear();
    m_hyperlinks.clear();
    m_comments.clear();
    m_conditionalFormats.clear();
    m_dataValidations.clear();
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
    const auto byAnchor = [](const CellRect& a, const CellRect& b) {
        return std::tie(a.firstRow, a.firstCol) < std::tie(b.firstRow, b.firstCol);
    };
    // Members of a shared formula stay members: one text per group, however many cells.
    std::unordered_map<std::uint32_t, std::uint32_t> groupOf;  // the sheet's group -> ours
    std::vector<std::uint32_t> sourceGroup;
    std::unordered_map<ColIndex, Above> above;
    for (RowIndex i = 0; i < spans.size(); ++i) {
        for (const Cell* it = spans[i].first; it != spans[i].second; ++it) {
            Cell c = *it;
            c.col -= rect.firstCol;
            if ((c.flags & Cell::kArrayFormula) && !cut.empty()) {
                const RowIndex r = rect.firstRow + i;
                if (std::binary_search(cut.begin(), cut.end(), CellRect{r, it->col, r, it->col}, byAnchor))
                    c = cutArrayAnchor(c);
            }
            if (c.type == CellType::Formula && (c.flags & Cell::kSharedFormula)) {
                const auto [at, added] = groupOf.try_emplace(sheet.sharedGroupOf(*it), std::uint32_t(m_shared.size()));
                if (added) {
                    m_shared.push_back({std::string(), CellRect{i, c.col, i, c.col}});
                    sourceGroup.push_back(at->first);
                }
                CellRect& box = m_shared[at->second].box;
                box = {std::min(box.firstRow, i), std::min(box.firstCol, c.col), std::max(box.lastRow, i),
                       std::max(box.lastCol, c.col)};
                c.formula = at->second;
            } else if (c.type == CellType::Formula) {
                takeFormula(c, i, sheet.formulaOf(*it), sheet.grid(), above, sourceGroup);
            }
            m_cells.push_back(c);
        }
        m_rowStart.push_back(std::uint32_t(m_cells.size()));
    }
    takeSharedTexts(sheet, sourceGroup);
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
    for (const Comment& note : sheet.comments())
        if (rect.contains(note.row, note.col))
            m_comments.push_back({note.row - rect.firstRow, note.col - rect.firstCol, note.author, note.text});
    m_conditionalFormats = conditionalFormatsIn(sheet.conditionalFormats(), rect, sheet.grid());
    m_dataValidations = dataValidationsIn(sheet.dataValidations(), rect, sheet.grid());
    offerListValues(m_dataValidations, sheet);
    m_full = true;
}

// A formula that reads like the one just above it, moved down a row (a column filled down, as
// most are), joins that cell in a group of the buffer's own, so the block holds one text per
// column run instead of one per cell.
void CopyBuffer::takeFormula(Cell& c, RowIndex i, const std::string& text, GridLimits grid,
                             std::unordered_map<ColIndex, Above>& above, std::vector<std::uint32_t>& sourceGroup)
{
    c.flags &= std::uint8_t(~Cell::kSharedFormula);
    Above& prev = above[c.col];
    const bool joins = !(c.flags & Cell::kArrayFormula) && prev.cell != kNoCell && prev.row + 1 == i
                       && formula::shiftFormula(prev.text, 1, 0, grid) == text;
    if (!joins) {
        m_formulas.push_back(text);
        c.formula = std::uint32_t(m_formulas.size() - 1);
        prev = (c.flags & Cell::kArrayFormula) ? Above{} : Above{i, m_cells.size(), kNoGroup, text};
        return;
    }
    if (prev.group == kNoGroup) {
        // The cell above becomes the group's anchor; its own text stays unused.
        Cell& anchor = m_cells[prev.cell];
        m_shared.push_back({m_formulas[anchor.formula], CellRect{prev.row, c.col, prev.row, c.col}});
        sourceGroup.push_back(kNoGroup);
        prev.group = std::uint32_t(m_shared.size() - 1);
        anchor.formula = prev.group;
        anchor.flags |= Cell::kSharedFormula;
    }
    m_shared[prev.group].box.lastRow = i;
    c.formula = prev.group;
    c.flags |= Cell::kSharedFormula;
    prev.row = i;
    prev.cell = m_cells.size();
    prev.text = text;
}

// Each group's text is moved once, to the top-left of the cells the block holds. A group whose
// references would leave the grid somewhere in between gives its cells texts of their own, so
// every cell keeps exactly the formula it had.
void CopyBuffer::takeSharedTexts(const Worksheet& sheet, const std::vector<std::uint32_t>& sourceGroup)
{
    if (m_shared.empty())
        return;
    std::vector<bool> own(m_shared.size(), false);
    bool anyOwn = false;
    for (std::size_t k = 0; k < m_shared.size(); ++k) {
        if (sourceGroup[k] == kNoGroup)
            continue;  // a run found in the block: its text is the anchor's own
        const auto group = sheet.sharedGroup(sourceGroup[k]);
        const CellRect& box = m_shared[k].box;
        const long top = long(m_rect.firstRow + box.firstRow) - long(group.row);
        const long left = long(m_rect.firstCol + box.firstCol) - long(group.col);
        if (!formula::shiftsCleanly(group.text, top, top + long(box.lastRow - box.firstRow), left,
                                    left + long(box.lastCol - box.firstCol), sheet.grid())) {
            own[k] = anyOwn = true;
            continue;
        }
        m_shared[k].text = top == 0 && left == 0 ? group.text : formula::shiftFormula(group.text, top, left, sheet.grid());
    }
    if (!anyOwn)
        return;
    for (std::uint32_t i = 0; i < storedRows(); ++i)
        for (Cell* c = m_cells.data() + m_rowStart[i]; c != m_cells.data() + m_rowStart[i + 1]; ++c) {
            if (c->type != CellType::Formula || !(c->flags & Cell::kSharedFormula) || !own[c->formula])
                continue;
            const auto group = sheet.sharedGroup(sourceGroup[c->formula]);
            m_formulas.push_back(formula::shiftFormula(group.text, long(m_rect.firstRow + i) - long(group.row),
                                                       long(m_rect.firstCol + c->col) - long(group.col), sheet.grid()));
            c->formula = std::uint32_t(m_formulas.size() - 1);
            c->flags &= std::uint8_t(~Cell::kSharedFormula);
        }
}

std::string CopyBuffer::formulaText(const Cell& c, std::uint32_t i) const
{
    if (!(c.flags & Cell::kSharedFormula))
        return m_formulas[c.formula];
    const SharedFormula& shared = m_shared[c.formula];
    const long dRow = long(i) - long(shared.box.firstRow), dCol = long(c.col) - long(shared.box.firstCol);
    if (dRow == 0 && dCol == 0)
        return shared.text;
    // The block's grid is its workbook's; a text that moved cleanly there moves cleanly within the box.
    return formula::shiftFormula(shared.text, dRow, dCol, kXlsxGrid);
}

} // namespace sheet
