/*
 * Writes one model worksheet as a BIFF8 worksheet substream, from BOF to EOF. write() first calls
 * findArrayMembers to fill m_arrayMembers, which writeCells and writeFormula then read to decide
 * how array-formula cells are written. It scans the rows once for the used range and the rows
 * needing ROW records. It then emits sheet settings and COLINFO, and writes rows in blocks of 32,
 * each as ROW records, cell records and a DBCELL. The INDEX record's reserved slots are patched
 * with the DBCELL positions as they become known. Rows from 65536 and columns from 256 on are
 * silently left out everywhere.
 */
#include "sheet/io/xls/XlsSheetWriter.h"

#include "sheet/io/xls/BiffIds.h"
#include "sheet/io/xls/BiffRecordWriter.h"
#include "sheet/io/xls/XlsHyperlinks.h"
#include "sheet/io/xls/XlsStyleWriter.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Worksheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sheet::io::xls {

namespace {

// Grid limits of the format. Every loop below stops at or skips anything at or beyond them.
constexpr std::uint32_t kRows = 65536;
constexpr std::uint32_t kCols = 256;
// XF index written for rows and columns that carry no style of their own.
constexpr std::uint16_t kDefaultXf = 15;

// RK holds a 30-bit integer or the top 30 bits of a double, either optionally divided by 100.
bool toRk(double v, std::uint32_t& rk)
{
    // Integer case: any whole number in the signed 30-bit range is shifted left by two with flag
    // 0x02. For example, 5 gives (5 << 2) | 2 = 22.
    if (v == std::floor(v) && v >= -536870912.0 && v <= 536870911.0) {
        rk = (std::uint32_t(std::int32_t(v)) << 2) | 0x02;
        return true;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The RK keeps only the double's upper 32 bits, with its two low bits used as flags, so the
    // low 34 bits must be zero. For example, 1.5 (0x3FF8000000000000) gives rk 0x3FF80000.
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = std::uint32_t(bits >> 32);
        return true;
    }
    // The same two forms are tried for v times 100 (flag bit 0x01 set). Dividing back by 100 must
    // give exactly v, so a reader gets the same value.
    const double h = v * 100.0;
    if (h == std::floor(h) && h >= -536870912.0 && h <= 536870911.0 && h / 100.0 == v) {
        rk = (std::uint32_t(std::int32_t(h)) << 2) | 0x03;
        return true;
    }
    std::memcpy(&bits, &h, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0 && h / 100.0 == v) {
        rk = std::uint32_t(bits >> 32) | 0x01;
        return true;
    }
    return false;
}

// Only finite numbers qualify, so NaN and infinities never reach toRk and are written elsewhere as
// #NUM!.
bool isRkNumber(const Cell& c, std::uint32_t& rk)
{
    return c.type == CellType::Number && std::isfinite(c.v.number) && toRk(c.v.number, rk);
}

} // namespace

// Maps the key row << 8 | column to its block for every non-formula cell inside a usable array
// block, and for the anchor. Eight bits suffice for the column because kCols is 256. emplace keeps
// the first block when blocks overlap.
void XlsSheetWriter::findArrayMembers()
{
    for (const CellRect& b : m_sheet.arrays().blocks()) {
        const Cell* anchor = m_sheet.cell(b.firstRow, b.firstCol);
        if (b.lastRow >= kRows || b.lastCol >= kCols || !anchor || !(anchor->flags & Cell::kArrayFormula)
            || anchor->formula >= m_in.formulas.size() || !m_in.formulas[anchor->formula])
            continue;   // written as the anchor alone, its members as values
        for (RowIndex r = b.firstRow; r <= b.lastRow && r < m_sheet.rowCount(); ++r) {
            const auto& cells = m_sheet.row(r)->cells;
            // Relies on each row's cells being sorted by column, so the scan can start at the
            // block's first column and stop past its last.
            auto it = std::lower_bound(cells.begin(), cells.end(), b.firstCol, [](const Cell& a, ColIndex c) { return a.col < c; });
            for (; it != cells.end() && it->col <= b.lastCol; ++it)
                if (it->type != CellType::Formula)
                    m_arrayMembers.emplace(std::uint64_t(r) << 8 | it->col, &b);
        }
        m_arrayMembers.emplace(std::uint64_t(b.firstRow) << 8 | b.firstCol, &b);   // the anchor
    }
}

