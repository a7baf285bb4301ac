/*
 * Builds one worksheet's XML in m_out and passes it to the Deflater in pieces, in the order
 * write() calls the parts: head, sheetViews, sheetFormatPr, cols, sheetData, mergeCells,
 * conditional formats, data validations, hyperlinks and the legacy drawing. Small parts append to
 * m_out and call flushChunk(), which hands the buffer over once it reaches Deflater::kChunkSize
 * and takes a fresh one. sheetData works differently: the text so far is handed over, rows are
 * registered with the styles and shared strings writers one at a time, and each block of rows is
 * added as a job that a copy of one SheetRowsWriter writes. writeHyperlinks() fills m_linkTargets,
 * whose positions give the rId numbers.
 */
#include "sheet/io/xlsx/SheetWriter.h"

#include "sheet/io/xlsx/CommentsWriter.h"
#include "sheet/io/xlsx/ConditionalFormatWriter.h"
#include "sheet/io/xlsx/DataValidationWriter.h"
#include "sheet/io/xlsx/SharedStringsWriter.h"
#include "sheet/io/xlsx/SheetRowsWriter.h"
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

// Column widths as the file stores them: characters plus padding, in 1/256 of a character.
double fileWidth(double characters)
{
    // Five sevenths of a character is added, then the result is cut down to a whole 1/256. For
    // 8.43 characters: (59.01 + 5) / 7 = 9.1443, times 256 is 2340.94, cut to 2340, giving
    // 9.140625.
    return std::trunc((characters * 7 + 5) / 7 * 256) / 256;
}

// A default row height equal to this goes out without customHeight.
constexpr double kDefaultRowHeight = 15.0;
// About a mebibyte of sheet XML.
constexpr std::size_t kBlockCells = 32 * 1024;
// A sheet default width equal to this is left out of sheetFormatPr.
constexpr double kDefaultColWidth = 8.43;

