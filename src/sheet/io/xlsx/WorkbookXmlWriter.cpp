/*
 * Writes the workbook part and picks the sheet shown on opening. shownSheet clamps the active
 * index and falls back to the first visible sheet. workbookXml lists the sheets with 1-based sheet
 * ids and relationship ids rId1, rId2, …. It writes no hidden state for the sheet passed as
 * active, and it asks for full recalculation when any formula cell carries the recalculate flag.
 */
#include "sheet/io/xlsx/WorkbookXmlWriter.h"

#include "sheet/io/xlsx/XmlOut.h"

namespace sheet::io::xlsx {

std::size_t shownSheet(const Workbook& book)
{
    if (book.sheetCount() == 0)
        return 0;
    // Clamping means an out-of-range active index selects the last sheet.
    const std::size_t active = std::min(book.activeSheet, book.sheetCount() - 1);
    if (book.sheet(active).visibility == SheetVisibility::Visible)
        return active;
    for (std::size_t i = 0; i < book.sheetCount(); ++i)
        if (book.sheet(i).visibility == SheetVisibility::Visible)
            return i;
    // With no visible sheet, the clamped index is returned. workbookXml then writes that sheet
    // without a hidden state.
    return active;
}

namespace {

// Whether a formula carries a result that may be stale (volatile, or left uncomputed).
bool needsRecalculation(const Workbook& book)
{
    for (std::size_t i = 0; i < book.sheetCount(); ++i) {
        const Worksheet& ws = book.sheet(i);
        // Absent rows are skipped, and the scan stops at the first flagged formula.
        for (RowIndex r = 0; r < ws.rowCount(); ++r)
            if (const RowData* row = ws.row(r))
                for (const Cell& c : row->cells)
                    if (c.type == CellType::Formula && (c.flags & Cell::kRecalculate))
                        return true;
    }
    return false;
}

} // namespace

std::string workbookXml(const Workbook& book, std::size_t activeSheet)
{
    XmlOut x;
    x.raw("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">");
    x.raw("<bookViews><workbookView");
    // activeTab 0 is the default, so it is written only for another sheet.
    if (activeSheet)
        x.attr("activeTab", activeSheet);
    x.raw("/></bookViews><sheets>");
    for (std::size_t i = 0; i < book.sheetCount(); ++i) {
        const Worksheet& ws = book.sheet(i);
        x.raw("<sheet").attr("name", ws.name()).attr("sheetId", i + 1);
        // A workbook cannot hide the sheet it opens on.
        if (i != activeSheet && ws.visibility == SheetVisibility::Hidden)
            x.raw(" state=\"hidden\"");
        else if (i != activeSheet && ws.visibility == SheetVisibility::VeryHidden)
            x.raw(" state=\"veryHidden\"");
        x.raw(" r:id=\"rId").raw(std::to_string(i + 1)).raw("\"/>");
    }
    x.raw("</sheets>");
    // Spreadsheet applications then compute every formula on opening instead of showing results.
    if (needsRecalculation(book))
        x.raw("<calcPr fullCalcOnLoad=\"1\"/>");
    x.raw("</workbook>");
    return x.take();
}

} // namespace sheet::io::xlsx