// The order is fixed: INDEX must precede the row blocks so their DBCELL positions can be patched
// into it, and DIMENSIONS must precede the cells.
void XlsSheetWriter::write(BiffRecordWriter& w)
{
    findArrayMembers();
    // Rows that get a ROW record: those with cells in the grid or with a height, hiding or format.
    std::vector<std::uint32_t> rows;
    CellRect dims{};
    bool anyCell = false;
    const std::uint32_t rowLimit = std::min<std::uint32_t>(m_sheet.rowCount(), kRows);
    for (std::uint32_t r = 0; r < rowLimit; ++r) {
        const RowData* row = m_sheet.row(r);
        bool hasCell = false;
        // Cells are sorted by column, so the first one at or past kCols ends the row.
        for (const Cell& c : row->cells) {
            if (c.col >= kCols)
                break;
            hasCell = true;
            if (!anyCell) {
                dims = {r, c.col, r, c.col};
                anyCell = true;
            }
            dims.lastRow = r;
            dims.firstCol = std::min(dims.firstCol, c.col);
            dims.lastCol = std::max(dims.lastCol, c.col);
        }
        // A row without cells still gets a ROW record when it has its own height, hiding or style.
        if (hasCell || row->height >= 0 || row->hidden || row->hasStyle)
            rows.push_back(r);
    }

    // BIFF8 BOF with version 0x0600. The rest of its 16 bytes is filled in just below.
    le::set16(w.append(rec::Bof, 16), 0x0600);
    {
        // The BOF data starts 16 bytes before the current position, right after the append.
        std::uint8_t* bof = w.bytes().data() + w.position() - 16;
        le::set16(bof + 2, rec::kBofWorksheet);
        le::set16(bof + 4, 0x0DBB);
        le::set16(bof + 6, 0x07CC);
        le::set32(bof + 8, 0);
        le::set32(bof + 12, 0x06);
    }

    // INDEX: patched once the DBCELL positions are known.
    std::size_t blocks = 0;
    // One DBCELL per group of 32 rows that has at least one written row. For example, rows 0, 5
    // and 40 fall into groups 0, 0 and 1, giving 2 blocks and 2 INDEX slots.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] / 32 != rows[i - 1] / 32)
            ++blocks;
    // indexAt is where INDEX's data begins, past the 4-byte record header. The patches below are
    // offsets from it.
    const std::size_t indexAt = w.position() + 4;
    std::uint8_t* index = w.append(rec::Index, std::uint16_t(16 + 4 * blocks));
    std::memset(index, 0, 16 + 4 * blocks);
    if (!rows.empty()) {
        // The first used row and one past the last, as INDEX expects. Both stay zero for an empty
        // sheet.
        le::set32(index + 4, rows.front());
        le::set32(index + 8, rows.back() + 1);
    }

    w.record16(rec::CalcMode, 1);
    w.record16(rec::CalcCount, 100);
    w.record16(rec::RefMode, 1);
    w.record16(rec::Iteration, 0);
    {
        std::vector<std::uint8_t> delta;
        le::putDouble(delta, 0.001);
        w.record(rec::Delta, delta);
    }
    w.record16(rec::SaveRecalc, 1);
    w.record16(rec::PrintHeaders, 0);
    w.record16(rec::PrintGridlines, 0);
    w.record16(rec::GridSet, 1);
    std::memset(w.append(rec::Guts, 8), 0, 8);
    {
        std::uint8_t* d = w.append(rec::DefaultRowHeight, 4);
        // Points times 20 give twips, so 12.75 points becomes 255. A non-positive or oversized
        // height falls back to 255.
        const long twips = std::lround(m_sheet.defaultRowHeight * 20);
        le::set16(d, 0);
        le::set16(d + 2, std::uint16_t(twips > 0 && twips <= 8192 ? twips : 255));
    }
    w.record16(rec::WsBool, 0x04C1);
    // INDEX's slot at offset 12 receives the position of the DEFCOLWIDTH record, which is written
    // next.
    w.patch32(indexAt + 12, std::uint32_t(w.position()));
    // The stored width is the default width minus 0.43, rounded and clamped to a byte. For
    // example, 8.43 gives 8.
    w.record16(rec::DefColWidth, std::uint16_t(std::clamp(std::lround(m_sheet.defaultColWidth - 0.43), 0L, 255L)));
    writeColumns(w);

    {
        // Last row and last column are stored exclusive. For example, cells only in B2 give rows
        // 1..2 and columns 1..2. With no cell all fields stay zero.
        std::uint8_t* d = w.append(rec::Dimensions, 14);
        std::memset(d, 0, 14);
        if (anyCell) {
            le::set32(d, dims.firstRow);
            le::set32(d + 4, dims.lastRow + 1);
            le::set16(d + 8, std::uint16_t(dims.firstCol));
            le::set16(d + 10, std::uint16_t(dims.lastCol + 1));
        }
    }

    std::size_t block = 0;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        // Collects the rows of one 32-row group. rows is ascending, so each group is contiguous.
        while (end < rows.size() && rows[end] / 32 == rows[i] / 32)
            ++end;
        const std::size_t blockStart = w.position();
        for (std::size_t k = i; k < end; ++k)
            writeRowRecord(w, rows[k]);
        std::vector<std::size_t> cellStarts;
        for (std::size_t k = i; k < end; ++k) {
            cellStarts.push_back(w.position());
            writeCells(w, rows[k]);
        }
        // DBCELL: back to the first ROW record, then from row to row of the first cells.
        const std::size_t dbcell = w.position();
        std::uint8_t* d = w.append(rec::DbCell, std::uint16_t(4 + 2 * cellStarts.size()));
        le::set32(d, std::uint32_t(dbcell - blockStart));
        std::size_t previous = blockStart + 20;  // the second ROW record
        for (std::size_t k = 0; k < cellStarts.size(); ++k) {
            le::set16(d + 4 + 2 * k, std::uint16_t(std::min<std::size_t>(cellStarts[k] - previous, 0xFFFF)));
            previous = cellStarts[k];
        }
        // The DBCELL's absolute stream position goes into the block's INDEX slot.
        w.patch32(indexAt + 16 + 4 * block, std::uint32_t(dbcell));
        ++block;
        i = end;
    }

    // Notes, window settings, merges and hyperlinks follow all cell blocks, and EOF closes the
    // substream.
    if (m_in.notes)
        writeNotes(w, *m_in.notes);
    writeWindow2(w);
    writeMerges(w);
    writeHyperlinks(w);
    w.append(rec::Eof, 0);
}

