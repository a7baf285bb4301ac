/*
 * Stores one worksheet: rows of cells sorted by column, formula texts in a per-sheet table, shared
 * formulas as a group text with members shifted on demand, and the merges, links, notes, rules and
 * arrays tied to rows. Row deletions may be queued on one sheet per workbook, and almost every
 * accessor calls settle or settleRow first, so callers never see numbering from before a queued
 * deletion. Deleting rows moves the row data, every dependent list and the formulas of every sheet
 * in the workbook. The used range is cached: setCell widens it, other writers drop it, and
 * usedRect recomputes it.
 */
#include "sheet/model/Worksheet.h"

#include "sheet/formula/FormulaShift.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <algorithm>

namespace sheet {

namespace {

auto firstAtOrAfter(std::vector<Cell>& cells, ColIndex c)
{
    // Cells of a row are kept in ascending column order, since setCell inserts in place, and this
    // binary search relies on that; it finds the cell at column c or the first one after it.
    return std::lower_bound(cells.begin(), cells.end(), c, [](const Cell& a, ColIndex col) { return a.col < col; });
}

auto firstAtOrAfter(const std::vector<Cell>& cells, ColIndex c)
{
    return std::lower_bound(cells.begin(), cells.end(), c, [](const Cell& a, ColIndex col) { return a.col < col; });
}

// Used only as a cheap filter in rewriteFormulasAfterDelete.
bool hasDigit(const std::string& s) { return s.find_first_of("0123456789") != std::string::npos; }

} // namespace

Worksheet::Worksheet(Workbook& book, std::string name)
    : m_book(&book), m_name(std::move(name))
{
    m_formulas.emplace_back();  // index 0 is never a real formula
}

SharedTables& Worksheet::tables() const { return m_book->tables(); }
GridLimits Worksheet::grid() const { return m_book->grid(); }

// ---- queued row deletions ----

void Worksheet::settle() const
{
    // Applies the queue of whichever sheet is pending, which may be another sheet of the workbook.
    // The pointer is cleared before the work, so any settle reached during it finds nothing
    // queued.
    Worksheet* pending = m_book->m_pendingSheet;
    if (!pending)
        return;
    m_book->m_pendingSheet = nullptr;
    std::vector<RowIndex> rows = std::move(pending->m_pendingDeletes);
    // Clearing after the move leaves the queue empty whatever state the move left it in.
    pending->m_pendingDeletes.clear();
    // The queue is built in descending order, each new row above the last, but applyRowDeletes
    // needs ascending order: 9, 5, 2 becomes 2, 5, 9.
    std::reverse(rows.begin(), rows.end());
    pending->applyRowDeletes(rows);
}

void Worksheet::settleRow(RowIndex r) const
{
    // Rows above every queued deletion keep their numbers, so they can be read meanwhile.
    const Worksheet* pending = m_book->m_pendingSheet;
    // back() is the smallest queued row. With 9 and 5 queued here, reading row 3 leaves the queue
    // alone, while reading row 5 applies it; any read while another sheet is pending applies that
    // sheet's queue.
    if (pending && (pending != this || r >= m_pendingDeletes.back()))
        settle();
}

void Worksheet::deleteRowLater(RowIndex r)
{
    if (r >= grid().rows)
        throw SheetError(ErrorKind::OutsideGrid, "Row " + std::to_string(r + 1) + " lies outside the grid.", m_name);
    // A row above every queued row is not moved by them, so its number means the same before and
    // after, and it may join the queue. Deleting 9 and then 5 queues both; deleting 7 next applies
    // 9 and 5 first and starts a new queue with 7.
    if (m_book->m_pendingSheet == this && r < m_pendingDeletes.back()) {
        m_pendingDeletes.push_back(r);
        return;
    }
    settle();
    m_pendingDeletes.assign(1, r);
    m_book->m_pendingSheet = this;
}

void Worksheet::deleteRows(std::vector<RowIndex> rows)
{
    settle();
    // Sorting and dropping duplicates gives the ascending, distinct list applyRowDeletes needs; a
    // row outside the grid throws before anything changes.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    if (rows.back() >= grid().rows)
        throw SheetError(ErrorKind::OutsideGrid, "Row " + std::to_string(rows.back() + 1) + " lies outside the grid.", m_name);
    applyRowDeletes(rows);
}

void Worksheet::applyRowDeletes(std::span<const RowIndex> rows)
{
    if (rows.empty())
        return;
    unshareFormulas();  // members know their rows, which are about to move
    // One pass: every kept row moves up by the number of deleted rows above it.
    if (rows.front() < m_rows.size()) {
        auto& entries = m_rows.entries();
        std::size_t out = 0, next = 0;
        // Entries come in ascending row order, so next only moves forward and counts the deleted
        // rows below r. With rows 2 and 5 deleted, row 3 becomes 2, row 5 is dropped and row 7
        // becomes 5.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const RowIndex r = entries[i].row;
            while (next < rows.size() && rows[next] < r)
                ++next;
            if (next < rows.size() && rows[next] == r)
                continue;
            entries[i].row = r - RowIndex(next);
            if (out != i)
                entries[out] = std::move(entries[i]);
            ++out;
        }
        entries.resize(out);
        // Only deleted rows inside the store shorten it: a size of 10 with rows 2, 5 and 12
        // deleted drops by 2, to 8.
        const std::size_t gone = std::size_t(std::lower_bound(rows.begin(), rows.end(), RowIndex(m_rows.size())) - rows.begin());
        m_rows.resize(m_rows.size() - gone);
    }

