/*
 * Ranges in the style of the Excel object model. Members that act on the sheet first call
 * requireOpen, then check their arguments against the few Excel constants supported, throwing
 * SheetError before anything changes, and then hand the work to the Worksheet. Copy and
 * PasteSpecial both reach the copy buffer through the workbook's application, so a Copy on one
 * range feeds a later PasteSpecial on another. The Rows and Columns views change only what count
 * reports.
 */
#include "sheet/engine/Range.h"

#include "sheet/engine/Application.h"
#include "sheet/engine/ColumnFit.h"
#include "sheet/engine/CopyBuffer.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

namespace sheet {

namespace {

// Copy and paste need the owning application's buffer; a workbook with no application pointer
// makes both of them throw here.
Application& applicationOf(const Worksheet& ws)
{
    if (!ws.workbook().application)
        throw SheetError(ErrorKind::InvalidArgument, "The sheet belongs to no spreadsheet application.", ws.name());
    return *ws.workbook().application;
}

} // namespace

// The >= also accepts a rectangle that reaches past the last column: on a 16,384-column grid,
// columns 0 to 16,383 give 16,384 >= 16,384.
bool Range::wholeRows() const { return m_rect.firstCol == 0 && m_rect.lastCol + 1 >= m_sheet->grid().cols; }
bool Range::wholeColumns() const { return m_rect.firstRow == 0 && m_rect.lastRow + 1 >= m_sheet->grid().rows; }

Range Range::Rows() const { return Range(*m_sheet, m_rect, View::Rows); }
Range Range::Columns() const { return Range(*m_sheet, m_rect, View::Columns); }

long Range::count() const
{
    switch (m_view) {
    case View::Rows: return long(m_rect.rowCount());
    case View::Columns: return long(m_rect.colCount());
    case View::Cells: break;
    }
    // In the Cells view, for example, 3 rows by 4 columns give 12, multiplied in long.
    return long(m_rect.rowCount()) * long(m_rect.colCount());
}

std::string Range::Address() const
{
    // Whole rows are tested before whole columns, so a range covering the entire sheet prints as
    // rows, "$1:$N". Stored indexes are zero-based, hence the + 1.
    if (wholeRows())
        return "$" + std::to_string(m_rect.firstRow + 1) + ":$" + std::to_string(m_rect.lastRow + 1);
    if (wholeColumns())
        return "$" + columnLetters(m_rect.firstCol) + ":$" + columnLetters(m_rect.lastCol);
    std::string out = cellAddressText(m_rect.firstRow, m_rect.firstCol, true, true);
    // A one-cell range has no ":" part, giving "$D$120" rather than "$D$120:$D$120".
    if (m_rect.rowCount() > 1 || m_rect.colCount() > 1)
        out += ":" + cellAddressText(m_rect.lastRow, m_rect.lastCol, true, true);
    return out;
}

Range Range::End(int direction) const
{
    m_sheet->requireOpen();
    if (direction != xlUp)
        throw SheetError(ErrorKind::InvalidArgument, "Only the upward direction (xlUp) is supported.", m_sheet->name());
    // Whatever the range's size, the result is one cell in its first column, at the row endUp
    // returns for its first cell.
    const RowIndex r = m_sheet->endUp(m_rect.firstRow, m_rect.firstCol);
    return Range(*m_sheet, CellRect{r, m_rect.firstCol, r, m_rect.firstCol});
}

void Range::Copy() const
{
    m_sheet->requireOpen();
    applicationOf(*m_sheet).copyBuffer().take(*m_sheet, m_rect);
}

void Range::Select() const
{
    m_sheet->requireOpen();
    // Only the top-left cell is kept as the selection; the range's size is dropped.
    m_sheet->selectionRow = m_rect.firstRow;
    m_sheet->selectionCol = m_rect.firstCol;
}

void Range::PasteSpecial(int pasteType, int operation, bool skipBlanks, bool transpose) const
{
    m_sheet->requireOpen();
    // Arguments are checked in the order paste type, operation, transpose, all before the buffer
    // is touched.
    if (pasteType != xlPasteValuesAndNumberFormats)
        throw SheetError(ErrorKind::InvalidArgument,
                         "Paste type " + std::to_string(pasteType) + " is not supported; only values and number formats (12) are.",
                         m_sheet->name());
    if (operation != xlPasteSpecialOperationNone && operation != xlPasteSpecialOperationAdd)
        throw SheetError(ErrorKind::InvalidArgument,
                         "Paste operation " + std::to_string(operation) + " is not supported; only none and add (2) are.",
                         m_sheet->name());
    if (transpose)
        throw SheetError(ErrorKind::InvalidArgument, "Transposed pasting is not supported.", m_sheet->name());
    // Only the first cell is passed, so the pasted block's extent comes from the copy buffer, not
    // from this range.
    m_sheet->pasteValues(applicationOf(*m_sheet).copyBuffer(), m_rect.firstRow, m_rect.firstCol,
                         operation == xlPasteSpecialOperationAdd, skipBlanks);
}

void Range::Clear() const
{
    m_sheet->requireOpen();
    m_sheet->clearRect(m_rect);
}

void Range::Delete() const
{
    m_sheet->requireOpen();
    if (!wholeRows())
        throw SheetError(ErrorKind::InvalidArgument, "Only whole rows can be deleted; " + Address() + " is not.",
                         m_sheet->name());
    // A single row goes to deleteRowLater; several rows are listed in ascending order and handed
    // to deleteRows together.
    if (m_rect.rowCount() == 1) {
        m_sheet->deleteRowLater(m_rect.firstRow);
        return;
    }
    std::vector<RowIndex> rows;
    rows.reserve(m_rect.rowCount());
    for (RowIndex r = m_rect.firstRow; r <= m_rect.lastRow; ++r)
        rows.push_back(r);
    m_sheet->deleteRows(std::move(rows));
}

void Range::autofit() const
{
    m_sheet->requireOpen();
    autofitColumns(*m_sheet, m_rect);
}

} // namespace sheet