// Merges runs of adjacent columns whose width, XF and flags agree into one COLINFO record. For
// example, columns 2, 3 and 4 alike give one record 2..4. This relies on columns() yielding
// ascending indices, since the loop stops at the first index at or past kCols.
void XlsSheetWriter::writeColumns(BiffRecordWriter& w)
{
    struct Info {
        std::uint16_t width, xf, flags;
    };
    auto describe = [&](const ColumnInfo& c) {
        // A column without its own width is written with the sheet default but without the
        // custom-width flag 0x0002.
        const double width = c.width >= 0 ? c.width : m_sheet.defaultColWidth;
        Info i;
        // Width in 1/256 of a character: 8.43 gives 2158.
        i.width = std::uint16_t(std::clamp(std::lround(width * 256), 0L, 65535L));
        i.xf = c.hasStyle ? m_in.styles.xfOf(c.style) : kDefaultXf;
        i.flags = std::uint16_t((c.hidden ? 0x0001 : 0) | (c.width >= 0 ? 0x0002 : 0));
        return i;
    };
    const auto& columns = m_sheet.columns();
    for (auto it = columns.begin(); it != columns.end() && it->first < kCols;) {
        const Info info = describe(it->second);
        const std::uint32_t first = it->first;
        std::uint32_t last = first;
        auto next = std::next(it);
        while (next != columns.end() && next->first == last + 1 && next->first < kCols) {
            const Info n = describe(next->second);
            if (n.width != info.width || n.xf != info.xf || n.flags != info.flags)
                break;
            last = next->first;
            ++next;
        }
        std::uint8_t* d = w.append(rec::ColInfo, 12);
        le::set16(d, std::uint16_t(first));
        le::set16(d + 2, std::uint16_t(last));
        le::set16(d + 4, info.width);
        le::set16(d + 6, info.xf);
        le::set16(d + 8, info.flags);
        le::set16(d + 10, 0);
        it = next;
    }
}