    // Both lambdas binary-search the ascending list; after(r) subtracts the number of deleted rows
    // below r.
    const auto deleted = [&](RowIndex r) { return std::binary_search(rows.begin(), rows.end(), r); };
    const auto after = [&](RowIndex r) {
        return r - RowIndex(std::lower_bound(rows.begin(), rows.end(), r) - rows.begin());
    };
    // Merged areas shrink by their deleted rows and vanish when every row went.
    std::vector<CellRect> kept;
    kept.reserve(m_merges.size());
    for (CellRect m : m_merges) {
        // Top and bottom move inward to the first and last surviving rows. A merge over rows 3 to
        // 6 with rows 3 and 6 deleted keeps rows 4 and 5, renumbered 3 and 4.
        RowIndex top = m.firstRow, bottom = m.lastRow;
        while (top <= m.lastRow && deleted(top))
            ++top;
        while (bottom > top && deleted(bottom))
            --bottom;
        if (top > m.lastRow)
            continue;
        m.firstRow = after(top);
        m.lastRow = after(bottom);
        // A merge reduced to one cell is dropped, unlike a link below.
        if (m.firstRow == m.lastRow && m.firstCol == m.lastCol)
            continue;
        kept.push_back(m);
    }
    m_merges = std::move(kept);
    // Links follow their rows the same way, a single cell included.
    std::erase_if(m_hyperlinks, [&](Hyperlink& h) {
        RowIndex top = h.rect.firstRow, bottom = h.rect.lastRow;
        while (top <= h.rect.lastRow && deleted(top))
            ++top;
        while (bottom > top && deleted(bottom))
            --bottom;
        if (top > h.rect.lastRow)
            return true;
        h.rect.firstRow = after(top);
        h.rect.lastRow = after(bottom);
        return false;
    });
    // A note goes with its row.
    std::erase_if(m_comments, [&](Comment& n) {
        if (deleted(n.row))
            return true;
        n.row = after(n.row);
        return false;
    });

    deleteRowsInRules(m_conditionalFormats, rows, grid());
    deleteRowsInRules(m_dataValidations, rows, grid());
    moveArraysAfterDelete(rows);

    rewriteFormulasAfterDelete(rows);
    // Any deletion can shrink the used range, so the cache is dropped.
    forgetUsed();
}

