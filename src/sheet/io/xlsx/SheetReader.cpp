/*
 * Turns one worksheet part into a Worksheet as an event handler: the XML parser calls
 * startElement, characters and endElement, and the depth plus the m_parent, m_inSheetData and
 * m_inCell flags decide what each element means. Within sheetData, startRow and startCell set the
 * current position, characters collects text into whichever buffer m_capture names, and endCell
 * builds a Cell from the value, type and formula. Each Cell waits in m_rowCells until flushRow
 * stores the whole row at once. Shared formula groups live in m_shared from their anchor cell on.
 * Outside sheetData, conditional formats and validations go to their own readers. finish must run
 * after the last event so the final row is stored.
 */
#include "sheet/io/xlsx/SheetReader.h"

#include "sheet/io/xlsx/IsoDate.h"
#include "sheet/io/xlsx/WorkbookReader.h"
#include "sheet/io/xlsx/XString.h"
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sheet::io::xlsx {

namespace {

constexpr std::int64_t kMaxRows = kXlsxGrid.rows;
constexpr std::int64_t kMaxCols = kXlsxGrid.cols;
// Column definitions never overlap in files spreadsheet programs write; this bounds the work a
// file of overlapping ones can cause.
constexpr std::uint64_t kMaxColumnSlots = 4 * kXlsxGrid.cols;

// "AB12" (no "$") into 0-based parts; row or column may be left out ("AB", "12") when the
// caller allows. Returns false on anything else, including numbers too large for the grid.
bool parseRef(const char* s, std::int64_t& row, std::int64_t& col)
{
    // Columns are bijective base 26 ("A"=1, "Z"=26, "AA"=27) and rows plain decimal. At most 3
    // letters and 7 figures keep both small; checking against the grid is left to the caller.
    std::int64_t c = 0;
    int letters = 0;
    for (;; ++s) {
        // ORing 0x20 folds upper case into lower. Any other character, the terminating 0 included,
        // wraps to a large unsigned value and ends the letters.
        const unsigned letter = unsigned((*s | 0x20) - 'a');  // either case
        if (letter >= 26)
            break;
        if (++letters > 3)
            return false;
        // Worked: "AB" gives 1, then 1*26 + 1 + 1 = 28, which is column 27 once 0-based.
        c = c * 26 + letter + 1;
    }
    std::int64_t r = 0;
    int figures = 0;
    for (; *s; ++s) {
        const unsigned digit = unsigned(*s - '0');
        // Any character after the figures, a letter or "$" included, fails the whole reference.
        if (digit > 9 || ++figures > 7)
            return false;
        r = r * 10 + digit;
    }
    // An omitted part comes out as -1: no letters leave c = 0, and no figures leave r = 0. Row "0"
    // also gives -1. Callers reject negatives where they need both parts.
    col = c - 1;
    row = r - 1;
    return letters > 0 || figures > 0;
}

// Plain decimals of up to 15 digits ("42", "-3.25"), most of what sheets hold, are exact as an
// integer over a power of ten, and one division rounds them correctly. Others go to from_chars.
bool parseCellNumber(std::string_view text, double& out)
{
    // Powers of ten up to 1e15 are exact doubles, as is any mantissa of at most 15 digits (below
    // 2^53). So the single quotient is the correctly rounded value.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    p += negative;
    std::uint64_t mantissa = 0;
    // fraction stays -1 until a point is seen, then counts the digits after it. A second point
    // ends the scan and sends the text to the fallback.
    int digits = 0, fraction = -1;
    for (; p < end; ++p) {
        const unsigned digit = unsigned(*p - '0');
        if (digit <= 9) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (p == end && digits > 0 && digits <= 15) {
        // Worked: "-3.25" gives mantissa 325 and fraction 2, so 325 / 100 = 3.25, then negated;
        // "7." divides by 1e0. fraction never exceeds digits, so the index stays within the table.
        const double value = double(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
        out = negative ? -value : value;
        return true;
    }
    // Exponents, longer mantissas and everything else come here. Empty text or a lone "-" fails,
    // as does any text that from_chars does not consume to its end.
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

template <class T>
bool parseNumber(std::string_view text, T& out)
{
    // Succeeds only when the whole text is a number that fits T. Empty text, trailing characters
    // or an out-of-range value all fail.
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

template <class T>
bool parseAttr(const char* text, T& out)
{
    // A missing attribute (null text) is a failure, just like an unreadable one.
    return text && parseNumber(std::string_view(text), out);
}

// An error literal as the whole of a formula: written for error values, read back as one.
bool errorLiteral(const std::string& formula, ErrorCode& out)
{
    // Only text starting with '#' is tried, so ordinary formulas skip the error-name lookup.
    return !formula.empty() && formula.front() == '#' && parseErrorText(formula.c_str(), out);
}

} // namespace

// With partBytes at its default of 0, readDimension reserves one row at most.
SheetReader::SheetReader(Worksheet& sheet, const SheetContext& context, std::uint64_t partBytes)
    : m_sheet(sheet), m_ctx(context), m_tables(sheet.tables()), m_partBytes(partBytes),
      m_conditionalFormats(sheet.conditionalFormats(), context.styles.dxfs, context.styles.colours),
      m_validations(sheet.dataValidations())
{
    m_rowCells.reserve(64);
}

void SheetReader::damaged(const std::string& what) const
{
    // The cell address is added only while the position lies in the grid. Callers set m_col to -1
    // first when the position itself is the fault, so the message then names the sheet alone.
    std::string where = m_sheet.name();
    if (m_row >= 0 && m_col >= 0 && m_row < kMaxRows && m_col < kMaxCols)
        where += "!" + cellAddressText(RowIndex(m_row), ColIndex(m_col));
    throw SheetError(ErrorKind::Damaged, what, where);
}

void SheetReader::startElement(std::string_view name, const char** attrs)
{
    if (m_inCell) {
        // Only the cell's own children count: an extension list may hold elements of the same names.
        ++m_cellDepth;
        // Depth 1 means a direct child of <c>. A repeated <v> clears the text gathered so far.
        if (m_cellDepth == 1) {
            if (name == "v") {
                m_capture = Capture::Value;
                m_value.clear();
                m_hasValue = true;
            } else if (name == "f") {
                startFormula(attrs);
            } else if (name == "is") {
                m_inInline = true;
                m_hasInline = true;
                m_inline.clear();
            }
        } else if (m_inInline) {
            // Inline text may sit in <t> directly or inside rich runs at any deeper level, and all
            // of it is gathered. Text under phonetic <rPh> runs is excluded; m_phonetic counts how
            // many of those are open.
            if (name == "t" && m_phonetic == 0)
                m_capture = Capture::Inline;
            else if (name == "rPh")
                ++m_phonetic;
        }
        return;
    }
    // Sheet-level elements count only where the sheet's own vocabulary puts them: drawings,
    // controls and extensions nest elements of the same local names (<xdr:col>) deeper down.
    const int level = depth();
    if (m_inSheetData) {
        if (name == "c" && level == 4)
            startCell(attrs);
        else if (name == "row" && level == 3)
            startRow(attrs);
        return;
    }
    // Outside sheetData, the conditional-format and validation readers see each element first. If
    // either claims it, handling ends here.
    if (m_conditionalFormats.startElement(level, name, attrs) || m_validations.startElement(level, name, attrs))
        return;
    if (level == 2) {
        // m_parent is reset at every level-2 element, so a level-3 <col>, <mergeCell> or
        // <hyperlink> is read only under its own list.
        m_parent = name == "cols"         ? Parent::Cols
                 : name == "mergeCells" ? Parent::MergeCells
                 : name == "hyperlinks" ? Parent::Hyperlinks
                                        : Parent::Other;
        if (name == "sheetData")
            m_inSheetData = true;
        else if (name == "sheetFormatPr")
            readSheetFormat(attrs);
        else if (name == "dimension")
            readDimension(attrs);
    } else if (level == 3) {
        if (name == "col" && m_parent == Parent::Cols)
            readColumns(attrs);
        else if (name == "mergeCell" && m_parent == Parent::MergeCells)
            readMerge(attrs);
        else if (name == "hyperlink" && m_parent == Parent::Hyperlinks)
            readHyperlink(attrs);
    }
}

void SheetReader::endElement(std::string_view name)
{
    if (m_inCell) {
        // Depth 0 means this end tag closes the <c> itself, so the cell is complete.
        if (m_cellDepth == 0) {
            endCell();
            m_inCell = false;
            return;
        }
        --m_cellDepth;
        // Capture stops at any end tag, so text after a closing <t> or <v> is not gathered.
        m_capture = Capture::None;
        if (name == "is" && m_cellDepth == 0)
            m_inInline = false;
        else if (name == "rPh" && m_inInline)
            --m_phonetic;
        return;
    }
    // A row's end stores its buffered cells. The end of sheetData switches back to sheet-level
    // handling.
    if (name == "row" && m_inSheetData && depth() == 3)
        flushRow();
    else if (name == "sheetData" && depth() == 2)
        m_inSheetData = false;
    else if (!m_inSheetData && !m_conditionalFormats.endElement(depth(), name))
        m_validations.endElement(depth(), name);
}

void SheetReader::characters(std::string_view text)
{
    // The parser may deliver one text in several pieces, so each capture appends.
    switch (m_capture) {
    case Capture::None:
        if (m_conditionalFormats.capturing())
            m_conditionalFormats.characters(text);
        else if (m_validations.capturing())
            m_validations.characters(text);
        return;
    case Capture::Value: m_value.append(text); return;
    case Capture::Formula: m_formula.append(text); return;
    case Capture::Inline: m_inline.append(text); return;
    }
}

void SheetReader::startRow(const char** attrs)
{
    // Without an r attribute, a row follows the one before; the first row is then 0.
    std::int64_t next = m_row + 1;
    const char* heightText = nullptr;
    const char* styleText = nullptr;
    bool hidden = false, customFormat = false;
    for (; *attrs; attrs += 2) {
        const std::string_view key = localName(attrs[0]);
        if (key == "r") {
            std::int64_t r = 0;
            if (parseNumber(std::string_view(attrs[1]), r) && r == 0)
                continue;  // some writers number from 0 by mistake: the row follows the one before
            if (!parseNumber(std::string_view(attrs[1]), r) || r < 1 || r > kMaxRows) {
                // Setting m_col to -1 keeps a cell address out of the message, which then names
                // the sheet alone.
                m_col = -1;
                m_row = kMaxRows;
                damaged(std::string("row number \"") + attrs[1] + "\" lies outside the grid");
            }
            next = r - 1;
        } else if (key == "ht") {
            heightText = attrs[1];
        } else if (key == "hidden") {
            hidden = xmlTrue(attrs[1]);
        } else if (key == "s") {
            styleText = attrs[1];
        } else if (key == "customFormat") {
            customFormat = xmlTrue(attrs[1]);
        }
    }
    // Rows without r can count up past the last grid row; this check catches them.
    if (next >= kMaxRows)
        damaged("a row lies outside the grid");
    m_row = next;
    // Resetting the column makes the row's first cell without r land in column A.
    m_col = -1;

    double height = -1;
    // -1 marks an absent or unreadable height, which leaves the row at the sheet default.
    if (heightText && (!parseNumber(std::string_view(heightText), height) || !std::isfinite(height)))
        height = -1;
    // A row at the sheet's default height says nothing: stored, a file listing every row of the
    // grid that way would cost a million rows for nothing.
    if (height == m_sheet.defaultRowHeight)
        height = -1;
    std::uint32_t xf = 0;
    // A row style counts only when customFormat is set. An unparseable s leaves the row unstyled.
    const bool styled = customFormat && parseAttr(styleText, xf);
    // A row entry is created only when it has something to keep. Its height is capped at 409.5.
    if (height >= 0 || hidden || styled) {
        RowData& row = m_sheet.rowForWrite(RowIndex(m_row));
        if (height >= 0)
            row.height = std::min(height, 409.5);
        row.hidden = hidden;
        if (styled) {
            row.style = m_ctx.styles.style(xf);
            row.hasStyle = true;
        }
    }
}

void SheetReader::startCell(const char** attrs)
{
    m_inCell = true;
    // All per-cell state is reset here because the same members serve every <c>.
    m_xf = 0;
    m_type = ValueType::Number;
    m_formulaKind = FormulaKind::None;
    m_hasValue = false;
    m_hasInline = false;
    m_inInline = false;
    m_phonetic = 0;
    m_cellDepth = 0;
    // Without r, a cell takes the next column of the current row, or row 0 if no row has started.
    std::int64_t row = m_row < 0 ? 0 : m_row;
    std::int64_t col = m_col + 1;
    for (; *attrs; attrs += 2) {
        const char* key = attrs[0];
        const char* value = attrs[1];
        if (key[0] == 0 || key[1] != 0)
            continue;  // only one-letter attributes matter here
        switch (key[0]) {
        case 'r': {
            std::int64_t r = 0, c = 0;
            // A reference missing its letters or its figures parses to a negative part. It is
            // refused just like an unreadable one.
            if (!parseRef(value, r, c) || r < 0 || c < 0) {
                m_col = -1;
                damaged(std::string("cell reference \"") + value + "\" is not valid");
            }
            row = r;
            col = c;
            break;
        }
        case 's':
            if (!parseAttr(value, m_xf))
                m_xf = 0;
            break;
        case 't':
            // Only the first letter is examined. "s" alone is a shared string; "str", or any
            // longer text starting with s, is a formula string. "inlineStr", "b", "e" and "d" map
            // by their first letter, and anything else, an empty value included, reads as a
            // number.
            switch (value[0]) {
            case 's': m_type = value[1] == 0 ? ValueType::SharedString : ValueType::String; break;  // "s", "str"
            case 'i': m_type = ValueType::InlineString; break;
            case 'b': m_type = ValueType::Boolean; break;
            case 'e': m_type = ValueType::Error; break;
            case 'd': m_type = ValueType::Date; break;
            default: m_type = ValueType::Number; break;
            }
            break;
        default:
            break;
        }
    }
    // m_col = -1 leaves the out-of-grid cell's address out of the error message.
    if (row >= kMaxRows || col >= kMaxCols) {
        m_row = std::min(row, kMaxRows);
        m_col = -1;
        damaged("a cell lies outside the grid (beyond row 1048576 or column XFD)");
    }
    // A reference overrides the row taken from <row>, so later cells and rows without references
    // continue from here.
    m_row = row;
    m_col = col;
}

void SheetReader::startFormula(const char** attrs)
{
    // Every <f> restarts the formula state. With no t, or t="normal", it stays a plain formula.
    m_formulaKind = FormulaKind::Normal;
    m_formulaIsMaster = false;
    m_formula.clear();
    m_capture = Capture::Formula;
    const char* type = attr(attrs, "t");
    if (!type || std::strcmp(type, "normal") == 0)
        return;
    if (std::strcmp(type, "shared") == 0) {
        m_formulaKind = FormulaKind::Shared;
        // Only the group's anchor carries ref. A shared formula whose si cannot be read is
        // dropped, and the cell keeps its cached value.
        m_formulaIsMaster = attr(attrs, "ref") != nullptr;
        if (!parseAttr(attr(attrs, "si"), m_sharedIndex))
            m_formulaKind = FormulaKind::Ignored;
    } else if (std::strcmp(type, "array") == 0) {
        m_formulaKind = FormulaKind::Array;
        const char* ref = attr(attrs, "ref");
        // addArrayBlock checks this ref when the cell ends.
        m_arrayRef = ref ? ref : "";
    } else {
        m_formulaKind = FormulaKind::Ignored;  // data tables: their results stay as values
    }
}

bool SheetReader::valueCell(Cell& cell)
{
    // Returns false when the cell holds no value of its type. On true, cell.type and the matching
    // value field are set.
    switch (m_type) {
    case ValueType::Number:
        if (!m_hasValue || m_value.empty())
            return false;
        if (!parseCellNumber(m_value, cell.v.number) || !std::isfinite(cell.v.number))
            damaged("the number \"" + m_value + "\" cannot be read");
        cell.type = CellType::Number;
        return true;
    case ValueType::SharedString: {
        if (!m_hasValue || m_value.empty())
            return false;  // <v/>: a cell without a value, as the spreadsheet application reads it
        std::uint32_t index = 0;
        // A bad index is reported as a missing shared strings part when the workbook names one
        // that is absent. Otherwise it is reported as a bad index.
        if (!parseNumber(std::string_view(m_value), index) || index >= m_ctx.sharedStrings.size()) {
            if (!m_ctx.missingSharedStrings.empty())
                throw SheetError(ErrorKind::Damaged, "the shared strings part is missing", m_ctx.missingSharedStrings);
        }
        if (!parseNumber(std::string_view(m_value), index) || index >= m_ctx.sharedStrings.size())
            damaged("the shared string \"" + m_value + "\" does not exist");
        cell.type = CellType::String;
        cell.v.string = m_ctx.sharedStrings[index];
        return true;
    }
    case ValueType::String:
        if (!m_hasValue)
            return false;
        // A t="str" cell with an empty <v/> still has a value: an empty string.
        decodeXString(m_value);
        cell.type = CellType::String;
        cell.v.string = m_tables.strings.intern(m_value);
        return true;
    case ValueType::InlineString:
        if (!m_hasInline) {
            if (!m_hasValue)
                return false;
            m_inline = m_value;  // some writers put inline text in <v>
        }
        decodeXString(m_inline);
        cell.type = CellType::String;
        cell.v.string = m_tables.strings.intern(m_inline);
        return true;
    case ValueType::Boolean:
        if (!m_hasValue)
            return false;
        cell.type = CellType::Boolean;
        // Any spelling other than these three reads as false.
        cell.v.boolean = m_value == "1" || m_value == "true" || m_value == "TRUE";
        return true;
    case ValueType::Error:
        if (!m_hasValue)
            return false;
        cell.type = CellType::Error;
        // Unknown error text falls back to ErrorCode::Value instead of failing the load.
        if (!parseErrorText(m_value.c_str(), cell.error))
            cell.error = ErrorCode::Value;
        return true;
    case ValueType::Date: {
        if (!m_hasValue || m_value.empty())
            return false;
        // isoDateToSerial yields no value for text it cannot read, and that damages the sheet.
        const auto serial = isoDateToSerial(m_value);
        if (!serial)
            damaged("the date \"" + m_value + "\" cannot be read");
        cell.type = CellType::Number;
        cell.v.number = *serial;
        return true;
    }
    }
    return false;
}

void SheetReader::endCell()
{
    m_capture = Capture::None;
    Cell cell;
    cell.col = ColIndex(m_col);
    cell.style = m_ctx.styles.style(m_xf);
    const bool hasValue = valueCell(cell);
    // In a 1904 workbook, numbers under a date format move to the 1900 system by the 1462 days
    // between the two epochs, so 1904 serial 0 becomes 1462. t="d" cells are excluded and keep
    // what isoDateToSerial gave them.
    if (hasValue && m_ctx.date1904 && cell.type == CellType::Number && m_type != ValueType::Date
        && m_ctx.styles.isDate(m_xf))
        cell.v.number += 1462;

    std::string* text = nullptr;
    const SharedFormula* member = nullptr;
    // text points at a formula the cell owns, and member points at the shared group it joins. At
    // most one of the two is set.
    switch (m_formulaKind) {
    case FormulaKind::None:
    case FormulaKind::Ignored:
        break;
    case FormulaKind::Normal:
    case FormulaKind::Array:
        if (!m_formula.empty())
            text = &m_formula;
        break;
    case FormulaKind::Shared:
        if (m_formulaIsMaster && !m_formula.empty()) {
            // The group keeps the one text; its other cells refer to it (no copy per cell).
            ErrorCode literal;
            // A group whose formula is an error literal gets no stored formula; its cells become
            // that error instead. A repeated si replaces the earlier group for the cells that
            // follow.
            const bool isError = errorLiteral(m_formula, literal);
            m_shared[m_sharedIndex] = SharedFormula{
                isError ? 0 : m_sheet.addSharedFormula(m_formula, RowIndex(m_row), ColIndex(m_col)), isError, literal};
            // The anchor is a member too, so writers can tell the group's cells.
            member = &m_shared[m_sharedIndex];
        } else if (!m_formula.empty()) {
            // A non-anchor cell that still carries text keeps that text as its own formula.
            text = &m_formula;
        } else if (auto it = m_shared.find(m_sharedIndex); it != m_shared.end()) {
            member = &it->second;
        }
        break;
    }

    if (member) {
        if (member->isError) {
            cell.type = CellType::Error;
            cell.error = member->error;
        } else {
            // Blank records that the file gave no cached result for this formula cell.
            cell.cachedType = hasValue ? cell.type : CellType::Blank;
            m_sheet.shareFormula(cell, RowIndex(m_row), member->group);
        }
    } else if (text) {
        ErrorCode literal;
        // An error literal that forms the whole formula becomes a plain error cell. Array formulas
        // are the exception and stay formulas.
        if (m_formulaKind != FormulaKind::Array && errorLiteral(*text, literal)) {
            cell.type = CellType::Error;
            cell.error = literal;
        } else {
            cell.cachedType = hasValue ? cell.type : CellType::Blank;
            cell.type = CellType::Formula;
            cell.formula = m_sheet.addFormula(*text);
            if (m_formulaKind == FormulaKind::Array) {
                cell.flags |= Cell::kArrayFormula;
                addArrayBlock();
            }
        }
    } else if (!hasValue && m_xf == 0) {
        return;  // nothing to keep: no value and the workbook's default format
    }

    // A cell reference can move to another row inside one <row>. The buffered row is stored before
    // cells of a new row begin.
    if (m_bufferRow != m_row) {
        flushRow();
        m_bufferRow = m_row;
    }
    // Any column not above the previous one marks the buffer for sorting and deduplication in
    // flushRow.
    if (!m_rowCells.empty() && m_rowCells.back().col >= cell.col)
        m_rowSorted = false;
    m_rowCells.push_back(cell);
}

void SheetReader::flushRow()
{
    if (m_rowCells.empty())
        return;
    if (!m_rowSorted) {
        // Out of order or repeated columns: the last cell written for a column wins.
        std::stable_sort(m_rowCells.begin(), m_rowCells.end(), [](const Cell& a, const Cell& b) { return a.col < b.col; });
        // The stable sort keeps document order among equal columns, so keeping the last of each
        // run keeps the last one written. Columns [3, 1, 3'] sort to [1, 3, 3'], leaving 1 and 3'.
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_rowCells.size(); ++i) {
            if (i + 1 < m_rowCells.size() && m_rowCells[i + 1].col == m_rowCells[i].col)
                continue;
            m_rowCells[out++] = m_rowCells[i];
        }
        m_rowCells.resize(out);
    }
    RowData& row = m_sheet.rowForWrite(RowIndex(m_bufferRow));
    // A row filled for the first time takes the cells in one assignment. A row that already has
    // cells, because its row number came again, merges them one by one through setCell.
    if (row.cells.empty()) {
        row.cells.assign(m_rowCells.begin(), m_rowCells.end());
    } else {
        for (const Cell& c : m_rowCells)
            m_sheet.setCell(RowIndex(m_bufferRow), c);
    }
    m_rowCells.clear();
    m_rowSorted = true;
    m_bufferRow = -1;
}

void SheetReader::finish()
{
    flushRow();
    m_sheet.checkArrays();
}


void SheetReader::readColumns(const char** attrs)
{
    std::uint32_t first = 0, last = 0;
    // min and max are 1-based and inclusive. A missing, reversed or out-of-grid span fails the
    // whole sheet.
    if (!parseAttr(attr(attrs, "min"), first) || !parseAttr(attr(attrs, "max"), last) || first < 1 || last < first
        || last > kMaxCols)
        throw SheetError(ErrorKind::Damaged, "a column definition lies outside the grid", m_sheet.name());
    double width = -1;
    const char* widthText = attr(attrs, "width");
    // -1 stands for no width. Valid widths are capped at 255, while -1 passes through the cap
    // unchanged.
    if (widthText && (!parseAttr(widthText, width) || !std::isfinite(width) || width < 0))
        width = -1;
    width = std::min(width, 255.0);
    const bool hidden = xmlTrue(attr(attrs, "hidden"));
    std::uint32_t xf = 0;
    // Style 0 is the workbook default, so it does not count as a style.
    const bool styled = parseAttr(attr(attrs, "style"), xf) && xf != 0;
    if (width < 0 && !hidden && !styled)
        return;
    // Spans are summed even where they overlap. A file repeating one full-width definition
    // therefore fails on the fifth.
    m_columnSlots += last - first + 1;
    if (m_columnSlots > kMaxColumnSlots)
        throw SheetError(ErrorKind::Damaged, "the column definitions overlap", m_sheet.name());
    auto& columns = m_sheet.columns();
    // Converts to 0-based, so min=1, max=3 fills columns 0 to 2. Each column takes this width and
    // hidden flag, -1 included, but keeps an earlier style unless a new one is given.
    for (std::uint32_t c = first - 1; c < last; ++c) {
        ColumnInfo& info = columns[c];
        info.width = width;
        info.hidden = hidden;
        if (styled) {
            info.style = m_ctx.styles.style(xf);
            info.hasStyle = true;
        }
    }
}

namespace {
// "B2:C4" or "B2" inside the grid, corners in either order.
bool parseRangeRef(const std::string& text, CellRect& out)
{
    // Only the first colon splits. A third part leaves ':' in the second corner, which parseRef
    // refuses.
    const auto colon = text.find(':');
    const std::string first = text.substr(0, colon);
    const std::string last = colon == std::string::npos ? first : text.substr(colon + 1);
    std::int64_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Both corners need letters and figures; an omitted part parses as negative and fails here.
    if (!parseRef(first.c_str(), r1, c1) || !parseRef(last.c_str(), r2, c2) || r1 < 0 || c1 < 0 || r2 < 0 || c2 < 0
        || r1 >= kMaxRows || r2 >= kMaxRows || c1 >= kMaxCols || c2 >= kMaxCols)
        return false;
    // Corners are normalised: "C4:B2" gives rows 1 to 3 and columns 1 to 2.
    out = {RowIndex(std::min(r1, r2)), ColIndex(std::min(c1, c2)), RowIndex(std::max(r1, r2)), ColIndex(std::max(c1, c2))};
    return true;
}
} // namespace

void SheetReader::addArrayBlock()
{
    // The block is anchored at its top-left cell; a ref elsewhere is not this formula's.
    CellRect block;
    // Worked: an anchor at B2 with ref "B2:C3" registers that block. A ref of "A1:C3" at B2, or a
    // missing ref, registers nothing.
    if (parseRangeRef(m_arrayRef, block) && block.firstRow == RowIndex(m_row) && block.firstCol == ColIndex(m_col))
        m_sheet.addArray(block);
}

void SheetReader::readMerge(const char** attrs)
{
    const char* ref = attr(attrs, "ref");
    // A merge without ref becomes empty text and fails as an invalid range.
    const std::string text = ref ? ref : "";
    CellRect rect;
    if (!parseRangeRef(text, rect))
        throw SheetError(ErrorKind::Damaged, "the merged range \"" + text + "\" is not valid", m_sheet.name());
    if (rect.firstRow == rect.lastRow && rect.firstCol == rect.lastCol)
        return;  // a single cell: nothing is merged
    m_sheet.merges().push_back(rect);
}

void SheetReader::readHyperlink(const char** attrs)
{
    // A link that names no valid range or no destination is dropped on its own.
    PendingLink pending;
    std::string ref;
    for (; *attrs; attrs += 2) {
        // localName drops any prefix, so r:id is read as id.
        const std::string_view key = localName(attrs[0]);
        if (key == "ref")
            ref = attrs[1];
        else if (key == "id")
            pending.relId = attrs[1];
        else if (key == "location")
            pending.link.location = attrs[1];
        else if (key == "display")
            pending.link.display = attrs[1];
        else if (key == "tooltip")
            pending.link.tooltip = attrs[1];
    }
    if (!parseRangeRef(ref, pending.link.rect) || (pending.relId.empty() && pending.link.location.empty()))
        return;
    m_links.push_back(std::move(pending));
}

void SheetReader::readDimension(const char** attrs)
{
    // The row table is sized once from the sheet's declared extent instead of growing row by row.
    // A row takes a dozen bytes of XML at least, so the part's size caps what a false claim costs.
    const char* ref = attr(attrs, "ref");
    if (!ref)
        return;
    // Only the corner after the colon matters, since it holds the last row. A single-cell ref is
    // used whole.
    const char* last = std::strchr(ref, ':');
    std::int64_t row = 0, col = 0;
    if (!parseRef(last ? last + 1 : ref, row, col) || row < 0)
        return;
    // Worked: ref "A1:D100000" in a 600000-byte part reserves min(100000, 50001) = 50001 rows. The
    // next line also holds the count to the grid.
    const std::uint64_t rows = std::min<std::uint64_t>(std::uint64_t(row) + 1, m_partBytes / 12 + 1);
    m_sheet.reserveRows(RowIndex(std::min<std::uint64_t>(rows, kMaxRows)));
}

void SheetReader::readSheetFormat(const char** attrs)
{
    double height = 0;
    // Heights are accepted only within (0, 409.5]; anything else leaves the sheet default.
    if (parseAttr(attr(attrs, "defaultRowHeight"), height) && std::isfinite(height) && height > 0 && height <= 409.5)
        m_sheet.defaultRowHeight = height;
    double width = 0;
    if (parseAttr(attr(attrs, "defaultColWidth"), width) && std::isfinite(width) && width > 0 && width <= 255) {
        // The file counts the cell padding in; the sheet keeps characters as the user sees them.
        const double px = std::floor((256 * width + std::floor(128.0 / 7)) / 256 * 7);
        // Worked: width 8.43 gives 256 * 8.43 + 18 = 2176.08, and / 256 * 7 gives 59.50, floored
        // to 59 px. Then (59 - 5) / 7 = 7.71. At 12 px or less, the width divides by 12 instead.
        m_sheet.defaultColWidth = px <= 12 ? px / 12 : (px - 5) / 7;
    }
}

} // namespace sheet::io::xlsx