void XlsSheetWriter::writeRowRecord(BiffRecordWriter& w, std::uint32_t r)
{
    const RowData* row = m_sheet.row(r);
    // lastCol is stored one past the last written cell. A row with no cells in the grid stores 0
    // and 0.
    std::uint32_t firstCol = 0, lastCol = 0;
    bool any = false;
    for (const Cell& c : row->cells) {
        if (c.col >= kCols)
            break;
        if (!any)
            firstCol = c.col;
        lastCol = c.col + 1;
        any = true;
    }
    const bool custom = row->height >= 0;
    const double height = custom ? row->height : m_sheet.defaultRowHeight;
    // Height in twips, capped at 8192. A row without its own height takes the sheet default.
    const long twips = std::clamp(std::lround(height * 20), 0L, 8192L);
    std::uint16_t flags = 0x0100;
    if (row->hidden)
        flags |= 0x0020;
    if (custom)
        flags |= 0x0040;
    std::uint16_t xf = kDefaultXf;
    // The row's XF and its flag bit 0x0080 are written only for rows that have a style.
    if (row->hasStyle) {
        flags |= 0x0080;
        xf = m_in.styles.xfOf(row->style);
    }
    std::uint8_t* d = w.append(rec::Row, 16);
    le::set16(d, std::uint16_t(r));
    le::set16(d + 2, std::uint16_t(firstCol));
    le::set16(d + 4, std::uint16_t(lastCol));
    le::set16(d + 6, std::uint16_t(twips));
    le::set16(d + 8, 0);
    le::set16(d + 10, 0);
    le::set16(d + 12, flags);
    le::set16(d + 14, xf);
}

