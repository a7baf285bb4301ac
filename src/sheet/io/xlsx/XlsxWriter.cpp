#include "sheet/io/xlsx/XlsxWriter.h"

#include "sheet/io/xlsx/XString.h"
#include "sheet/io/xlsx/XlsxFormats.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace sheet::io::xlsx {

namespace {

struct WorkbookDeleter {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// Past this many cells the package may pass 4 GiB and needs zip64 records.
constexpr std::size_t kZip64FromCells = 20'000'000;
constexpr std::size_t kStreamedSheetsMax = 200;

std::string cellWhere(const Worksheet& sheet, RowIndex r, ColIndex c)
{
    return sheet.name() + "!" + cellAddressText(r, c);
}

void check(lxw_error err, const Worksheet& sheet, RowIndex r, ColIndex c)
{
    if (err == LXW_NO_ERROR)
        return;
    const ErrorKind kind = err == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED || err == LXW_ERROR_255_STRING_LENGTH_EXCEEDED
                               ? ErrorKind::LimitExceeded
                               : ErrorKind::InvalidArgument;
    throw SheetError(kind, std::string("the cell cannot be written: ") + lxw_strerror(err), cellWhere(sheet, r, c));
}

// A column width as the file stores it (characters plus padding, in 1/256) to the character
// count libxlsxwriter expects, so that both come out at the same number of pixels.
double libxlsxwriterWidth(double fileWidth)
{
    const double px = std::floor((256 * fileWidth + std::floor(128.0 / 7)) / 256 * 7);
    return px <= 12 ? px / 12 : (px - 5) / 7;
}

ErrorKind nameErrorKind(lxw_error err)
{
    return err == LXW_ERROR_SHEETNAME_ALREADY_USED ? ErrorKind::DuplicateName : ErrorKind::InvalidName;
}

std::size_t cellCount(const Workbook& book)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < book.sheetCount(); ++i) {
        const Worksheet& ws = book.sheet(i);
        for (RowIndex r = 0; r < ws.rowCount(); ++r)
            n += ws.row(r)->cells.size();
    }
    return n;
}

} // namespace

XlsxWriter::XlsxWriter(const Workbook& book, const std::filesystem::path& path)
    : m_book(book), m_path(path)
{
}

void XlsxWriter::write()
{
    lxw_workbook_options options{};
    options.use_zip64 = cellCount(m_book) >= kZip64FromCells ? LXW_TRUE : LXW_FALSE;
    // Rows stream to one temporary file per sheet instead of being held as a tree of cells: a
    // fraction of the memory and faster. Each sheet keeps its file open until the end, so very
    // many sheets go the other way.
    options.constant_memory = m_book.sheetCount() <= kStreamedSheetsMax ? LXW_TRUE : LXW_FALSE;
    std::unique_ptr<lxw_workbook, WorkbookDeleter> wb(workbook_new_opt(m_path.c_str(), &options));
    if (!wb)
        throw SheetError(ErrorKind::Io, "cannot start the workbook file", m_path.string());

    XlsxFormats formats(wb.get(), m_book.tables().styles);
    std::vector<lxw_worksheet*> sheets;
    for (std::size_t i = 0; i < m_book.sheetCount(); ++i) {
        const Worksheet& ws = m_book.sheet(i);
        const lxw_error nameError = workbook_validate_sheet_name(wb.get(), ws.name().c_str());
        if (nameError != LXW_NO_ERROR)
            throw SheetError(nameErrorKind(nameError), std::string("the sheet name cannot be written: ") + lxw_strerror(nameError),
                             ws.name());
        lxw_worksheet* out = workbook_add_worksheet(wb.get(), ws.name().c_str());
        if (!out)  // the name passed, so memory or the sheet's temporary file failed
            throw SheetError(ErrorKind::Io, "the sheet cannot be started", ws.name());
        sheets.push_back(out);
        writeSheet(ws, out, formats);
    }

    if (!sheets.empty()) {
        // The active sheet must be visible, and a workbook must show at least one sheet.
        const auto visible = [&](std::size_t i) { return m_book.sheet(i).visibility == SheetVisibility::Visible; };
        std::size_t active = std::min(m_book.activeSheet, sheets.size() - 1);
        for (std::size_t i = 0; i < sheets.size() && !visible(active); ++i)
            if (visible(i))
                active = i;
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (i != active && m_book.sheet(i).visibility != SheetVisibility::Visible)
                worksheet_hide(sheets[i]);
        worksheet_activate(sheets[active]);
    }

    const lxw_error err = workbook_close(wb.release());
    if (err != LXW_NO_ERROR)
        throw SheetError(ErrorKind::Io, std::string("cannot write the workbook: ") + lxw_strerror(err), m_path.string());
}