void Worksheet::rewriteFormulasAfterDelete(std::span<const RowIndex> rows)
{
    // Every sheet is visited, since any of them may refer to this sheet's rows; each sheet's
    // shared formulas are expanded first so every cell has its own text to rewrite.
    for (std::size_t s = 0; s < m_book->sheetCount(); ++s) {
        Worksheet& ws = *m_book->m_sheets[s];
        ws.unshareFormulas();
        const bool same = &ws == this;
        // Cells may share one formula text; each text moves once.
        std::vector<bool> done(ws.m_formulas.size(), false);
        for (auto& entry : ws.m_rows.entries()) {
            for (const Cell& c : entry.data.cells) {
                // Ids outside the table are skipped, and done keeps a text that several cells
                // share from moving twice.
                if (c.type != CellType::Formula || c.formula >= ws.m_formulas.size() || done[c.formula])
                    continue;
                done[c.formula] = true;
                std::string& text = ws.m_formulas[c.formula];
                // Cheap filters: a reference that moves has a digit, one from another sheet a "!".
                if (same ? !hasDigit(text) : text.find('!') == std::string::npos)
                    continue;
                // m_name and same tell the rewriter which sheet lost the rows and whether the text
                // lives on that sheet.
                text = formula::deleteRowsInFormula(text, rows, m_name, same);
            }
        }
    }
}

// ---- cells ----

RowIndex Worksheet::rowCount() const
{
    // Queued deletions change the row count, so they are applied first.
    settle();
    return RowIndex(m_rows.size());
}

const RowData* Worksheet::row(RowIndex r) const
{
    // settleRow applies the queue only when it could renumber row r.
    settleRow(r);
    return r < m_rows.size() ? &m_rows[r] : nullptr;
}

const std::vector<RowStore::Entry>& Worksheet::storedRows() const
{
    settle();
    return m_rows.entries();
}

RowData& Worksheet::rowForWrite(RowIndex r)
{
    settle();
    if (r >= grid().rows)
        throw SheetError(ErrorKind::OutsideGrid, "Row " + std::to_string(r + 1) + " lies outside the grid.", m_name);
    forgetUsed();  // the caller may change anything in the row
    return m_rows[r];
}

const Cell* Worksheet::cell(RowIndex r, ColIndex c) const
{
    settleRow(r);
    if (r >= m_rows.size())
        return nullptr;
    const auto& cells = m_rows[r].cells;
    // A column past the row's last cell is answered without a search.
    if (cells.empty() || cells.back().col < c)
        return nullptr;
    auto it = firstAtOrAfter(cells, c);
    return (it != cells.end() && it->col == c) ? &*it : nullptr;
}

void Worksheet::setCell(RowIndex r, const Cell& cell)
{
    settle();
    // The column is checked before the row, so a cell outside both is reported by its column.
    if (cell.col >= grid().cols)
        throw SheetError(ErrorKind::OutsideGrid, "Column " + std::to_string(cell.col + 1) + " lies outside the grid.", m_name);
    if (r >= grid().rows)
        throw SheetError(ErrorKind::OutsideGrid, "Row " + std::to_string(r + 1) + " lies outside the grid.", m_name);
    auto& cells = m_rows[r].cells;
    bool replaced = false;
    // When the column lies past the row's last cell, appending keeps the order without a search;
    // otherwise an existing cell is replaced or the new one is inserted at its sorted place.
    if (cells.empty() || cells.back().col < cell.col) {
        cells.push_back(cell);
    } else {
        auto it = firstAtOrAfter(cells, cell.col);
        if (it != cells.end() && it->col == cell.col) {
            *it = cell;
            replaced = true;
        } else {
            cells.insert(it, cell);
        }
    }
    // A cell with content or a style can only widen the range; replacing a cell with a blank,
    // unstyled one may shrink it, so the cache is dropped.
    if (cell.hasContent() || cell.style != 0)
        widenUsed({r, cell.col, r, cell.col});
    else if (replaced)
        forgetUsed();
}

void Worksheet::eraseCell(RowIndex r, ColIndex c)
{
    settle();
    RowData* row = m_rows.find(r);
    if (!row)
        return;
    auto& cells = row->cells;
    auto it = firstAtOrAfter(cells, c);
    if (it != cells.end() && it->col == c) {
        cells.erase(it);
        // Only an actual removal drops the used-range cache.
        forgetUsed();
    }
}

