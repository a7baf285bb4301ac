#include "sheet/io/xlsx/SheetWriter.h"

#include "sheet/io/xlsx/SharedStringsWriter.h"
#include "sheet/io/xlsx/StylesWriter.h"
#include "sheet/io/xlsx/XlsxWriter.h"
#include "sheet/io/xlsx/XmlOut.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/SheetName.h"

#include <algorithm>
#include <cmath>

namespace sheet::io::xlsx {

namespace {

// "AB12" for a 0-based cell.
void appendCellRef(std::string& out, RowIndex r, ColIndex c)
{
    char letters[4];
    int n = 0;
    for (ColIndex v = c + 1; v > 0; v = (v - 1) / 26)
        letters[n++] = char('A' + (v - 1) % 26);
    while (n > 0)
        out += letters[--n];
    appendInteger(out, std::uint64_t(r) + 1);
}

// Column widths as the file stores them: characters plus padding, in 1/256 of a character.
double fileWidth(double characters)
{
    return std::trunc((characters * 7 + 5) / 7 * 256) / 256;
}

constexpr double kDefaultRowHeight = 15.0;
constexpr double kDefaultColWidth = 8.43;

// A spreadsheet refuses overlapping merged areas: of two that overlap, the one starting higher
// is kept. Single cells and areas outside the grid are no merges at all.
std::vector<CellRect> writableMerges(const std::vector<CellRect>& all)
{
    std::vector<CellRect> merges = all;
    std::stable_sort(merges.begin(), merges.end(), [](const CellRect& a, const CellRect& b) { return a.firstRow < b.firstRow; });
    std::vector<CellRect> kept, open;
    for (const CellRect& m : merges) {
        if (m.lastRow < m.firstRow || m.lastCol < m.firstCol || m.lastRow >= kXlsxGrid.rows || m.lastCol >= kXlsxGrid.cols
            || (m.firstRow == m.lastRow && m.firstCol == m.lastCol))
            continue;
        std::erase_if(open, [&](const CellRect& o) { return o.lastRow < m.firstRow; });
        const bool overlaps = std::any_of(open.begin(), open.end(), [&](const CellRect& o) {
            return o.firstCol <= m.lastCol && m.firstCol <= o.lastCol;
        });
        if (overlaps)
            continue;
        kept.push_back(m);
        open.push_back(m);
    }
    return kept;
}

} // namespace

SheetWriter::SheetWriter(const Worksheet& sheet, bool selected, StylesWriter& styles, SharedStringsWriter& strings)
    : m_sheet(sheet), m_selected(selected), m_styles(styles), m_strings(strings)
{
}

void SheetWriter::flushChunk()
{
    if (m_out.size() < Deflater::kChunkSize)
        return;
    m_deflater->add(std::move(m_out));
    m_out = m_deflater->buffer();
}

DeflatedMember SheetWriter::write(Deflater& deflater)
{
    m_deflater = &deflater;
    m_out = deflater.buffer();
    m_out += XmlOut::kDeclaration;
    m_out += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    CellRect used;
    if (m_sheet.usedRect(used) && used.lastRow < kXlsxGrid.rows && used.lastCol < kXlsxGrid.cols) {
        m_out += "<dimension ref=\"";
        appendCellRef(m_out, used.firstRow, used.firstCol);
        if (used.lastRow != used.firstRow || used.lastCol != used.firstCol) {
            m_out += ':';
            appendCellRef(m_out, used.lastRow, used.lastCol);
        }
        m_out += "\"/>";
    }
    writeSheetViews();
    writeSheetFormat();
    writeColumns();
    writeRows();
    writeMergeCells();
    m_out += "</worksheet>";
    return deflater.finish(std::move(m_out));
}

void SheetWriter::writeSheetViews()
{
    m_out += m_selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                        : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
}

void SheetWriter::writeSheetFormat()
{
    m_out += "<sheetFormatPr";
    if (m_sheet.defaultColWidth > 0 && m_sheet.defaultColWidth != kDefaultColWidth) {
        m_out += " defaultColWidth=\"";
        appendNumber(m_out, fileWidth(m_sheet.defaultColWidth));
        m_out += '"';
    }
    const double height = m_sheet.defaultRowHeight > 0 ? m_sheet.defaultRowHeight : kDefaultRowHeight;
    m_out += " defaultRowHeight=\"";
    appendNumber(m_out, height);
    m_out += height != kDefaultRowHeight ? "\" customHeight=\"1\"/>" : "\"/>";
}

void SheetWriter::writeColumns()
{
    // Runs of neighbouring columns that look alike go out as one definition.
    const auto& columns = m_sheet.columns();
    bool any = false;
    for (auto it = columns.begin(); it != columns.end();) {
        const ColIndex first = it->first;
        const ColumnInfo& info = it->second;
        ColIndex last = first;
        auto next = std::next(it);
        while (next != columns.end() && next->first == last + 1 && next->second.width == info.width
               && next->second.hidden == info.hidden && next->second.hasStyle == info.hasStyle
               && next->second.style == info.style) {
            last = next->first;
            ++next;
        }
        it = next;
        const bool styled = info.hasStyle && info.style != 0;
        if ((info.width < 0 && !info.hidden && !styled) || first >= kXlsxGrid.cols)
            continue;
        if (!any)
            m_out += "<cols>";
        any = true;
        m_out += "<col min=\"";
        appendInteger(m_out, first + 1);
        m_out += "\" max=\"";
        appendInteger(m_out, std::min<ColIndex>(last, kXlsxGrid.cols - 1) + 1);
        m_out += "\" width=\"";
        appendNumber(m_out, info.width >= 0 ? info.width : fileWidth(m_sheet.defaultColWidth));
        m_out += '"';
        if (styled) {
            m_out += " style=\"";
            appendInteger(m_out, m_styles.xfIndex(info.style));
            m_out += '"';
        }
        if (info.hidden)
            m_out += " hidden=\"1\"";
        if (info.width >= 0)
            m_out += " customWidth=\"1\"";
        m_out += "/>";
    }
    if (any)
        m_out += "</cols>";
}

void SheetWriter::writeRows()
{
    m_out += "<sheetData>";
    const RowIndex rows = std::min<RowIndex>(m_sheet.rowCount(), kXlsxGrid.rows);
    for (RowIndex r = 0; r < rows; ++r) {
        const RowData* row = m_sheet.row(r);
        if (!row)
            continue;
        const bool styled = row->hasStyle && row->style != 0;
        if (row->cells.empty() && row->height < 0 && !row->hidden && !styled)
            continue;
        writeRow(r, *row);
        flushChunk();
    }
    m_out += "</sheetData>";
}

void SheetWriter::writeRow(RowIndex r, const RowData& row)
{
    m_out += "<row r=\"";
    appendInteger(m_out, std::uint64_t(r) + 1);
    m_out += '"';
    if (row.hasStyle && row.style != 0) {
        m_out += " s=\"";
        appendInteger(m_out, m_styles.xfIndex(row.style));
        m_out += "\" customFormat=\"1\"";
    }
    if (row.height >= 0) {
        m_out += " ht=\"";
        appendNumber(m_out, row.height);
        m_out += "\" customHeight=\"1\"";
    }
    if (row.hidden)
        m_out += " hidden=\"1\"";
    if (row.cells.empty()) {
        m_out += "/>";
        return;
    }
    m_out += '>';
    for (const Cell& cell : row.cells)
        if (cell.col < kXlsxGrid.cols)
            writeCell(r, cell);
    m_out += "</row>";
}

void SheetWriter::writeCellStart(RowIndex r, const Cell& cell, const char* type)
{
    m_out += "<c r=\"";
    appendCellRef(m_out, r, cell.col);
    m_out += '"';
    if (cell.style != 0) {
        if (const std::uint32_t xf = m_styles.xfIndex(cell.style)) {
            m_out += " s=\"";
            appendInteger(m_out, xf);
            m_out += '"';
        }
    }
    if (type) {
        m_out += " t=\"";
        m_out += type;
        m_out += '"';
    }
}

void SheetWriter::checkText(const std::string& text, std::size_t limit, RowIndex r, ColIndex c, const char* what) const
{
    // A UTF-16 length never exceeds the UTF-8 one, so most texts need no count.
    if (text.size() <= limit || utf16Length(text) <= limit)
        return;
    throw SheetError(ErrorKind::LimitExceeded,
                     std::string(what) + " is longer than an .xlsx cell holds (" + std::to_string(utf16Length(text))
                         + " characters)",
                     m_sheet.name() + "!" + cellAddressText(r, c));
}

void SheetWriter::writeCell(RowIndex r, const Cell& cell)
{
    const StringPool& pool = m_sheet.tables().strings;
    switch (cell.type) {
    case CellType::Blank:
        if (cell.style == 0 || m_styles.xfIndex(cell.style) == 0)
            return;
        writeCellStart(r, cell, nullptr);
        m_out += "/>";
        return;
    case CellType::Number:
        if (!std::isfinite(cell.v.number)) {
            writeCellStart(r, cell, "e");
            m_out += "><v>#NUM!</v></c>";
            return;
        }
        writeCellStart(r, cell, nullptr);
        m_out += "><v>";
        appendNumber(m_out, cell.v.number);
        m_out += "</v></c>";
        return;
    case CellType::String: {
        checkText(pool.text(cell.v.string), kMaxCellText, r, cell.col, "a text");
        writeCellStart(r, cell, "s");
        m_out += "><v>";
        appendInteger(m_out, m_strings.index(cell.v.string));
        m_out += "</v></c>";
        return;
    }
    case CellType::Boolean:
        writeCellStart(r, cell, "b");
        m_out += cell.v.boolean ? "><v>1</v></c>" : "><v>0</v></c>";
        return;
    case CellType::Error:
        writeCellStart(r, cell, "e");
        m_out += "><v>";
        m_out += errorText(cell.error);
        m_out += "</v></c>";
        return;
    case CellType::Formula:
        break;
    }

    const std::string& formula = m_sheet.formulaOf(cell);
    checkText(formula, kMaxFormulaText, r, cell.col, "a formula");
    const char* type = nullptr;
    switch (cell.cachedType) {
    case CellType::String:
        checkText(pool.text(cell.v.string), kMaxCellText, r, cell.col, "a formula's result");
        type = "str";
        break;
    case CellType::Boolean: type = "b"; break;
    case CellType::Error: type = "e"; break;
    case CellType::Number: type = std::isfinite(cell.v.number) ? nullptr : "e"; break;
    default: break;
    }
    writeCellStart(r, cell, type);
    if (cell.flags & Cell::kArrayFormula) {
        m_out += "><f t=\"array\" ref=\"";
        appendCellRef(m_out, r, cell.col);
        m_out += "\">";
    } else {
        m_out += "><f>";
    }
    appendXmlText(m_out, formula);
    m_out += "</f>";
    switch (cell.cachedType) {
    case CellType::Number:
        m_out += "<v>";
        if (std::isfinite(cell.v.number))
            appendNumber(m_out, cell.v.number);
        else
            m_out += "#NUM!";
        m_out += "</v>";
        break;
    case CellType::String: {
        const std::string& text = pool.text(cell.v.string);
        m_out += needsSpacePreserve(text) ? "<v xml:space=\"preserve\">" : "<v>";
        appendXmlText(m_out, text);
        m_out += "</v>";
        break;
    }
    case CellType::Boolean:
        m_out += cell.v.boolean ? "<v>1</v>" : "<v>0</v>";
        break;
    case CellType::Error:
        m_out += "<v>";
        m_out += errorText(cell.error);
        m_out += "</v>";
        break;
    default:
        break;  // no result yet: the formula alone
    }
    m_out += "</c>";
}

void SheetWriter::writeMergeCells()
{
    const std::vector<CellRect> merges = writableMerges(m_sheet.merges());
    if (merges.empty())
        return;
    m_out += "<mergeCells count=\"";
    appendInteger(m_out, merges.size());
    m_out += "\">";
    for (const CellRect& m : merges) {
        m_out += "<mergeCell ref=\"";
        appendCellRef(m_out, m.firstRow, m.firstCol);
        m_out += ':';
        appendCellRef(m_out, m.lastRow, m.lastCol);
        m_out += "\"/>";
        flushChunk();
    }
    m_out += "</mergeCells>";
}

} // namespace sheet::io::xlsx
