/*
 * Writes a worksheet's rows as <row> and <c> XML appended to a string. register_ hands a row's
 * style, its cells' styles and their string ids to the style and shared-string writers, and
 * returns the row's cell count. write emits each row in a half-open range and looks indexes up
 * through knownXfIndex and knownIndex. writeCell chooses the markup by cell type, writing shared
 * formulas through the plan in m_shared. Texts and formulas longer than an .xlsx cell holds throw
 * SheetError with the cell's address.
 */
#include "sheet/io/xlsx/SheetRowsWriter.h"

#include "sheet/io/xlsx/SharedStringsWriter.h"
#include "sheet/io/xlsx/StylesWriter.h"
#include "sheet/io/xlsx/XlsxWriter.h"
#include "sheet/io/xlsx/XmlOut.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/SheetName.h"

#include <cmath>

namespace sheet::io::xlsx {

// "AB12" for a 0-based cell.
void appendCellRef(std::string& out, RowIndex r, ColIndex c)
{
    char letters[4];
    int n = 0;
    // Bijective base 26: column 27 starts at v = 28, giving 'B' since (28 - 1) % 26 = 1; then v =
    // 1 gives 'A', so "AB". Letters come out last first and are reversed below, and four slots
    // hold the three letters grid columns need.
    for (ColIndex v = c + 1; v > 0; v = (v - 1) / 26)
        letters[n++] = char('A' + (v - 1) % 26);
    while (n > 0)
        out += letters[--n];
    // Rows are written 1-based.
    appendInteger(out, std::uint64_t(r) + 1);
}

std::size_t SheetRowsWriter::register_(const Worksheet& sheet, RowIndex r, StylesWriter& styles, SharedStringsWriter& strings)
{
    const RowData* row = sheet.row(r);
    // A row the sheet does not hold counts as 0 cells.
    if (!row)
        return 0;
    if (row->hasStyle)
        styles.xfIndex(row->style);
    for (const Cell& cell : row->cells) {
        styles.xfIndex(cell.style);
        if (cell.type == CellType::String)
            strings.index(cell.v.string);
    }
    return row->cells.size();
}

void SheetRowsWriter::write(std::string& out, RowIndex first, RowIndex last) const
{
    // Writes rows first to last - 1. Absent rows are left out, as are rows with nothing to say: no
    // cells, no height, not hidden and no non-default style.
    for (RowIndex r = first; r < last; ++r) {
        const RowData* row = m_sheet.row(r);
        if (!row)
            continue;
        const bool styled = row->hasStyle && row->style != 0;
        if (row->cells.empty() && row->height < 0 && !row->hidden && !styled)
            continue;
        writeRow(out, r, *row);
    }
}

void SheetRowsWriter::writeRow(std::string& out, RowIndex r, const RowData& row) const
{
    out += "<row r=\"";
    appendInteger(out, std::uint64_t(r) + 1);
    out += '"';
    if (row.hasStyle && row.style != 0) {
        out += " s=\"";
        appendInteger(out, m_styles.knownXfIndex(row.style));
        out += "\" customFormat=\"1\"";
    }
    if (row.height >= 0) {
        out += " ht=\"";
        appendNumber(out, row.height);
        out += "\" customHeight=\"1\"";
    }
    if (row.hidden)
        out += " hidden=\"1\"";
    if (row.cells.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    // Cells beyond the grid's last column are skipped without error.
    for (const Cell& cell : row.cells)
        if (cell.col < kXlsxGrid.cols)
            writeCell(out, r, cell);
    out += "</row>";
}

void SheetRowsWriter::writeCellStart(std::string& out, RowIndex r, const Cell& cell, const char* type) const
{
    // Leaves the tag open, so the caller closes it with "/>" or continues with children. s is
    // omitted when the style maps to xf 0.
    out += "<c r=\"";
    appendCellRef(out, r, cell.col);
    out += '"';
    if (cell.style != 0) {
        if (const std::uint32_t xf = m_styles.knownXfIndex(cell.style)) {
            out += " s=\"";
            appendInteger(out, xf);
            out += '"';
        }
    }
    if (type) {
        out += " t=\"";
        out += type;
        out += '"';
    }
}

void SheetRowsWriter::checkText(const std::string& text, std::size_t limit, RowIndex r, ColIndex c, const char* what) const
{
    // A UTF-16 length never exceeds the UTF-8 one, so most texts need no count.
    if (text.size() <= limit || utf16Length(text) <= limit)
        return;
    throw SheetError(ErrorKind::LimitExceeded,
                     std::string(what) + " is longer than an .xlsx cell holds (" + std::to_string(utf16Length(text))
                         + " characters)",
                     m_sheet.name() + "!" + cellAddressText(r, c));
}

void SheetRowsWriter::writeCell(std::string& out, RowIndex r, const Cell& cell) const
{
    const StringPool& pool = m_sheet.tables().strings;
    switch (cell.type) {
    case CellType::Blank:
        // A blank cell is written only when it carries a style that maps to a nonzero xf.
        if (cell.style == 0 || m_styles.knownXfIndex(cell.style) == 0)
            return;
        writeCellStart(out, r, cell, nullptr);
        out += "/>";
        return;
    case CellType::Number:
        // Infinite or NaN numbers cannot be stored as numbers, so they go out as the #NUM! error.
        if (!std::isfinite(cell.v.number)) {
            writeCellStart(out, r, cell, "e");
            out += "><v>#NUM!</v></c>";
            return;
        }
        writeCellStart(out, r, cell, nullptr);
        out += "><v>";
        appendNumber(out, cell.v.number);
        out += "</v></c>";
        return;
    case CellType::String: {
        checkText(pool.text(cell.v.string), kMaxCellText, r, cell.col, "a text");
        writeCellStart(out, r, cell, "s");
        out += "><v>";
        appendInteger(out, m_strings.knownIndex(cell.v.string));
        out += "</v></c>";
        return;
    }
    case CellType::Boolean:
        writeCellStart(out, r, cell, "b");
        out += cell.v.boolean ? "><v>1</v></c>" : "><v>0</v></c>";
        return;
    case CellType::Error:
        writeCellStart(out, r, cell, "e");
        out += "><v>";
        out += errorText(cell.error);
        out += "</v></c>";
        return;
    case CellType::Formula:
        break;
    }

    // A shared formula's anchor carries the text and the range, its other cells the number only.
    const std::uint32_t si = m_shared->indexOf(m_sheet, cell);
    bool anchor = false;
    const std::string* text = nullptr;
    // kOwnText means the cell writes its own formula text. Otherwise the group's anchor, found by
    // its row and column, writes the text, and the other cells write only si.
    if (si != SharedFormulaPlan::kOwnText) {
        const auto group = m_sheet.sharedGroup(m_sheet.sharedGroupOf(cell));
        anchor = r == group.row && cell.col == group.col;
        text = &group.text;
    } else {
        text = &m_sheet.formulaOf(cell);
    }
    const std::string& formula = *text;
    // Only cells that write formula text are length-checked.
    if (si == SharedFormulaPlan::kOwnText || anchor)
        checkText(formula, kMaxFormulaText, r, cell.col, "a formula");
    const char* type = nullptr;
    switch (cell.cachedType) {
    case CellType::String:
        checkText(pool.text(cell.v.string), kMaxCellText, r, cell.col, "a formula's result");
        type = "str";
        break;
    case CellType::Boolean: type = "b"; break;
    case CellType::Error: type = "e"; break;
    // A non-finite cached number is typed as an error, matching the #NUM! written below.
    case CellType::Number: type = std::isfinite(cell.v.number) ? nullptr : "e"; break;
    default: break;
    }
    writeCellStart(out, r, cell, type);
    if (cell.flags & Cell::kArrayFormula) {
        out += "><f t=\"array\" ref=\"";
        appendCellRef(out, r, cell.col);
        // A one-cell block writes just the anchor ("B2"); a larger one writes "B2:C3".
        if (const CellRect block = m_sheet.arrayBlock(r, cell.col); block.lastRow != r || block.lastCol != cell.col) {
            out += ':';
            appendCellRef(out, block.lastRow, block.lastCol);
        }
        out += "\">";
        appendXmlText(out, formula);
        out += "</f>";
    } else if (si != SharedFormulaPlan::kOwnText) {
        out += "><f t=\"shared\"";
        if (anchor) {
            const CellRect& range = m_shared->range(m_sheet, cell);
            out += " ref=\"";
            appendCellRef(out, range.firstRow, range.firstCol);
            out += ':';
            appendCellRef(out, range.lastRow, range.lastCol);
            out += '"';
        }
        out += " si=\"";
        appendInteger(out, si);
        if (anchor) {
            out += "\">";
            appendXmlText(out, formula);
            out += "</f>";
        } else {
            out += "\"/>";
        }
    } else {
        out += "><f>";
        appendXmlText(out, formula);
        out += "</f>";
    }
    switch (cell.cachedType) {
    case CellType::Number:
        out += "<v>";
        if (std::isfinite(cell.v.number))
            appendNumber(out, cell.v.number);
        else
            out += "#NUM!";
        out += "</v>";
        break;
    case CellType::String: {
        const std::string& text = pool.text(cell.v.string);
        out += needsSpacePreserve(text) ? "<v xml:space=\"preserve\">" : "<v>";
        appendXmlText(out, text);
        out += "</v>";
        break;
    }
    case CellType::Boolean:
        out += cell.v.boolean ? "<v>1</v>" : "<v>0</v>";
        break;
    case CellType::Error:
        out += "<v>";
        out += errorText(cell.error);
        out += "</v>";
        break;
    default:
        break;  // no result yet: the formula alone
    }
    out += "</c>";
}

} // namespace sheet::io::xlsx