void Worksheet::setNumber(RowIndex r, ColIndex c, double value, std::uint32_t style)
{
    Cell cell;
    cell.col = c;
    cell.style = style;
    cell.type = CellType::Number;
    cell.v.number = value;
    setCell(r, cell);
}

void Worksheet::setString(RowIndex r, ColIndex c, std::string_view text, std::uint32_t style)
{
    Cell cell;
    cell.col = c;
    cell.style = style;
    cell.type = CellType::String;
    cell.v.string = tables().strings.intern(text);
    setCell(r, cell);
}

void Worksheet::setBoolean(RowIndex r, ColIndex c, bool value, std::uint32_t style)
{
    Cell cell;
    cell.col = c;
    cell.style = style;
    cell.type = CellType::Boolean;
    cell.v.boolean = value;
    setCell(r, cell);
}

void Worksheet::setError(RowIndex r, ColIndex c, ErrorCode e, std::uint32_t style)
{
    Cell cell;
    cell.col = c;
    cell.style = style;
    cell.type = CellType::Error;
    cell.error = e;
    setCell(r, cell);
}

void Worksheet::setFormula(RowIndex r, ColIndex c, std::string_view a1, const Cell& cached, std::uint32_t style)
{
    Cell cell = cached;
    cell.col = c;
    cell.style = style;
    // The cached result's value stays in the cell, and its type moves to cachedType; a cached type
    // of Formula names no value and becomes Blank.
    cell.cachedType = cached.type == CellType::Formula ? CellType::Blank : cached.type;
    cell.type = CellType::Formula;
    // Every call appends a new text; equal formulas are not merged.
    cell.formula = addFormula(a1);
    setCell(r, cell);
}

const std::string& Worksheet::stringOf(const Cell& cell) const
{
    // Non-string cells get this static empty string, so the returned reference is always usable.
    static const std::string empty;
    if (cell.valueType() != CellType::String)
        return empty;
    return tables().strings.text(cell.v.string);
}

const std::string& Worksheet::formulaOf(const Cell& cell) const
{
    settle();
    if (cell.flags & Cell::kSharedFormula) {
        const SharedMember& member = m_sharedMembers[cell.formula];
        const SharedGroup& group = m_sharedGroups[member.group];
        // The anchor cell gets the group text itself, and each other member gets it shifted by its
        // offset: with the anchor at row 2, column 1, a member at row 5, column 3 shifts by 3 rows
        // and 2 columns.
        if (member.row == group.row && cell.col == group.col)
            return group.text;
        // The shifted text lives in a per-thread buffer, so the reference holds only until the
        // next such call on the same thread.
        thread_local std::string text;
        text = formula::shiftFormula(group.text, long(member.row) - long(group.row), long(cell.col) - long(group.col),
                                     grid());
        return text;
    }
    return m_formulas[cell.formula];
}

std::uint32_t Worksheet::addSharedFormula(std::string_view a1, RowIndex anchorRow, ColIndex anchorCol)
{
    // The returned group id is what shareFormula takes for each member.
    m_sharedGroups.push_back(SharedGroup{std::string(a1), anchorRow, anchorCol});
    return std::uint32_t(m_sharedGroups.size() - 1);
}

void Worksheet::shareFormula(Cell& cell, RowIndex row, std::uint32_t group)
{
    m_sharedMembers.push_back(SharedMember{group, row});
    cell.type = CellType::Formula;
    cell.flags |= Cell::kSharedFormula;
    // For a shared cell, formula indexes m_sharedMembers rather than m_formulas; kSharedFormula
    // tells formulaOf which.
    cell.formula = std::uint32_t(m_sharedMembers.size() - 1);
}