void XlsSheetWriter::writeCells(BiffRecordWriter& w, std::uint32_t r)
{
    const auto& cells = m_sheet.row(r)->cells;
    std::size_t n = cells.size();
    // Drops trailing cells beyond the grid. Cells are sorted, so they can only be at the end.
    while (n > 0 && cells[n - 1].col >= kCols)
        --n;
    for (std::size_t i = 0; i < n;) {
        const Cell& c = cells[i];
        const std::uint16_t xf = m_in.styles.xfOf(c.style);
        // A non-formula cell inside an array block is written as a FORMULA record pointing at the
        // block's anchor, keeping its value as the cached result.
        if (c.type != CellType::Formula && isArrayMember(r, c.col)) {
            if (const auto member = m_arrayMembers.find(std::uint64_t(r) << 8 | c.col); member != m_arrayMembers.end()) {
                // A member shows its result through a FORMULA record pointing at the anchor.
                Cell f = c;
                f.type = CellType::Formula;
                f.cachedType = c.type;
                writeFormula(w, r, f, xf, member->second);
                ++i;
                continue;
            }
        }
        std::uint32_t rk = 0;
        if (isRkNumber(c, rk)) {
            // Neighbouring RK numbers share one MULRK record.
            std::size_t end = i + 1;
            std::uint32_t rkNext = 0;
            // A run ends at a gap in columns, at a non-RK cell, at an array member, or after 256
            // cells, the most one row can hold.
            while (end < n && end - i < 256 && cells[end].col == cells[end - 1].col + 1 && isRkNumber(cells[end], rkNext)
                   && !isArrayMember(r, cells[end].col))
                ++end;
            // A lone RK value gets a plain RK record. Longer runs get MULRK: row and first column,
            // then 6 bytes of XF and RK per cell, then the last column. Three cells give 6 + 18 =
            // 24 bytes.
            if (end - i == 1) {
                std::uint8_t* d = w.append(rec::Rk, 10);
                le::set16(d, std::uint16_t(r));
                le::set16(d + 2, std::uint16_t(c.col));
                le::set16(d + 4, xf);
                le::set32(d + 6, rk);
            } else {
                const std::size_t count = end - i;
                std::uint8_t* d = w.append(rec::MulRk, std::uint16_t(6 + 6 * count));
                le::set16(d, std::uint16_t(r));
                le::set16(d + 2, std::uint16_t(c.col));
                for (std::size_t k = 0; k < count; ++k) {
                    const Cell& ck = cells[i + k];
                    // rkNext was overwritten while scanning the run, so each cell's RK value is
                    // computed again here.
                    isRkNumber(ck, rkNext);
                    le::set16(d + 4 + 6 * k, m_in.styles.xfOf(ck.style));
                    le::set32(d + 6 + 6 * k, rkNext);
                }
                le::set16(d + 4 + 6 * count, std::uint16_t(cells[end - 1].col));
            }
            i = end;
            continue;
        }
        if (c.type == CellType::Blank) {
            std::size_t end = i + 1;
            // Blank runs follow the same rules as RK runs. MULBLANK stores only one 2-byte XF per
            // cell.
            while (end < n && end - i < 256 && cells[end].type == CellType::Blank && cells[end].col == cells[end - 1].col + 1
                   && !isArrayMember(r, cells[end].col))
                ++end;
            if (end - i == 1) {
                std::uint8_t* d = w.append(rec::Blank, 6);
                le::set16(d, std::uint16_t(r));
                le::set16(d + 2, std::uint16_t(c.col));
                le::set16(d + 4, xf);
            } else {
                const std::size_t count = end - i;
                std::uint8_t* d = w.append(rec::MulBlank, std::uint16_t(6 + 2 * count));
                le::set16(d, std::uint16_t(r));
                le::set16(d + 2, std::uint16_t(c.col));
                for (std::size_t k = 0; k < count; ++k)
                    le::set16(d + 4 + 2 * k, m_in.styles.xfOf(cells[i + k].style));
                le::set16(d + 4 + 2 * count, std::uint16_t(cells[end - 1].col));
            }
            i = end;
            continue;
        }
        if (c.type == CellType::Formula)
            writeFormula(w, r, c, xf);
        else
            writeValue(w, r, c, xf);
        ++i;
    }
}

void XlsSheetWriter::writeValue(BiffRecordWriter& w, std::uint32_t r, const Cell& c, std::uint16_t xf)
{
    // Writes by the value's type. A non-finite number becomes a #NUM! error, a number that fits RK
    // becomes an RK record, and any other number becomes an 8-byte NUMBER.
    const CellType type = c.valueType();
    auto cellHeader = [&](std::uint16_t id, std::uint16_t size) {
        std::uint8_t* d = w.append(id, size);
        le::set16(d, std::uint16_t(r));
        le::set16(d + 2, std::uint16_t(c.col));
        le::set16(d + 4, xf);
        return d + 6;
    };
    switch (type) {
    case CellType::Number: {
        if (!std::isfinite(c.v.number)) {
            std::uint8_t* d = cellHeader(rec::BoolErr, 8);
            d[0] = std::uint8_t(ErrorCode::Num);
            d[1] = 1;
            return;
        }
        std::uint32_t rk = 0;
        if (toRk(c.v.number, rk)) {
            le::set32(cellHeader(rec::Rk, 10), rk);
            return;
        }
        std::uint8_t* d = cellHeader(rec::Number, 14);
        std::uint64_t bits;
        std::memcpy(&bits, &c.v.number, sizeof bits);
        le::set32(d, std::uint32_t(bits));
        le::set32(d + 4, std::uint32_t(bits >> 32));
        return;
    }
    case CellType::String:
        // Strings are written as an index into the workbook's shared string table, looked up by
        // the model's string id.
        le::set32(cellHeader(rec::LabelSst, 10), m_in.sstIndex[c.v.string]);
        return;
    case CellType::Boolean: {
        std::uint8_t* d = cellHeader(rec::BoolErr, 8);
        d[0] = c.v.boolean ? 1 : 0;
        d[1] = 0;
        return;
    }
    case CellType::Error: {
        std::uint8_t* d = cellHeader(rec::BoolErr, 8);
        d[0] = std::uint8_t(c.error);
        d[1] = 1;
        return;
    }
    case CellType::Blank:
    // A blank or formula cell is only written, as BLANK, when it has a non-zero style. Otherwise
    // it is left out entirely.
    case CellType::Formula:
        if (c.style != 0)
            cellHeader(rec::Blank, 6);
        return;
    }
}