void XlsxWriter::writeSheet(const Worksheet& ws, lxw_worksheet* out, XlsxFormats& formats)
{
    const StringPool& strings = ws.tables().strings;
    std::string escaped;
    auto storedText = [&escaped](const std::string& text) {
        return escapeXString(text, escaped) ? escaped.c_str() : text.c_str();
    };
    if (ws.defaultRowHeight > 0 && ws.defaultRowHeight != LXW_DEF_ROW_HEIGHT)
        worksheet_set_default_row(out, ws.defaultRowHeight, LXW_FALSE);
    writeColumns(ws, out, formats);
    // Merged areas first: merging writes the area's cells, and the real cells written after it
    // replace them, so the top-left value survives.
    writeMerges(ws, out);

    lxw_row_col_options hidden{};
    hidden.hidden = LXW_TRUE;
    for (RowIndex r = 0; r < ws.rowCount(); ++r) {
        const RowData& row = *ws.row(r);
        if (row.height >= 0 || row.hidden || (row.hasStyle && row.style != 0)) {
            const double height = row.height >= 0 ? row.height : ws.defaultRowHeight;
            lxw_format* rowFormat = row.hasStyle ? formats.format(row.style) : nullptr;
            worksheet_set_row_opt(out, r, height, rowFormat, row.hidden ? &hidden : nullptr);
        }
        for (const Cell& cell : row.cells) {
            lxw_format* f = formats.format(cell.style);
            const ColIndex c = cell.col;
            lxw_error err = LXW_NO_ERROR;
            switch (cell.type) {
            case CellType::Blank:
                if (f)
                    err = worksheet_write_blank(out, r, c, f);
                break;
            case CellType::Number:
                if (std::isfinite(cell.v.number))
                    err = worksheet_write_number(out, r, c, cell.v.number, f);
                else
                    err = worksheet_write_formula_str(out, r, c, "#NUM!", f, "#NUM!");
                break;
            case CellType::String:
                err = worksheet_write_string(out, r, c, storedText(strings.text(cell.v.string)), f);
                break;
            case CellType::Boolean:
                err = worksheet_write_boolean(out, r, c, cell.v.boolean, f);
                break;
            case CellType::Error:
                // There is no error constant to write; the formula made of the error literal shows
                // and behaves the same, and reads back as the error.
                if (cell.error == ErrorCode::GettingData)
                    err = worksheet_write_string(out, r, c, errorText(cell.error), f);
                else
                    err = worksheet_write_formula_str(out, r, c, errorText(cell.error), f, errorText(cell.error));
                break;
            case CellType::Formula: {
                const char* text = ws.formulaOf(cell).c_str();
                const bool array = cell.flags & Cell::kArrayFormula;
                if (array) {
                    const double value = cell.cachedType == CellType::Number ? cell.v.number : 0.0;
                    err = worksheet_write_array_formula_num(out, r, c, r, c, text, f, value);
                    break;
                }
                // libxlsxwriter stores a formula's cached result as a number or a text; booleans
                // and errors go in as the text they show.
                switch (cell.cachedType) {
                case CellType::Number:
                    err = worksheet_write_formula_num(out, r, c, text, f, std::isfinite(cell.v.number) ? cell.v.number : 0);
                    break;
                case CellType::String:
                    err = worksheet_write_formula_str(out, r, c, text, f, storedText(strings.text(cell.v.string)));
                    break;
                case CellType::Boolean:
                    err = worksheet_write_formula_str(out, r, c, text, f, cell.v.boolean ? "TRUE" : "FALSE");
                    break;
                case CellType::Error:
                    err = worksheet_write_formula_str(out, r, c, text, f, errorText(cell.error));
                    break;
                default:
                    err = worksheet_write_formula_str(out, r, c, text, f, "");
                    break;
                }
                break;
            }
            }
            check(err, ws, r, c);
        }
    }
}

void XlsxWriter::writeColumns(const Worksheet& ws, lxw_worksheet* out, XlsxFormats& formats)
{
    // Runs of neighbouring columns that look alike go out as one definition.
    const auto& columns = ws.columns();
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
        lxw_format* f = info.hasStyle ? formats.format(info.style) : nullptr;
        if (info.width < 0 && !info.hidden && !f)
            continue;
        const double width = info.width >= 0 ? libxlsxwriterWidth(info.width) : LXW_DEF_COL_WIDTH;
        lxw_row_col_options hidden{};
        hidden.hidden = LXW_TRUE;
        worksheet_set_column_opt(out, first, last, width, f, info.hidden ? &hidden : nullptr);
    }
}

void XlsxWriter::writeMerges(const Worksheet& ws, lxw_worksheet* out)
{
    // A spreadsheet refuses overlapping merged areas: of two that overlap, the one starting
    // higher is kept. Sorted by top row, an area only needs checking against kept areas that
    // reach down to it.
    std::vector<CellRect> merges = ws.merges();
    std::stable_sort(merges.begin(), merges.end(), [](const CellRect& a, const CellRect& b) { return a.firstRow < b.firstRow; });
    std::vector<CellRect> open;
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
        worksheet_merge_range(out, m.firstRow, m.firstCol, m.lastRow, m.lastCol, "", nullptr);
        open.push_back(m);
    }
}

} // namespace sheet::io::xlsx
