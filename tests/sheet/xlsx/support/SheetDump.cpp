/*
 * Turns a workbook into line-based text so tests can compare two workbooks as strings.
 * dumpWorkbook calls dumpSheet for each sheet in order and adds " active" to the active sheet's
 * header. dumpSheet writes the header, then columns that have settings, then goes through rows 0
 * to rowCount-1, printing any row settings before that row's cells, and ends with the merges in
 * stored order. Plain values and cached formula results go through the same formatter, so they
 * print alike.
 */
#include "SheetDump.h"

#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"

#include <cstdio>

namespace sheet::testing {

namespace {

std::string number(double v)
{
    char buf[64];
    // Up to 15 significant digits with trailing zeros dropped: 1.5 prints as 1.5 and 45352 as
    // 45352; values that differ only beyond 15 digits print the same.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string value(const Worksheet& ws, const Cell& c, CellType type)
{
    switch (type) {
    case CellType::Blank: return "-";
    case CellType::Number: return "n " + number(c.v.number);
    case CellType::String: return "s \"" + ws.tables().strings.text(c.v.string) + "\"";
    case CellType::Boolean: return c.v.boolean ? "b TRUE" : "b FALSE";
    case CellType::Error: return std::string("e ") + errorText(c.error);
    // A formula cell's value is printed through its cachedType, so the Formula type itself has
    // nothing to show here.
    case CellType::Formula: return "?";
    }
    return "?";
}

} // namespace

std::string dumpSheet(const Worksheet& ws)
{
    std::string out = "[" + ws.name() + "]";
    if (ws.visibility == SheetVisibility::Hidden)
        out += " hidden";
    else if (ws.visibility == SheetVisibility::VeryHidden)
        out += " veryHidden";
    out += "\n";
    const StyleTable& styles = ws.tables().styles;
    for (const auto& [col, info] : ws.columns()) {
        // A negative width means none was set; a column with neither a width nor the hidden flag
        // gets no line.
        if (info.width < 0 && !info.hidden)
            continue;
        out += "col " + columnLetters(col);
        if (info.width >= 0)
            out += " width " + number(info.width);
        if (info.hidden)
            out += " hidden";
        out += "\n";
    }
    for (RowIndex r = 0; r < ws.rowCount(); ++r) {
        // Dereferenced without a check, so this expects row(r) to return row data for each index
        // below rowCount.
        const RowData& row = *ws.row(r);
        if (row.height >= 0 || row.hidden) {
            // Row numbers print one-based: index 2 prints as "row 3".
            out += "row " + std::to_string(r + 1);
            if (row.height >= 0)
                out += " height " + number(row.height);
            if (row.hidden)
                out += " hidden";
            out += "\n";
        }
        for (const Cell& c : row.cells) {
            // The address comes from the row index and the cell's own col, so the cells of a row
            // print in the order they are stored.
            out += cellAddressText(r, c.col) + " ";
            if (c.type == CellType::Formula) {
                out += "f " + ws.formulaOf(c);
                if (c.flags & Cell::kArrayFormula)
                    out += " {array}";
                out += " = " + value(ws, c, c.cachedType);
            } else {
                out += value(ws, c, c.type);
            }
            // Looks up the cell's style, then that style's format code; "General" is left out and
            // any other code is appended in quotes.
            const std::string& code = styles.numFmt(styles.style(c.style).numFmt);
            if (code != "General")
                out += " \"" + code + "\"";
            out += "\n";
        }
    }
    for (const CellRect& m : ws.merges())
        out += "merge " + cellAddressText(m.firstRow, m.firstCol) + ":" + cellAddressText(m.lastRow, m.lastCol) + "\n";
    return out;
}

std::string dumpWorkbook(const Workbook& book)
{
    std::string out;
    for (std::size_t i = 0; i < book.sheetCount(); ++i) {
        std::string sheet = dumpSheet(book.sheet(i));
        // Inserts at the first newline, the end of the header, giving "[Third] active" or
        // "[Hidden] hidden active".
        if (i == book.activeSheet)
            sheet.insert(sheet.find('\n'), " active");
        out += sheet;
    }
    return out;
}

} // namespace sheet::testing