void XlsSheetWriter::writeFormula(BiffRecordWriter& w, std::uint32_t r, const Cell& c, std::uint16_t xf,
                                  const CellRect* anchor)
{
    // An anchor means the cell is an array member, which carries no tokens of its own. Only a cell
    // with a compiled formula of its own uses compiled.
    const CompiledFormula* compiled = !anchor && c.formula < m_in.formulas.size() && m_in.formulas[c.formula]
        ? &*m_in.formulas[c.formula]
        : nullptr;
    // A formula cell without a compiled formula is written as its value instead.
    if (!compiled && !anchor) {
        writeValue(w, r, c, xf);
        return;
    }
    const bool isArray = (c.flags & Cell::kArrayFormula) || anchor;
    // Starts as the cell itself. For an array anchor it widens to the registered block, or stays
    // one cell when findArrayMembers skipped the block.
    CellRect block{r, c.col, r, c.col};
    if (anchor) {
        block = *anchor;
    } else if (isArray) {
        if (const auto whole = m_arrayMembers.find(std::uint64_t(r) << 8 | c.col); whole != m_arrayMembers.end())
            block = *whole->second;
    }
    std::vector<std::uint8_t> d;
    // 22 bytes cover row, column, XF, the 8-byte result, flags, the 4 zero bytes and the token
    // length.
    d.reserve(22 + (compiled ? compiled->tokens.size() + compiled->extra.size() : 5));
    le::put16(d, std::uint16_t(r));
    le::put16(d, std::uint16_t(c.col));
    le::put16(d, xf);
    const std::string* text = nullptr;
    // Non-number results use the 8-byte form ending in 0xFFFF, with the first byte giving the
    // kind: 0 a string that follows in a STRING record, 1 a boolean, 2 an error, 3 an empty
    // string.
    switch (c.cachedType) {
    case CellType::Number:
        if (std::isfinite(c.v.number)) {
            le::putDouble(d, c.v.number);
        } else {
            d.insert(d.end(), {0x02, 0, std::uint8_t(ErrorCode::Num), 0, 0, 0, 0xFF, 0xFF});
        }
        break;
    case CellType::String:
        text = &m_sheet.tables().strings.text(c.v.string);
        if (text->empty())
            d.insert(d.end(), {0x03, 0, 0, 0, 0, 0, 0xFF, 0xFF});
        else
            d.insert(d.end(), {0x00, 0, 0, 0, 0, 0, 0xFF, 0xFF});
        break;
    case CellType::Boolean: d.insert(d.end(), {0x01, 0, std::uint8_t(c.v.boolean ? 1 : 0), 0, 0, 0, 0xFF, 0xFF}); break;
    case CellType::Error: d.insert(d.end(), {0x02, 0, std::uint8_t(c.error), 0, 0, 0, 0xFF, 0xFF}); break;
    default:
        // No result yet: an empty text until the spreadsheet application recalculates.
        d.insert(d.end(), {0x03, 0, 0, 0, 0, 0, 0xFF, 0xFF});
        break;
    }
    // Recalculate on the next calculation: cached results of moved formulas may be stale.
    le::put16(d, 0x0001);
    le::put32(d, 0);
    // Array cells store a 5-byte expression naming the block's top-left cell instead of their own
    // tokens.
    if (isArray) {
        le::put16(d, 5);
        d.push_back(0x01);
        le::put16(d, std::uint16_t(block.firstRow));
        le::put16(d, std::uint16_t(block.firstCol));
    } else {
        le::put16(d, std::uint16_t(compiled->tokens.size()));
        d.insert(d.end(), compiled->tokens.begin(), compiled->tokens.end());
        d.insert(d.end(), compiled->extra.begin(), compiled->extra.end());
    }
    w.record(rec::Formula, d);
    // Only the anchor writes the ARRAY record with the block range and the formula tokens. Members
    // just point to it.
    if (isArray && !anchor) {
        std::vector<std::uint8_t> a;
        le::put16(a, std::uint16_t(block.firstRow));
        le::put16(a, std::uint16_t(block.lastRow));
        a.push_back(std::uint8_t(block.firstCol));
        a.push_back(std::uint8_t(block.lastCol));
        le::put16(a, 0x0001);
        le::put32(a, 0);
        le::put16(a, std::uint16_t(compiled->tokens.size()));
        a.insert(a.end(), compiled->tokens.begin(), compiled->tokens.end());
        a.insert(a.end(), compiled->extra.begin(), compiled->extra.end());
        w.record(rec::Array, a);
    }
    // The STRING record with the cached text must come directly after the FORMULA, or after the
    // ARRAY for an anchor.
    if (text && !text->empty())
        writeStringRecord(w, rec::String, {}, BiffString(*text));
}