// A spreadsheet refuses overlapping merged areas: of two that overlap, the one starting higher
// is kept. Single cells and areas outside the grid are no merges at all.
std::vector<CellRect> writableMerges(const std::vector<CellRect>& all)
{
    std::vector<CellRect> merges = all;
    // The sort is stable, so among merges starting on the same row the earlier one in the model's
    // list is kept when they overlap.
    std::stable_sort(merges.begin(), merges.end(), [](const CellRect& a, const CellRect& b) { return a.firstRow < b.firstRow; });
    std::vector<CellRect> kept, open;
    for (const CellRect& m : merges) {
        // Merges with reversed corners, merges reaching past the grid and single-cell areas are
        // dropped.
        if (m.lastRow < m.firstRow || m.lastCol < m.firstCol || m.lastRow >= kXlsxGrid.rows || m.lastCol >= kXlsxGrid.cols
            || (m.firstRow == m.lastRow && m.firstCol == m.lastCol))
            continue;
        // Merges arrive by rising first row, so a kept merge ending above this one's first row
        // cannot touch this one or any later one.
        std::erase_if(open, [&](const CellRect& o) { return o.lastRow < m.firstRow; });
        // Every merge left in open starts no lower and ends no higher than this one's first row,
        // so their rows overlap and only the columns need comparing. Example: A1:B3 kept, then
        // B2:C2 shares column B and is dropped.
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
    // Below the chunk size the text stays in m_out and grows.
    if (m_out.size() < Deflater::kChunkSize)
        return;
    m_deflater->add(std::move(m_out));
    // m_out is unusable after the move, so it is replaced by a fresh buffer from the deflater.
    m_out = m_deflater->buffer();
}

namespace {
// "B2:C4", or "B2" for a single cell.
void appendRangeRef(std::string& out, const CellRect& rect)
{
    appendCellRef(out, rect.firstRow, rect.firstCol);
    // A single cell gives "B2"; anything larger gives "B2:C4".
    if (rect.lastRow != rect.firstRow || rect.lastCol != rect.firstCol) {
        out += ':';
        appendCellRef(out, rect.lastRow, rect.lastCol);
    }
}
} // namespace

DeflatedMember SheetWriter::write(Deflater& deflater)
{
    // Kept so the private writers and flushChunk() can reach the deflater.
    m_deflater = &deflater;
    m_out = deflater.buffer();
    m_out += XmlOut::kDeclaration;
    m_out += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    CellRect used;
    // The dimension element appears only when the sheet has a used area and all of it lies inside
    // the grid.
    if (m_sheet.usedRect(used) && used.lastRow < kXlsxGrid.rows && used.lastCol < kXlsxGrid.cols) {
        m_out += "<dimension ref=\"";
        appendRangeRef(m_out, used);
        m_out += "\"/>";
    }
    writeSheetViews();
    writeSheetFormat();
    writeColumns();
    writeRows();
    writeMergeCells();
    appendConditionalFormats(m_out, m_sheet.conditionalFormats(), m_styles);
    appendDataValidations(m_out, m_sheet.dataValidations());
    // Runs before the hyperlinks, so the parts written so far cannot build up past one chunk.
    flushChunk();
    writeHyperlinks();
    appendLegacyDrawing(m_out, m_sheet);
    m_out += "</worksheet>";
    // finish() receives the last, possibly short, buffer.
    return deflater.finish(std::move(m_out));
}

void SheetWriter::writeSheetViews()
{
    // Only the selected sheet carries tabSelected.
    m_out += m_selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                        : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
}

void SheetWriter::writeSheetFormat()
{
    m_out += "<sheetFormatPr";
    // The width is written only when it is positive and differs from 8.43, converted by
    // fileWidth().
    if (m_sheet.defaultColWidth > 0 && m_sheet.defaultColWidth != kDefaultColWidth) {
        m_out += " defaultColWidth=\"";
        appendNumber(m_out, fileWidth(m_sheet.defaultColWidth));
        m_out += '"';
    }
    // A height of zero or less falls back on 15. customHeight is added whenever the height written
    // differs from 15.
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
        // Neighbouring means keys that follow each other by exactly one. Example: columns 2, 3 and
        // 4, all width 12 and unstyled, become one <col min="3" max="5">.
        while (next != columns.end() && next->first == last + 1 && next->second.width == info.width
               && next->second.hidden == info.hidden && next->second.hasStyle == info.hasStyle
               && next->second.style == info.style) {
            last = next->first;
            ++next;
        }
        it = next;
        // Style 0 counts as no style, even when hasStyle is set.
        const bool styled = info.hasStyle && info.style != 0;
        // Runs with no width of their own, not hidden and not styled add nothing and are skipped.
        // So are runs starting past the grid; a run crossing the grid's edge is cut short at max.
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
        // A width of the column's own is written unchanged. Otherwise the sheet default goes
        // through fileWidth().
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
    // Blocks of rows, cut by cell count alone, become chunks of their own: built and deflated
    // side by side when there are several threads, and the same bytes when there is one.
    m_deflater->add(std::move(m_out));
    m_out = m_deflater->buffer();
    // Rows past the grid are never written.
    const RowIndex rows = std::min<RowIndex>(m_sheet.rowCount(), kXlsxGrid.rows);
    const SheetRowsWriter rowsWriter(m_sheet, m_styles, m_strings);
    RowIndex first = 0;
    std::size_t cells = 0;
    for (RowIndex r = 0; r < rows; ++r) {
        // The +1 counts the row itself, so runs of empty rows still close blocks. Example: rows of
        // 10 cells add 11 each, so the first block closes after 2979 rows (32769 ≥ 32768).
        cells += SheetRowsWriter::register_(m_sheet, r, m_styles, m_strings) + 1;
        // The last row always closes a block. A sheet with no rows adds no job and gives an empty
        // sheetData.
        if (cells >= kBlockCells || r + 1 == rows) {
            // The job captures a copy of rowsWriter, which shares the same SharedFormulaPlan, and
            // its own row range. The rows of that range have all been registered before the job is
            // added.
            m_deflater->add([rowsWriter, first, last = r + 1](std::string& out) { rowsWriter.write(out, first, last); });
            first = r + 1;
            cells = 0;
        }
    }
    // m_out holds a fresh buffer here, so the closing tag opens the chunk after the row blocks.
    m_out += "</sheetData>";
}

void SheetWriter::writeMergeCells()
{
    const std::vector<CellRect> merges = writableMerges(m_sheet.merges());
    if (merges.empty())
        return;
    m_out += "<mergeCells count=\"";
    // The count covers only the merges writableMerges() kept.
    appendInteger(m_out, merges.size());
    m_out += "\">";
    for (const CellRect& m : merges) {
        m_out += "<mergeCell ref=\"";
        // The colon form is always right here, because single cells were dropped.
        appendCellRef(m_out, m.firstRow, m.firstCol);
        m_out += ':';
        appendCellRef(m_out, m.lastRow, m.lastCol);
        m_out += "\"/>";
        flushChunk();
    }
    m_out += "</mergeCells>";
}

void SheetWriter::writeHyperlinks()
{
    bool open = false;
    for (const Hyperlink& link : m_sheet.hyperlinks()) {
        const CellRect& h = link.rect;
        // Links reaching past the grid, and links with neither a target nor a location, are
        // skipped.
        if (h.lastRow >= kXlsxGrid.rows || h.lastCol >= kXlsxGrid.cols || (link.target.empty() && link.location.empty()))
            continue;
        if (!open) {
            m_out += "<hyperlinks>";
            open = true;
        }
        m_out += "<hyperlink ref=\"";
        appendRangeRef(m_out, h);
        m_out += '"';
        if (!link.target.empty()) {
            m_linkTargets.push_back(link.target);
            // The target was just pushed, so the size is its 1-based rId. The first external link
            // gets rId1.
            m_out += " r:id=\"rId";
            appendInteger(m_out, m_linkTargets.size());
            m_out += '"';
        }
        // Empty values leave their attribute out. Other values are escaped by
        // appendXmlAttribute().
        const auto attribute = [&](std::string_view name, const std::string& value) {
            if (value.empty())
                return;
            m_out += ' ';
            m_out += name;
            m_out += "=\"";
            appendXmlAttribute(m_out, value);
            m_out += '"';
        };
        attribute("location", link.location);
        attribute("tooltip", link.tooltip);
        attribute("display", link.display);
        m_out += "/>";
        flushChunk();
    }
    if (open)
        m_out += "</hyperlinks>";
}

} // namespace sheet::io::xlsx
