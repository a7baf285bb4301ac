// The application members of Worksheet (1-based, as the spreadsheet application counts).
#include "sheet/model/Worksheet.h"

#include "sheet/engine/Application.h"
#include "sheet/engine/CopyBuffer.h"
#include "sheet/engine/Range.h"
#include "sheet/formula/FormulaReference.h"
#include "sheet/formula/FormulaScope.h"
#include "sheet/formula/FormulaShift.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/SheetName.h"
#include "sheet/model/Workbook.h"

#include <algorithm>
#include <limits>

namespace sheet {

namespace {

// Used only in the text of OutsideGrid errors, so the caller sees the size of the grid that
// refused the address.
std::string gridText(GridLimits g)
{
    return std::to_string(g.rows) + " rows and " + std::to_string(g.cols) + " columns";
}

} // namespace

// Every application member calls this before anything else, so a closed workbook fails with
// NotOpen rather than reading released data.
void Worksheet::requireOpen() const
{
    if (!m_book->isOpen())
        throw SheetError(ErrorKind::NotOpen, "The workbook holding the sheet \"" + m_name + "\" has been closed.", m_name);
}

// Blank exactly when usedRect finds neither content nor formats; UsedRange then reports A1.
bool Worksheet::isBlank() const
{
    CellRect unused;
    return !usedRect(unused);
}

void Worksheet::setName(const std::string& name)
{
    requireOpen();
    // Renaming to the current name returns before any check, so it never fails and rewrites
    // nothing.
    if (name == m_name)
        return;
    if (const auto problem = checkSheetName(name); problem != SheetNameProblem::None)
        throw SheetError(ErrorKind::InvalidName, sheetNameProblemText(problem, name), m_name);
    // A match that is this sheet itself is not a clash.
    const Worksheet* other = m_book->findSheet(name);
    if (other && other != this)
        throw SheetError(ErrorKind::DuplicateName, "The workbook already has a sheet named \"" + other->name() + "\".", m_name);
    // Queued row deletions rewrite formulas when they are applied, so they are applied first and
    // the texts renamed below are the ones after that rewrite.
    settle();
    // Formulas that name this sheet follow the new name, as they do in the spreadsheet application.
    const std::string old = m_name;
    // The new name is stored before the loop, which also visits this sheet and renames its own
    // references to itself.
    m_name = name;
    for (std::size_t s = 0; s < m_book->sheetCount(); ++s) {
        Worksheet& ws = m_book->sheet(s);
        // A sheet's name reads the same from every cell, so a shared formula renames its one text.
        for (SharedGroup& group : ws.m_sharedGroups)
            if (group.text.find('!') != std::string::npos)
                group.text = formula::renameSheetInFormula(group.text, old, name);
        // Several cells can index one formula text; `done` makes each text renamed once, since a
        // second rename would work on the already renamed text.
        std::vector<bool> done(ws.m_formulas.size(), false);
        for (auto& entry : ws.m_rows.entries())
            for (const Cell& c : entry.data.cells) {
                // Shared members are skipped because their `formula` indexes m_sharedMembers, not
                // m_formulas; their group text was renamed above.
                if (c.type != CellType::Formula || (c.flags & Cell::kSharedFormula) || c.formula >= done.size()
                    || done[c.formula])
                    continue;
                done[c.formula] = true;
                std::string& text = ws.m_formulas[c.formula];
                if (text.find('!') != std::string::npos)
                    text = formula::renameSheetInFormula(text, old, name);
            }
    }
}

void Worksheet::Activate()
{
    requireOpen();
    // The sheet becomes the workbook's active one and, when the workbook belongs to an
    // application, the workbook becomes its active one.
    m_book->activeSheet = m_book->indexOf(*this);
    if (m_book->application)
        m_book->application->setActiveWorkbook(m_book);
}

sheet::Range Worksheet::UsedRange()
{
    requireOpen();
    CellRect used;
    // An empty sheet reports the single cell A1 (row 0, column 0).
    if (!usedRect(used))
        used = {0, 0, 0, 0};
    return sheet::Range(*this, used);
}

sheet::Range Worksheet::Range(std::string_view address)
{
    requireOpen();
    const auto ref = formula::parseReference(address);
    // A reference naming a sheet (a non-empty prefix) is refused: the range always lies on this
    // sheet.
    if (!ref || !ref->prefix.empty() || ref->shape == formula::RefShape::Invalid)
        throw SheetError(ErrorKind::InvalidArgument, "\"" + std::string(address) + "\" is not a cell or range address.", m_name);
    formula::Reference r = *ref;
    formula::normalise(r);
    const GridLimits g = grid();
    if (!formula::insideGrid(r, g))
        throw SheetError(ErrorKind::OutsideGrid,
                         "The address " + std::string(address) + " lies outside the grid of " + gridText(g) + ".", m_name);
    // A row-only reference such as "3:5" is widened below to every column of the grid, a
    // column-only one such as "B:D" to every row.
    CellRect rect{RowIndex(r.first.row), ColIndex(r.first.col), RowIndex(r.last.row), ColIndex(r.last.col)};
    if (r.shape == formula::RefShape::Rows) {
        rect.firstCol = 0;
        rect.lastCol = g.cols - 1;
    } else if (r.shape == formula::RefShape::Columns) {
        rect.firstRow = 0;
        rect.lastRow = g.rows - 1;
    }
    return sheet::Range(*this, rect);
}

sheet::Range Worksheet::cells(long row, long col)
{
    requireOpen();
    // Checked before the unsigned casts below, so a zero or negative argument fails as
    // InvalidArgument and never wraps to a huge value.
    if (row < 1 || col < 1)
        throw SheetError(ErrorKind::InvalidArgument,
                         "Rows and columns count from 1; cells(" + std::to_string(row) + ", " + std::to_string(col) + ") names none.",
                         m_name);
    const GridLimits g = grid();
    if (std::uint64_t(row) > g.rows || std::uint64_t(col) > g.cols)
        throw SheetError(ErrorKind::OutsideGrid,
                         "cells(" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the grid of "
                             + gridText(g) + ".",
                         m_name);
    // 1-based to 0-based: cells(1, 1) becomes the rect {0, 0, 0, 0}, cell A1.
    const CellRect rect{RowIndex(row - 1), ColIndex(col - 1), RowIndex(row - 1), ColIndex(col - 1)};
    return sheet::Range(*this, rect);
}

sheet::Range Worksheet::cells()
{
    requireOpen();
    const GridLimits g = grid();
    // Spans the whole grid of this workbook, whatever the sheet holds.
    return sheet::Range(*this, CellRect{0, 0, g.rows - 1, g.cols - 1});
}

sheet::Range Worksheet::Rows(long row)
{
    requireOpen();
    const GridLimits g = grid();
    if (row < 1)
        throw SheetError(ErrorKind::InvalidArgument, "Rows count from 1; there is no row " + std::to_string(row) + ".", m_name);
    if (std::uint64_t(row) > g.rows)
        throw SheetError(ErrorKind::OutsideGrid, "Row " + std::to_string(row) + " lies outside the grid of " + gridText(g) + ".",
                         m_name);
    // The row spans every column; the Rows view tag is kept in the Range.
    return sheet::Range(*this, CellRect{RowIndex(row - 1), 0, RowIndex(row - 1), g.cols - 1}, sheet::Range::View::Rows);
}

sheet::Range Worksheet::Columns(std::string_view letters)
{
    requireOpen();
    const GridLimits g = grid();
    CellRect rect{0, 0, g.rows - 1, 0};
    // A single column name such as "C" is taken first; anything else must parse as a column-only
    // reference such as "A:Z".
    if (const auto single = parseColumnLetters(letters)) {
        rect.firstCol = rect.lastCol = *single;
    } else {
        auto ref = formula::parseReference(letters);
        if (!ref || !ref->prefix.empty() || ref->shape != formula::RefShape::Columns)
            throw SheetError(ErrorKind::InvalidArgument, "\"" + std::string(letters) + "\" names no columns.", m_name);
        formula::normalise(*ref);
        rect.firstCol = ColIndex(ref->first.col);
        rect.lastCol = ColIndex(ref->last.col);
    }
    // Only the last column is checked against the grid.
    if (rect.lastCol >= g.cols)
        throw SheetError(ErrorKind::OutsideGrid,
                         "The columns " + std::string(letters) + " lie outside the grid of " + gridText(g) + ".", m_name);
    return sheet::Range(*this, rect, sheet::Range::View::Columns);
}

void Worksheet::Paste()
{
    requireOpen();
    if (!m_book->application)
        throw SheetError(ErrorKind::InvalidArgument, "The sheet belongs to no spreadsheet application to paste from.", m_name);
    // Pastes the application's copy buffer with the selection cell as the top-left corner;
    // pasteAll refuses a block that does not fit the grid.
    pasteAll(m_book->application->copyBuffer(), selectionRow, selectionCol);
}

void Worksheet::PasteSpecial(int /*pasteType*/)
{
    // The worksheet-level form pastes nothing that the merges rely on; it only must not fail.
    requireOpen();
}

void Worksheet::Copy(Worksheet& after)
{
    requireOpen();
    after.requireOpen();
    Workbook& dest = after.workbook();
    // Both workbooks must use the same shared tables, which `Cell` fields index; a sheet can only
    // be copied within one application.
    if (&dest.tables() != &tables())
        throw SheetError(ErrorKind::InvalidArgument, "The destination belongs to another spreadsheet application.", m_name);
    // Both sides apply their queued row deletions so the fit check and the copy see the rows as
    // they stand.
    settle();
    dest.settle();

    // A sheet that does not fit the destination grid is refused whole, never cut.
    const GridLimits g = dest.grid();
    // Refused whole: nothing is inserted when a value, formula or merged area lies past the
    // destination grid, and `reach` names the farthest cell in the message.
    CellRect reach;
    if (!fitsGrid(g, &reach))
        throw SheetError(ErrorKind::OutsideGrid,
                         "The sheet \"" + m_name + "\" reaches " + cellAddressText(reach.lastRow, reach.lastCol)
                             + ", beyond the grid of " + gridText(g) + " of the destination workbook.",
                         m_name);

    std::string name = m_name;
    // Starting from n = 2, numbered names are tried until one is free in the destination.
    for (int n = 2; dest.findSheet(name); ++n)
        name = numberedSheetName(m_name, n);

    Worksheet& copy = dest.insertSheet(dest.indexOf(after) + 1, name);
    // When the destination is another workbook, formulas reaching beyond their sheet become their
    // cached values.
    copy.copyContentFrom(*this, &dest != m_book);
    dest.activeSheet = dest.indexOf(copy);
    if (dest.application)
        dest.application->setActiveWorkbook(&dest);
}

bool Worksheet::fitsGrid(GridLimits g, CellRect* reach) const
{
    settle();
    // A destination grid at least as large in both directions holds anything, so no scan is
    // needed.
    if (g.rows >= grid().rows && g.cols >= grid().cols)
        return true;
    // Values, formulas and merged areas must all find a place. Formats of empty cells, rows and
    // columns past the edge show nothing and have no place there; the copy leaves them out
    // (a whole-sheet format reaches column XFD of an .xlsx sheet).
    bool any = false;
    CellRect box;
    // Formats of empty cells are not counted: only cells with content and the corners of merged
    // areas widen the box.
    for (RowIndex r = 0; r < m_rows.size(); ++r)
        for (const Cell& c : m_rows[r].cells)
            if (c.hasContent())
                includeCell(box, any, r, c.col);
    for (const CellRect& m : m_merges) {
        includeCell(box, any, m.firstRow, m.firstCol);
        includeCell(box, any, m.lastRow, m.lastCol);
    }
    // `reach` is written only when something was found; otherwise the caller's value stays
    // untouched.
    if (reach && any)
        *reach = box;
    // A sheet with no content fits any grid.
    return !any || (box.lastRow < g.rows && box.lastCol < g.cols);
}

void Worksheet::copyContentFrom(const Worksheet& source, bool otherBook)
{
    const GridLimits g = grid();
    visibility = source.visibility;
    defaultRowHeight = source.defaultRowHeight;
    defaultColWidth = source.defaultColWidth;
    selectionRow = source.selectionRow;
    selectionCol = source.selectionCol;
    // Column and comment entries past the destination grid are dropped; merges and hyperlinks are
    // copied whole, the merges having passed fitsGrid in Copy.
    for (const auto& [c, info] : source.m_columns)
        if (c < g.cols)
            m_columns.emplace(c, info);
    m_merges = source.m_merges;
    m_hyperlinks = source.m_hyperlinks;
    for (const Comment& n : source.m_comments)
        if (n.row < g.rows && n.col < g.cols)
            m_comments.push_back(n);
    m_conditionalFormats = copiedRules(source.m_conditionalFormats, g, otherBook);
    std::vector<DataValidation> validations = source.m_dataValidations;
    // Only for a copy into another workbook does offerListValues see the validations before
    // copiedRules.
    if (otherBook)
        offerListValues(validations, source);
    m_dataValidations = copiedRules(validations, g, otherBook);

    // Formula texts are copied once each, even where cells share one.
    std::vector<std::uint32_t> index(source.m_formulas.size(), 0);
    // Rows past the destination grid are left out; the entries come ascending, so the first such
    // row ends the walk.
    const std::size_t rows = std::min<std::size_t>(source.m_rows.size(), g.rows);
    m_rows.resize(rows);
    for (const auto& entry : source.m_rows.entries()) {
        if (entry.row >= rows)
            break;
        const RowData& from = entry.data;
        RowData& to = m_rows[entry.row];
        to.height = from.height;
        to.style = from.style;
        to.hidden = from.hidden;
        to.hasStyle = from.hasStyle;
        to.cells.reserve(from.cells.size());
        for (const Cell& c : from.cells) {
            // Cells of a row are ordered by column, so the first one past the grid ends that row.
            if (c.col >= g.cols)
                break;
            Cell out = c;
            if (c.type == CellType::Formula && (c.flags & Cell::kSharedFormula)) {
                // A member of a shared formula: the copy gets the member's own text.
                const std::string& text = source.formulaOf(c);
                out.flags &= std::uint8_t(~Cell::kSharedFormula);
                // Into another workbook, a formula reaching beyond its sheet keeps only its cached
                // result; a cached type of Formula is read as Blank.
                if (otherBook && !formula::formulaScope(text).staysOnItsSheet()) {
                    out.type = c.cachedType == CellType::Formula ? CellType::Blank : c.cachedType;
                    out.cachedType = CellType::Blank;
                    out.formula = 0;
                    out.flags = 0;
                } else {
                    // With differing grids the text is passed through shiftFormula with zero
                    // offsets under the destination grid.
                    out.formula = addFormula(g == source.grid() ? text : formula::shiftFormula(text, 0, 0, g));
                }
            } else if (c.type == CellType::Formula) {
                // 0 marks a text not copied yet; the maximum value marks a text whose cells become
                // values, so each text is judged and added once.
                if (index[c.formula] == 0) {
                    const std::string& text = source.m_formulas[c.formula];
                    if (otherBook && !formula::formulaScope(text).staysOnItsSheet())
                        index[c.formula] = std::numeric_limits<std::uint32_t>::max();
                    else
                        index[c.formula] = addFormula(g == source.grid() ? text : formula::shiftFormula(text, 0, 0, g));
                }
                if (index[c.formula] == std::numeric_limits<std::uint32_t>::max()) {
                    out.type = c.cachedType == CellType::Formula ? CellType::Blank : c.cachedType;
                    out.cachedType = CellType::Blank;
                    out.formula = 0;
                    out.flags = 0;
                } else {
                    out.formula = index[c.formula];
                }
            }
            to.cells.push_back(out);
        }
    }
    // Rows that kept nothing (their cells lay past the grid's last column) need no place.
    while (!m_rows.empty()) {
        // Read through const access, since the check only reads the last row.
        const RowData& last = std::as_const(m_rows)[RowIndex(m_rows.size() - 1)];
        // A row stays if it holds cells or a set height, hidden flag or style; only bare rows at
        // the end are trimmed.
        if (!last.cells.empty() || last.height >= 0 || last.hidden || last.hasStyle)
            break;
        m_rows.resize(m_rows.size() - 1);
    }
    // Done after the cells are placed, because copyArraysFrom keeps a block only where this sheet
    // already holds its array anchor.
    copyArraysFrom(source);
    // The used box may have been computed before the copy, so it is recomputed on next request.
    forgetUsed();
}

} // namespace sheet
