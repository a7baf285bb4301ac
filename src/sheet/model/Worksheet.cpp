#include "sheet/model/Worksheet.h"

#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <algorithm>

namespace sheet {

Worksheet::Worksheet(Workbook& book, std::string name)
    : m_book(&book), m_name(std::move(name))
{
    m_formulas.emplace_back();  // index 0 is never a real formula
}

SharedTables& Worksheet::tables() const { return m_book->tables(); }
GridLimits Worksheet::grid() const { return m_book->grid(); }

RowData& Worksheet::rowForWrite(RowIndex r)
{
    if (r >= grid().rows)
        throw SheetError(ErrorKind::OutsideGrid, "row " + std::to_string(r + 1) + " lies outside the grid", m_name);
    if (r >= m_rows.size())
        m_rows.resize(std::size_t(r) + 1);
    return m_rows[r];
}

const Cell* Worksheet::cell(RowIndex r, ColIndex c) const
{
    if (r >= m_rows.size())
        return nullptr;
    const auto& cells = m_rows[r].cells;
    if (!cells.empty() && cells.back().col < c)
        return nullptr;
    auto it = std::lower_bound(cells.begin(), cells.end(), c, [](const Cell& a, ColIndex col) { return a.col < col; });
    return (it != cells.end() && it->col == c) ? &*it : nullptr;
}

void Worksheet::setCell(RowIndex r, const Cell& cell)
{
    if (cell.col >= grid().cols)
        throw SheetError(ErrorKind::OutsideGrid, "column " + std::to_string(cell.col + 1) + " lies outside the grid", m_name);
    auto& cells = rowForWrite(r).cells;
    if (cells.empty() || cells.back().col < cell.col) {
        cells.push_back(cell);
        return;
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), cell.col, [](const Cell& a, ColIndex col) { return a.col < col; });
    if (it != cells.end() && it->col == cell.col)
        *it = cell;
    else
        cells.insert(it, cell);
}

void Worksheet::eraseCell(RowIndex r, ColIndex c)
{
    if (r >= m_rows.size())
        return;
    auto& cells = m_rows[r].cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), c, [](const Cell& a, ColIndex col) { return a.col < col; });
    if (it != cells.end() && it->col == c)
        cells.erase(it);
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
    cell.cachedType = cached.type == CellType::Formula ? CellType::Blank : cached.type;
    cell.type = CellType::Formula;
    cell.formula = addFormula(a1);
    setCell(r, cell);
}

const std::string& Worksheet::stringOf(const Cell& cell) const
{
    static const std::string empty;
    if (cell.valueType() != CellType::String)
        return empty;
    return tables().strings.text(cell.v.string);
}

std::uint32_t Worksheet::addFormula(std::string_view a1)
{
    m_formulas.emplace_back(a1);
    return std::uint32_t(m_formulas.size() - 1);
}

void Worksheet::clearAll()
{
    m_rows.clear();
    m_columns.clear();
    m_merges.clear();
    m_formulas.resize(1);
}

void Worksheet::deleteRows(std::vector<RowIndex> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    // One pass: every kept row moves up by the number of deleted rows above it.
    std::size_t out = rows.front(), next = 0;
    for (std::size_t r = rows.front(); r < m_rows.size(); ++r) {
        if (next < rows.size() && rows[next] == r) {
            ++next;
            continue;
        }
        if (out != r)
            m_rows[out] = std::move(m_rows[r]);
        ++out;
    }
    if (out < m_rows.size())
        m_rows.resize(out);
    // Merged areas: drop those touching a deleted row, shift those below.
    std::vector<CellRect> kept;
    for (CellRect m : m_merges) {
        const auto before = [&](RowIndex r) { return RowIndex(std::lower_bound(rows.begin(), rows.end(), r) - rows.begin()); };
        const bool touched = std::any_of(rows.begin(), rows.end(), [&](RowIndex r) { return r >= m.firstRow && r <= m.lastRow; });
        if (touched)
            continue;
        const RowIndex shift = before(m.firstRow);
        m.firstRow -= shift;
        m.lastRow -= shift;
        kept.push_back(m);
    }
    m_merges = std::move(kept);
}

bool Worksheet::dataRect(CellRect& out) const
{
    bool any = false;
    for (RowIndex r = 0; r < m_rows.size(); ++r) {
        for (const Cell& c : m_rows[r].cells) {
            if (!c.hasContent())
                continue;
            if (!any) {
                out = {r, c.col, r, c.col};
                any = true;
            } else {
                out.firstRow = std::min(out.firstRow, r);
                out.lastRow = std::max(out.lastRow, r);
                out.firstCol = std::min(out.firstCol, c.col);
                out.lastCol = std::max(out.lastCol, c.col);
            }
        }
    }
    return any;
}

bool Worksheet::usedRect(CellRect& out) const
{
    bool any = false;
    auto include = [&](RowIndex r, ColIndex c) {
        if (!any) {
            out = {r, c, r, c};
            any = true;
        } else {
            out.firstRow = std::min(out.firstRow, r);
            out.lastRow = std::max(out.lastRow, r);
            out.firstCol = std::min(out.firstCol, c);
            out.lastCol = std::max(out.lastCol, c);
        }
    };
    bool anyStyledRow = false, anyStyledCol = false;
    RowIndex styledRowMin = 0, styledRowMax = 0;
    ColIndex styledColMin = 0, styledColMax = 0;
    for (RowIndex r = 0; r < m_rows.size(); ++r) {
        const RowData& row = m_rows[r];
        for (const Cell& c : row.cells)
            if (c.hasContent() || c.style != 0)
                include(r, c.col);
        if (row.hasStyle && row.style != 0) {
            styledRowMin = anyStyledRow ? std::min(styledRowMin, r) : r;
            styledRowMax = anyStyledRow ? std::max(styledRowMax, r) : r;
            anyStyledRow = true;
        }
    }
    for (const auto& [c, info] : m_columns) {
        if (info.hasStyle && info.style != 0) {
            styledColMin = anyStyledCol ? std::min(styledColMin, c) : c;
            styledColMax = anyStyledCol ? std::max(styledColMax, c) : c;
            anyStyledCol = true;
        }
    }
    // Formatted rows widen only the row bounds, formatted columns only the column bounds.
    if (anyStyledRow) {
        include(styledRowMin, any ? out.firstCol : 0);
        include(styledRowMax, out.firstCol);
    }
    if (anyStyledCol) {
        include(any ? out.firstRow : 0, styledColMin);
        include(out.firstRow, styledColMax);
    }
    return any;
}

} // namespace sheet
