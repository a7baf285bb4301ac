/*
 * Reads one worksheet substream into a Worksheet, record by record, from the BOF its caller
 * positioned at through EOF. Cell records go through styleOf for their XF; numbers with a date
 * format are shifted when the book uses 1904 dates. A FORMULA is held in m_pending because a
 * SHRFMLA or ARRAY record after it may supply its text and a STRING record its text result. Any
 * other record flushes it to the sheet. Shared and array formulas stay in m_shared, keyed by
 * anchor row*256 + column, for later cells to refer to. finishSheet flushes the last pending
 * formula, checks arrays and places the notes.
 */
#include "sheet/io/xls/XlsSheetReader.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/io/cfb/Utf16.h"
#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/FormulaDecompiler.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/XlsHyperlinks.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Worksheet.h"

#include <cmath>

namespace sheet::io::xls {

// styles is bound to the shared tables' style store, so XF indexes map to style ids across all
// sheets.
XlsBookContext::XlsBookContext(SharedTables& t) : tables(t), styles(t.styles) {}

namespace {

// Days between the 1904 and the 1900 date systems.
constexpr double k1904Offset = 1462.0;

double rkValue(std::uint32_t rk)
{
    double v;
    // Bit 1 set means the upper 30 bits are a signed integer; the shift keeps the sign. Otherwise
    // those bits are the high 30 bits of a double, with the low 34 bits zero. Bit 0 divides by
    // 100. Example: 0x192 is 402, and 402 >> 2 gives 100; 0x193 gives 1.0.
    if (rk & 0x02) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

bool knownError(std::uint8_t code)
{
    // Any other code is turned into ErrorCode::Value by the callers.
    switch (code) {
    case 0x00: case 0x07: case 0x0F: case 0x17: case 0x1D: case 0x24: case 0x2A: case 0x2B: return true;
    default: return false;
    }
}

} // namespace

ColIndex XlsSheetReader::column(std::uint32_t c) const
{
    // Some writers emit columns past IV; the .xls grid has no room for them.
    if (c >= kXlsGrid.cols)
        throw SheetError(ErrorKind::OutsideGrid, "cell in column " + std::to_string(c + 1) + " lies outside the .xls grid",
                         m_sheet.name());
    return c;
}

void XlsSheetReader::cellNumber(RowIndex r, ColIndex c, std::uint16_t xf, double v)
{
    // Only XFs with a date format are shifted. Example: serial 1 in the 1904 system becomes 1463.
    if (m_book.date1904 && m_book.styles.isDate(xf))
        v += k1904Offset;
    m_sheet.setNumber(r, column(c), v, m_book.styles.styleOf(xf));
}

void XlsSheetReader::cellString(RowIndex r, ColIndex c, std::uint16_t xf, const std::string& text)
{
    cellStringId(r, c, xf, m_book.tables.strings.intern(text));
}

void XlsSheetReader::cellStringId(RowIndex r, ColIndex c, std::uint16_t xf, std::uint32_t id)
{
    Cell cell;
    cell.col = column(c);
    cell.style = m_book.styles.styleOf(xf);
    cell.type = CellType::String;
    cell.v.string = id;
    m_sheet.setCell(r, cell);
}

void XlsSheetReader::cellBlank(RowIndex r, ColIndex c, std::uint16_t xf)
{
    const std::uint32_t style = m_book.styles.styleOf(xf);
    // Style 0 is treated as no format, so blanks without one create no cell.
    if (style == 0)
        return;  // a blank cell matters only for its format
    Cell cell;
    cell.col = column(c);
    cell.style = style;
    m_sheet.setCell(r, cell);
}

std::string XlsSheetReader::label(BiffRecordReader& r)
{
    // LABEL and RSTRING: 8-bit text follows the workbook's code page in files from some writers.
    RecordCursor c(r.withContinues());
    // Skips row, column and XF, 6 bytes in all; the count that follows is in characters.
    c.skip(6);
    const std::size_t count = c.u16();
    // Excel 5/95 has no flags byte: its texts are always 8-bit.
    const std::uint8_t flags = m_book.biff5 ? 0 : c.u8();
    // Bit 0 of the flags byte means 2-byte characters.
    if (flags & 0x01)
        return c.chars(count, true);
    return c.narrow(count, m_book.codePage);
}

void XlsSheetReader::read(BiffRecordReader& r, bool lastInStream)
{
    // The caller seeks to the sheet's BOF, so the first record must be one.
    if (!r.next() || r.id() != rec::Bof)
        throw SheetError(ErrorKind::Damaged, "sheet does not start with BOF", m_sheet.name());
    for (;;) {
        if (!r.next()) {
            // Only the final substream in the stream may run out without EOF.
            if (lastInStream) {
                finishSheet();
                return;
            }
            throw SheetError(ErrorKind::Damaged, "sheet ends without EOF", m_sheet.name());
        }
        const std::uint16_t id = r.id();
        // TABLE is let through without a flush, and the switch then ignores it.
        if (m_pending.active && id != rec::SharedFormula && id != rec::Array && id != rec::Table && id != rec::String)
            flush();
        // d is used only after a need() check, or after a size check in the default-row-height and
        // default-column-width cases.
        const std::uint8_t* d = r.data();
        switch (id) {
        case rec::Eof:
            finishSheet();
            return;
        case rec::Bof: {
            // An embedded chart: skip its substream.
            int depth = 1;
            // depth counts nested BOF/EOF pairs. Nothing inside the embedded substream is applied
            // to the sheet.
            while (depth > 0) {
                if (!r.next()) {
                    if (lastInStream)
                        return;
                    throw SheetError(ErrorKind::Damaged, "embedded substream ends without EOF", m_sheet.name());
                }
                if (r.id() == rec::Bof)
                    ++depth;
                else if (r.id() == rec::Eof)
                    --depth;
            }
            break;
        }
        case rec::Number:
            r.need(14);
            cellNumber(le::get16(d), le::get16(d + 2), le::get16(d + 4), le::getDouble(d + 6));
            break;
        case rec::Rk:
            r.need(10);
            cellNumber(le::get16(d), le::get16(d + 2), le::get16(d + 4), rkValue(le::get32(d + 6)));
            break;
        case rec::MulRk: {
            r.need(6);
            const std::uint16_t row = le::get16(d);
            const std::uint16_t first = le::get16(d + 2);
            // The layout is row and first column (4 bytes), then 6-byte XF/RK pairs, then a 2-byte
            // last column. Example: a 20-byte record gives (20-6)/6 = 2 cells.
            const std::size_t count = (r.size() - 6) / 6;
            for (std::size_t i = 0; i < count; ++i)
                cellNumber(row, first + std::uint32_t(i), le::get16(d + 4 + 6 * i), rkValue(le::get32(d + 6 + 6 * i)));
            break;
        }
        case rec::LabelSst: {
            r.need(10);
            const std::uint32_t index = le::get32(d + 6);
            // An LABELSST index past the table read from SST fails the record.
            if (index >= m_book.sst.size())
                r.fail("shared string index out of range");
            cellStringId(le::get16(d), le::get16(d + 2), le::get16(d + 4), m_book.sst[index]);
            break;
        }
        case rec::Label:
        case rec::RString:
            // 6 bytes of cell plus a 2-byte count, and in BIFF8 a flags byte.
            r.need(m_book.biff5 ? 8 : 9);
            cellString(le::get16(d), le::get16(d + 2), le::get16(d + 4), label(r));
            break;
        case rec::BoolErr: {
            r.need(8);
            const RowIndex row = le::get16(d);
            const ColIndex col = column(le::get16(d + 2));
            const std::uint32_t style = m_book.styles.styleOf(le::get16(d + 4));
            // d[7] nonzero means d[6] holds an error code; otherwise d[6] is the boolean.
            if (d[7])
                m_sheet.setError(row, col, knownError(d[6]) ? ErrorCode(d[6]) : ErrorCode::Value, style);
            else
                m_sheet.setBoolean(row, col, d[6] != 0, style);
            break;
        }
        case rec::Blank:
            r.need(6);
            cellBlank(le::get16(d), le::get16(d + 2), le::get16(d + 4));
            break;
        case rec::MulBlank: {
            r.need(6);
            const std::uint16_t row = le::get16(d);
            const std::uint16_t first = le::get16(d + 2);
            const std::size_t count = (r.size() - 6) / 2;
            for (std::size_t i = 0; i < count; ++i)
                cellBlank(row, first + std::uint32_t(i), le::get16(d + 4 + 2 * i));
            break;
        }
        case rec::Formula:
        case rec::FormulaOld: formula(r); break;
        case rec::SharedFormula: sharedFormula(r, false); break;
        case rec::Array: sharedFormula(r, true); break;
        case rec::String: formulaString(r); break;
        case rec::Row: row(r); break;
        case rec::ColInfo: colInfo(r); break;
        case rec::MergedCells: mergedCells(r); break;
        case rec::DefaultRowHeight:
            // The height is in twentieths of a point: 300 gives 15. A zero height is ignored.
            if (r.size() >= 4 && le::get16(d + 2) > 0)
                m_sheet.defaultRowHeight = le::get16(d + 2) / 20.0;
            break;
        case rec::DefColWidth:
            if (r.size() >= 2)
                m_sheet.defaultColWidth = le::get16(d) + 0.43;  // the file stores whole characters
            break;
        case rec::Hlink: hyperlink(r); break;
        case rec::HlinkTooltip: hyperlinkTooltip(r); break;
        case rec::Obj:
            if (!m_book.biff5)  // Excel 5/95 objects have another layout, and its notes no text boxes
                m_notes.object(r.span());
            break;
        case rec::Txo:
            if (!m_book.biff5)
                m_notes.textBox(r.withContinues());
            break;
        case rec::Note:
            if (m_book.biff5)
                m_notes.noteBiff5(r.span(), m_book.codePage);
            else
                m_notes.note(r.span());
            break;
        default: break;
        }
    }
}

void XlsSheetReader::finishSheet()
{
    // The flush comes first so the last formula, array anchors included, is on the sheet before
    // checkArrays.
    flush();
    m_sheet.checkArrays();
    m_notes.finish(m_sheet);
}

void XlsSheetReader::hyperlink(BiffRecordReader& r)
{
    if (m_book.biff5)
        return;
    // A link longer than one record goes on in CONTINUE records.
    std::vector<std::uint8_t> joined;
    // The record's pieces are joined into one buffer before the link is parsed; a link that fails
    // to parse is dropped.
    for (const ByteSpan& s : r.withContinues())
        joined.insert(joined.end(), s.begin(), s.end());
    if (auto link = readHyperlink(joined))
        m_sheet.hyperlinks().push_back(std::move(*link));
}

void XlsSheetReader::hyperlinkTooltip(BiffRecordReader& r)
{
    CellRect rect;
    std::string tip;
    if (m_book.biff5 || !readHyperlinkTooltip(r.span(), rect, tip))
        return;
    // The tip follows its link, on the same range.
    auto& links = m_sheet.hyperlinks();
    // A tooltip whose range differs from the last link's range is dropped.
    if (!links.empty() && links.back().rect == rect)
        links.back().tooltip = std::move(tip);
}

void XlsSheetReader::formula(BiffRecordReader& r)
{
    // FORMULA layout: row, column and XF, then an 8-byte result at offset 6, the token byte count
    // at 20, and the tokens from 22.
    r.need(22);
    const std::uint8_t* d = r.data();
    Pending p;
    p.active = true;
    p.row = le::get16(d);
    p.col = column(le::get16(d + 2));
    const std::uint16_t xf = le::get16(d + 4);
    p.style = m_book.styles.styleOf(xf);
    const std::uint8_t* value = d + 6;
    // 0xFFFF in the top two bytes of the result marks a non-number; byte 0 then gives its type,
    // and bytes 2 hold a boolean or error code.
    if (le::get16(value + 6) == 0xFFFF) {
        switch (value[0]) {
        case 0x00:
            p.cached.type = CellType::String;
            // The text comes from the STRING record that follows.
            p.waitsForString = true;
            break;
        case 0x01:
            p.cached.type = CellType::Boolean;
            p.cached.v.boolean = value[2] != 0;
            break;
        case 0x02:
            p.cached.type = CellType::Error;
            p.cached.error = knownError(value[2]) ? ErrorCode(value[2]) : ErrorCode::Value;
            break;
        default:
            // An empty text result.
            p.cached.type = CellType::String;
            p.cached.v.string = 0;
            break;
        }
    } else {
        p.cached.type = CellType::Number;
        p.cached.v.number = le::getDouble(value);
        // The same date shift as cellNumber.
        if (m_book.date1904 && m_book.styles.isDate(xf))
            p.cached.v.number += k1904Offset;
    }
    const std::size_t cce = le::get16(d + 20);
    if (r.size() < 22 + cce)
        r.fail("formula tokens run past the record");
    const ByteSpan rgce(d + 22, cce);
    const ByteSpan extra(d + 22 + cce, r.size() - 22 - cce);
    // A 5-byte formula whose only token is 0x01 refers to a shared or array formula by its anchor:
    // row at offset 23, column at 25. Example: row 4, column 2 gives key 4*256+2 = 1026, the key
    // sharedFormula uses.
    if (cce == 5 && rgce[0] == 0x01) {
        p.anchorRow = le::get16(d + 23);
        p.anchorCol = le::get16(d + 25);
        m_pending = std::move(p);
        const auto it = m_shared.find(std::uint32_t(m_pending.anchorRow) * 256 + (m_pending.anchorCol & 0xFF));
        if (it != m_shared.end())
            resolveShared(it->second);
        else
            m_pending.waitsForShared = true;  // its SHRFMLA or ARRAY record comes next
        return;
    }
    try {
        p.text = decompileFormula(rgce, extra, p.row, p.col, m_book.links, m_book.dialect());
    } catch (const FormulaUnsupported&) {
        // Empty text makes flush store the cached result as a plain value.
        p.text.clear();
    }
    m_pending = std::move(p);
}

std::string XlsSheetReader::sharedText(Shared& s, RowIndex row, ColIndex col)
{
    if (!s.text && !s.unreadable) {
        try {
            s.text = decompileTemplate(s.tokens, s.extra, m_book.links, m_book.dialect());
        } catch (const FormulaUnsupported&) {
            s.unreadable = true;
        }
    }
    // The template is rendered relative to each cell's row and column.
    return s.text ? s.text->render(row, col) : std::string();
}

void XlsSheetReader::resolveShared(Shared& s)
{
    Pending& p = m_pending;
    p.waitsForShared = false;
    // A cell outside the block keeps only its cached value.
    if (p.row < s.firstRow || p.row > s.lastRow || p.col < s.firstCol || p.col > s.lastCol) {
        p.text.clear();
        return;
    }
    if (s.isArray) {
        // The array formula belongs to its anchor; the other cells keep their values.
        if (p.row == s.firstRow && p.col == s.firstCol) {
            p.isArray = true;
            p.text = sharedText(s, p.row, p.col);
            p.arrayBlock = {s.firstRow, s.firstCol, s.lastRow, s.lastCol};
        }
        return;
    }
    p.text = sharedText(s, p.row, p.col);
}

void XlsSheetReader::sharedFormula(BiffRecordReader& r, bool isArray)
{
    // The token count follows the header: 8 bytes for SHRFMLA, 12 for ARRAY. Columns are single
    // bytes at offsets 4 and 5.
    const std::size_t header = isArray ? 12 : 8;
    r.need(header + 2);
    const std::uint8_t* d = r.data();
    Shared s;
    s.firstRow = le::get16(d);
    s.lastRow = le::get16(d + 2);
    s.firstCol = d[4];
    s.lastCol = d[5];
    s.isArray = isArray;
    const std::size_t cce = le::get16(d + header);
    if (r.size() < header + 2 + cce)
        r.fail("formula tokens run past the record");
    s.tokens.assign(d + header + 2, d + header + 2 + cce);
    s.extra.assign(d + header + 2 + cce, d + r.size());
    const std::uint32_t key = std::uint32_t(s.firstRow) * 256 + s.firstCol;
    // A later record with the same anchor replaces the earlier one.
    auto [it, inserted] = m_shared.insert_or_assign(key, std::move(s));
    // Resolves a formula that arrived before its SHRFMLA or ARRAY record.
    if (m_pending.active && m_pending.waitsForShared && m_pending.anchorRow == it->second.firstRow
        && (m_pending.anchorCol & 0xFF) == it->second.firstCol)
        resolveShared(it->second);
}

void XlsSheetReader::formulaString(BiffRecordReader& r)
{
    // A STRING record with no formula waiting for it is ignored.
    if (!m_pending.active || !m_pending.waitsForString)
        return;
    RecordCursor c(r.withContinues());
    // In BIFF5, a 16-bit length followed by 8-bit text in the book's code page.
    const std::string text = m_book.biff5 ? c.narrow(c.u16(), m_book.codePage) : c.string16();
    m_pending.cached.v.string = m_book.tables.strings.intern(text);
    m_pending.waitsForString = false;
}

void XlsSheetReader::flush()
{
    if (!m_pending.active)
        return;
    Pending p = std::move(m_pending);
    // m_pending is reset before the sheet is written, so the next FORMULA starts clean.
    m_pending = Pending{};
    // A string result whose STRING record never came is stored as string id 0.
    if (p.waitsForString)
        p.cached.v.string = 0;
    if (p.text.empty()) {
        // No formula text: keep the last result as a plain value.
        Cell cell = p.cached;
        cell.col = p.col;
        cell.style = p.style;
        m_sheet.setCell(p.row, cell);
        return;
    }
    m_sheet.setFormula(p.row, p.col, p.text, p.cached, p.style);
    if (p.isArray) {
        // Mark the anchor as an array formula.
        Cell cell = *m_sheet.cell(p.row, p.col);
        cell.flags |= Cell::kArrayFormula;
        m_sheet.setCell(p.row, cell);
        m_sheet.addArray(p.arrayBlock);
    }
}

void XlsSheetReader::row(BiffRecordReader& r)
{
    r.need(16);
    const std::uint8_t* d = r.data();
    const RowIndex index = le::get16(d);
    // The height is in twips in the low 15 bits; the XF is the low 12 bits of offset 14.
    const std::uint16_t height = le::get16(d + 6) & 0x7FFF;
    const std::uint16_t flags = le::get16(d + 12);
    const std::uint16_t xf = le::get16(d + 14) & 0x0FFF;
    const bool hidden = flags & 0x0020;
    const bool customHeight = flags & 0x0040;
    const bool styled = flags & 0x0080;
    // Rows that are not hidden and have no custom height or style create no RowData.
    if (!hidden && !customHeight && !styled)
        return;
    RowData& data = m_sheet.rowForWrite(index);
    data.hidden = hidden;
    if (customHeight)
        data.height = height / 20.0;
    if (styled) {
        data.style = m_book.styles.styleOf(xf);
        data.hasStyle = data.style != 0;
    }
}

void XlsSheetReader::colInfo(BiffRecordReader& r)
{
    r.need(10);
    const std::uint8_t* d = r.data();
    const std::uint32_t first = le::get16(d);
    // Some writers describe columns up to 256 and beyond: keep the part inside the grid.
    const std::uint32_t last = std::min<std::uint32_t>(le::get16(d + 2), kXlsGrid.cols - 1);
    const std::uint16_t width = le::get16(d + 4);
    const std::uint16_t xf = le::get16(d + 6);
    const std::uint16_t flags = le::get16(d + 8);
    for (std::uint32_t c = first; c <= last; ++c) {
        ColumnInfo& info = m_sheet.columns()[c];
        // The width is in 1/256 of a character: 2560 gives 10.0.
        info.width = width / 256.0;
        info.hidden = flags & 0x0001;
        info.style = m_book.styles.styleOf(xf);
        info.hasStyle = info.style != 0;
    }
}

void XlsSheetReader::mergedCells(BiffRecordReader& r)
{
    r.need(2);
    const std::uint8_t* d = r.data();
    // The smaller of the claimed count and the 8-byte entries the bytes hold.
    const std::size_t count = std::min<std::size_t>(le::get16(d), (r.size() - 2) / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* m = d + 2 + 8 * i;
        // Entries store firstRow, lastRow, firstCol, lastCol; they are reordered into the
        // CellRect's row, column, row, column order.
        CellRect rect{le::get16(m), le::get16(m + 4), le::get16(m + 2), le::get16(m + 6)};
        if (rect.firstRow > rect.lastRow || rect.firstCol > rect.lastCol || rect.lastCol >= kXlsGrid.cols)
            continue;  // not a rectangle on this grid
        // A merge of a single cell changes nothing and is skipped.
        if (rect.firstRow == rect.lastRow && rect.firstCol == rect.lastCol)
            continue;
        m_sheet.merges().push_back(rect);
    }
}

} // namespace sheet::io::xls