void Worksheet::unshareFormulas() const
{
    if (m_sharedMembers.empty())
        return;
    // Called from const members such as formulas(); the cells and formula tables change through
    // this cast.
    auto* self = const_cast<Worksheet*>(this);
    for (auto& entry : self->m_rows.entries())
        for (Cell& c : entry.data.cells)
            if (c.type == CellType::Formula && (c.flags & Cell::kSharedFormula)) {
                const SharedMember& member = m_sharedMembers[c.formula];
                const SharedGroup& group = m_sharedGroups[member.group];
                const long dRow = long(member.row) - long(group.row), dCol = long(c.col) - long(group.col);
                c.flags &= std::uint8_t(~Cell::kSharedFormula);
                // Each member gets its own entry in m_formulas: the anchor keeps the group text as
                // is, and the others are shifted as in formulaOf. Afterwards no cell has
                // kSharedFormula set, so the group and member tables can go.
                c.formula = self->addFormula(dRow == 0 && dCol == 0 ? group.text
                                                                    : formula::shiftFormula(group.text, dRow, dCol, grid()));
            }
    // Swapping with empty vectors frees their memory, not only their contents.
    std::vector<SharedMember>().swap(self->m_sharedMembers);
    std::vector<SharedGroup>().swap(self->m_sharedGroups);
}

std::uint32_t Worksheet::addFormula(std::string_view a1)
{
    m_formulas.emplace_back(a1);
    return std::uint32_t(m_formulas.size() - 1);
}

const std::vector<std::string>& Worksheet::formulas() const
{
    settle();
    // After settling and unsharing, every formula cell indexes this table directly.
    unshareFormulas();
    return m_formulas;
}

std::map<ColIndex, ColumnInfo>& Worksheet::columns()
{
    forgetUsed();  // column formats count for the used range
    return m_columns;
}

std::vector<CellRect>& Worksheet::merges()
{
    settle();
    return m_merges;
}

const std::vector<CellRect>& Worksheet::merges() const
{
    settle();
    return m_merges;
}

std::vector<Hyperlink>& Worksheet::hyperlinks()
{
    settle();
    return m_hyperlinks;
}

const std::vector<Hyperlink>& Worksheet::hyperlinks() const
{
    settle();
    return m_hyperlinks;
}

std::vector<Comment>& Worksheet::comments()
{
    settle();
    return m_comments;
}

const std::vector<Comment>& Worksheet::comments() const
{
    settle();
    return m_comments;
}

std::vector<ConditionalFormat>& Worksheet::conditionalFormats()
{
    settle();
    return m_conditionalFormats;
}

const std::vector<ConditionalFormat>& Worksheet::conditionalFormats() const
{
    settle();
    return m_conditionalFormats;
}

std::vector<DataValidation>& Worksheet::dataValidations()
{
    settle();
    return m_dataValidations;
}

const std::vector<DataValidation>& Worksheet::dataValidations() const
{
    settle();
    return m_dataValidations;
}

void Worksheet::releaseData()
{
    std::vector<ConditionalFormat>().swap(m_conditionalFormats);
    std::vector<DataValidation>().swap(m_dataValidations);
    std::vector<Hyperlink>().swap(m_hyperlinks);
    m_arrays.clear();
    std::vector<Comment>().swap(m_comments);
    m_rows.release();
    m_columns.clear();
    std::vector<CellRect>().swap(m_merges);
    // One entry stays so index 0 remains reserved, as the constructor set it.
    std::vector<std::string>(1).swap(m_formulas);
    std::vector<SharedGroup>().swap(m_sharedGroups);
    std::vector<SharedMember>().swap(m_sharedMembers);
    m_pendingDeletes.clear();
    forgetUsed();
}

// ---- used range ----

void Worksheet::widenUsed(const CellRect& added) const
{
    // An unknown range stays unknown; usedRect computes it when asked.
    if (!m_usedKnown)
        return;
    // When the cached box came only from formatted rows or columns, widening it could keep bounds
    // that no cell set, so it is recomputed instead.
    if (!m_usedFromCells) {
        forgetUsed();
        return;
    }
    includeCell(m_used, m_usedAny, added.firstRow, added.firstCol);
    includeCell(m_used, m_usedAny, added.lastRow, added.lastCol);
}