void XlsSheetWriter::writeWindow2(BiffRecordWriter& w)
{
    std::uint8_t* d = w.append(rec::Window2, 18);
    std::memset(d, 0, 18);
    // Gridlines, headers, zeros, automatic colour, outline symbols; the active sheet is also
    // the one selected sheet.
    le::set16(d, std::uint16_t(0x00B6 | (m_in.active ? 0x0600 : 0)));
    le::set32(d + 6, 64);
}

void XlsSheetWriter::writeMerges(BiffRecordWriter& w)
{
    std::vector<CellRect> merges;
    // Merges that reach past the grid are dropped rather than cut.
    for (const CellRect& m : m_sheet.merges())
        if (m.lastRow < kRows && m.lastCol < kCols)
            merges.push_back(m);
    // At most 1026 ranges per record keep its data at 2 + 8 * 1026 = 8210 bytes, within BIFF8's
    // record size. Larger lists continue in further records.
    for (std::size_t i = 0; i < merges.size(); i += 1026) {
        const std::size_t count = std::min<std::size_t>(1026, merges.size() - i);
        std::uint8_t* d = w.append(rec::MergedCells, std::uint16_t(2 + 8 * count));
        le::set16(d, std::uint16_t(count));
        for (std::size_t k = 0; k < count; ++k) {
            const CellRect& m = merges[i + k];
            le::set16(d + 2 + 8 * k, std::uint16_t(m.firstRow));
            le::set16(d + 4 + 8 * k, std::uint16_t(m.lastRow));
            le::set16(d + 6 + 8 * k, std::uint16_t(m.firstCol));
            le::set16(d + 8 + 8 * k, std::uint16_t(m.lastCol));
        }
    }
}

void XlsSheetWriter::writeHyperlinks(BiffRecordWriter& w)
{
    for (const Hyperlink& link : m_sheet.hyperlinks()) {
        // Links reaching past the grid are skipped, as are links for which hyperlinkRecord returns
        // no data.
        if (link.rect.lastRow >= kRows || link.rect.lastCol >= kCols)
            continue;
        const std::vector<std::uint8_t> data = hyperlinkRecord(link);
        if (data.empty())
            continue;
        w.record(rec::Hlink, data);
        // A tooltip record is written only directly after its link's HLINK record, and only when
        // there is tooltip data.
        const std::vector<std::uint8_t> tip = hyperlinkTooltipRecord(link);
        if (!tip.empty())
            w.record(rec::HlinkTooltip, tip);
    }
}

} // namespace sheet::io::xls