void Worksheet::computeUsed() const
{
    bool any = false;
    CellRect box;
    for (const auto& entry : m_rows.entries())
        for (const Cell& c : entry.data.cells)
            if (c.hasContent() || c.style != 0)
                includeCell(box, any, entry.row, c.col);
    // Array blocks count by their corners, even where the cells themselves are missing.
    for (const CellRect& b : m_arrays.blocks()) {
        includeCell(box, any, b.firstRow, b.firstCol);
        includeCell(box, any, b.lastRow, b.lastCol);
    }
    m_usedFromCells = any;

    // Formatted rows widen only the row bounds, formatted columns only the column bounds; with
    // nothing else used, column A (row 1) stands in for the other direction. A run of formatted
    // columns that reaches the grid's last column is a format laid over "the rest of the sheet"
    // (<col min="30" max="16384" style="3"/>) and does not count, nor does such a run of rows:
    // the sheet stays as wide as its data, as its own dimension says.
    const GridLimits g = grid();
    ColIndex colRunStart = g.cols;   // first column of the formatted run ending at the last column
    // Walks columns down from the highest one while each is styled and next to the one before. On
    // a 256-column grid with columns 253 to 255 styled, the run starts at 253 and they are
    // ignored; a lone styled column 10 still counts.
    for (auto it = m_columns.rbegin(); it != m_columns.rend(); ++it) {
        if (it->first + 1 != colRunStart || !it->second.hasStyle || it->second.style == 0)
            break;
        colRunStart = it->first;
    }
    RowIndex rowRunStart = g.rows;
    {
        const auto& entries = m_rows.entries();
        // The same for rows: the run needs stored rows that are consecutive and styled up to the
        // grid's last row.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->row + 1 != rowRunStart || !it->data.hasStyle || it->data.style == 0)
                break;
            rowRunStart = it->row;
        }
    }
    bool anyStyledRow = false, anyStyledCol = false;
    CellRect styled{};
    for (const auto& entry : m_rows.entries()) {
        const RowIndex r = entry.row;
        if (r >= rowRunStart)
            break;
        if (entry.data.hasStyle && entry.data.style != 0) {
            styled.firstRow = anyStyledRow ? std::min(styled.firstRow, r) : r;
            styled.lastRow = anyStyledRow ? std::max(styled.lastRow, r) : r;
            anyStyledRow = true;
        }
    }
    for (const auto& [c, info] : m_columns) {
        if (c >= colRunStart)
            break;
        if (info.hasStyle && info.style != 0) {
            styled.firstCol = anyStyledCol ? std::min(styled.firstCol, c) : c;
            styled.lastCol = anyStyledCol ? std::max(styled.lastCol, c) : c;
            anyStyledCol = true;
        }
    }
    if (anyStyledRow) {
        // With no cells, styled rows 4 to 7 give a box of rows 4 to 7 in column 0; with cells, the
        // rows join at the box's first column, so its column span stays as it was.
        includeCell(box, any, styled.firstRow, any ? box.firstCol : 0);
        includeCell(box, any, styled.lastRow, box.firstCol);
    }
    if (anyStyledCol) {
        // Styled columns mirror this, joining at the box's first row, or at row 0 when nothing
        // else is used.
        includeCell(box, any, any ? box.firstRow : 0, styled.firstCol);
        includeCell(box, any, box.firstRow, styled.lastCol);
    }
    m_used = box;
    m_usedAny = any;
    m_usedKnown = true;
}

bool Worksheet::usedRect(CellRect& out) const
{
    // A queued deletion would change the range, so it is applied first.
    settle();
    if (!m_usedKnown)
        computeUsed();
    if (m_usedAny)
        out = m_used;
    return m_usedAny;
}

// ---- range work ----

RowIndex Worksheet::endUp(RowIndex r, ColIndex c) const
{
    settleRow(r);
    const auto filled = [&](RowIndex x) {
        if (x >= m_rows.size())
            return false;
        const auto& cells = m_rows[x].cells;
        auto it = firstAtOrAfter(cells, c);
        return it != cells.end() && it->col == c && it->hasContent();
    };
    if (r == 0)
        return 0;
    // Both r and r-1 filled means r is inside a run: with rows 2 to 5 filled, starting at 5 gives
    // 2.
    if (filled(r) && filled(r - 1)) {
        // Inside a filled run: to its top.
        RowIndex x = r - 1;
        while (x > 0 && filled(x - 1))
            --x;
        return x;
    }
    // To the next filled cell above; row 1 when there is none. Rows past the store are empty.
    if (m_rows.empty())
        return 0;
    // The scan starts at the last stored row when r lies beyond it. With rows 2 to 5 filled,
    // starting at 8 gives 5; starting at 2, with row 1 empty and nothing above it, gives 0.
    for (RowIndex x = std::min<RowIndex>(r - 1, RowIndex(m_rows.size() - 1));; --x) {
        if (filled(x))
            return x;
        if (x == 0)
            return 0;
    }
}

std::uint64_t Worksheet::countNonBlank(const CellRect& rect) const
{
    // Only rows up to lastRow are read, so settling for that row is enough.
    settleRow(rect.lastRow);
    std::uint64_t n = 0;
    const auto& entries = m_rows.entries();
    // Begins at the first stored row at or after firstRow; rows without an entry have no cells to
    // count.
    for (auto row = m_rows.firstFrom(rect.firstRow); row != entries.end() && row->row <= rect.lastRow; ++row) {
        const auto& cells = row->data.cells;
        for (auto it = firstAtOrAfter(cells, rect.firstCol); it != cells.end() && it->col <= rect.lastCol; ++it)
            if (it->hasContent())
                ++n;
    }
    // The cells of an array formula all show it, whether or not the file stored their results.
    if (!m_arrays.empty())
        n += arrayCellsWithoutContent(rect);
    return n;
}

void Worksheet::clearRect(const CellRect& rect)
{
    settle();
    // Row formats are cleared only when the rect spans every column, and column formats only when
    // it spans every row.
    const bool wholeRows = rect.firstCol == 0 && rect.lastCol + 1 >= grid().cols;
    const bool wholeCols = rect.firstRow == 0 && rect.lastRow + 1 >= grid().rows;
    releaseArraysUnder(rect);
    auto& entries = m_rows.entries();
    for (auto it = m_rows.firstFrom(rect.firstRow); it != entries.end() && it->row <= rect.lastRow; ++it) {
        RowData& row = it->data;
        auto first = firstAtOrAfter(row.cells, rect.firstCol);
        // first to last covers columns firstCol through lastCol inclusive.
        auto last = std::upper_bound(first, row.cells.end(), rect.lastCol,
                                     [](ColIndex col, const Cell& a) { return col < a.col; });
        row.cells.erase(first, last);
        if (wholeRows) {
            row.hasStyle = false;
            row.style = 0;
        }
    }
    if (wholeCols) {
        for (auto it = m_columns.lower_bound(rect.firstCol); it != m_columns.end() && it->first <= rect.lastCol; ++it) {
            it->second.hasStyle = false;
            it->second.style = 0;
        }
    }
    // Any merge that overlaps the rect, even partly, is removed whole.
    std::erase_if(m_merges, [&](const CellRect& m) {
        return m.firstRow <= rect.lastRow && m.lastRow >= rect.firstRow && m.firstCol <= rect.lastCol
            && m.lastCol >= rect.firstCol;
    });
    std::erase_if(m_comments, [&](const Comment& n) { return rect.contains(n.row, n.col); });
    removeRulesFrom(m_conditionalFormats, rect, grid());
    removeRulesFrom(m_dataValidations, rect, grid());
    if (wholeRows && wholeCols) {
        // With the whole sheet cleared, no cell is left, so unsharing only drops the group and
        // member tables, and the formula table shrinks to its reserved entry 0.
        unshareFormulas();
        m_formulas.resize(1);  // nothing refers to them any more
    }
    forgetUsed();
}

} // namespace sheet
