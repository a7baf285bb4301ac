/*
 * Test helpers for the .xls tests: fillSample builds one workbook that touches each thing the
 * writer carries, and dump turns any workbook into line-per-item text so two workbooks compare
 * with difference. Colours in the dump are reduced to the RGB they show or to auto, and each style
 * becomes one text, so a file that names the same look another way still matches. TempDir gives
 * each test its own random directory, removed on destruction. runPython and pythonHas run
 * /usr/bin/python3 for the oracle scripts, and readFile and writeFile move raw bytes.
 */
#include "XlsTestSupport.h"

#include "sheet/io/xls/XlsPalette.h"
#include "sheet/model/Address.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

using namespace sheet;

namespace xlstest {

namespace {

// Seventeen significant digits, so two doubles print the same text only when they are equal.
std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Colours compare by what they show, whichever way the file names them.
std::string color(const Color& c)
{
    if (c.kind == Color::Kind::Auto)
        return "auto";
    std::uint32_t rgb = 0;
    if (c.kind == Color::Kind::Indexed) {
        // Indexes from 64 up are never looked up in the palette and print as auto, the same as an
        // Auto colour.
        if (c.indexed >= 64)
            return "auto";
        rgb = io::xls::XlsPalette().rgbAt(c.indexed);
    } else {
        rgb = io::xls::XlsPalette::resolveRgb(c);
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", rgb);
    return buf;
}

// An edge with style 0 prints a dash whatever its colour, so a colour on an undrawn edge never
// makes a difference.
std::string line(const BorderLine& l) { return l.style ? std::to_string(l.style) + "/" + color(l.color) : "-"; }

// The number format and font are always printed; fill, border, alignment and protection only when
// they differ from their defaults. Protection prints the two flags as digits, so s2 (unlocked, not
// hidden) gives prot=00 and s3 (locked, hidden) gives prot=11. Font sizes use stream formatting,
// so 9.5 prints as 9.5.
std::string styleText(const StyleTable& t, std::uint32_t id)
{
    const Style& s = t.style(id);
    std::ostringstream o;
    o << "fmt=" << t.numFmt(s.numFmt);
    const Font& f = t.font(s.font);
    o << " font=" << f.name << "/" << f.size << (f.bold ? "/b" : "") << (f.italic ? "/i" : "")
      << (f.strike ? "/s" : "") << "/u" << int(f.underline) << "/v" << int(f.vertAlign) << "/" << color(f.color);
    const Fill& fill = t.fill(s.fill);
    if (fill.pattern)
        o << " fill=" << int(fill.pattern) << "/" << color(fill.fg) << "/" << color(fill.bg);
    const Border& b = t.border(s.border);
    if (!(b == Border{}))
        o << " border=" << line(b.left) << "," << line(b.right) << "," << line(b.top) << "," << line(b.bottom) << ","
          << line(b.diagonal) << (b.diagonalUp ? "u" : "") << (b.diagonalDown ? "d" : "");
    const Alignment& a = s.alignment;
    if (!(a == Alignment{}))
        o << " align=" << int(a.horizontal) << "/" << int(a.vertical) << (a.wrap ? "/wrap" : "") << (a.shrink ? "/shrink" : "")
          << "/in" << int(a.indent) << "/rot" << int(a.rotation);
    if (!s.locked || s.hidden)
        o << " prot=" << s.locked << s.hidden;
    return o.str();
}

// The type is passed apart from the cell so dump can print a formula's cached type; a cached type
// of Formula has no value and prints a question mark.
std::string value(const Worksheet& ws, const Cell& c, CellType type)
{
    switch (type) {
    case CellType::Number: return "n " + num(c.v.number);
    case CellType::String: return "s \"" + ws.tables().strings.text(c.v.string) + "\"";
    case CellType::Boolean: return std::string("b ") + (c.v.boolean ? "TRUE" : "FALSE");
    case CellType::Error: return std::string("e ") + errorText(c.error);
    case CellType::Blank: return "blank";
    case CellType::Formula: return "?";
    }
    return "?";
}

} // namespace

namespace {

// A cell with only its type set, to carry a formula's cached result; callers fill in the value.
Cell cached(CellType type)
{
    Cell c;
    c.type = type;
    return c;
}

Cell cachedNumber(double v)
{
    Cell c = cached(CellType::Number);
    c.v.number = v;
    return c;
}

} // namespace

void fillSample(Workbook& book)
{
    SharedTables& t = book.tables();
    StyleTable& st = t.styles;

    Worksheet& data = book.appendSheet("数据");
    data.setNumber(0, 0, 1);
    data.setNumber(0, 1, -2.5);
    data.setNumber(0, 2, 0.1);                   // not exact as RK: a NUMBER record
    data.setNumber(0, 3, 123456789.123);
    // 1e300 and 5e-324 sit at the two ends of the double range, the second being the smallest
    // positive subnormal.
    data.setNumber(0, 4, 1e300);
    data.setNumber(0, 5, 5e-324);
    data.setNumber(0, 6, 536870911);             // the largest RK integer
    // One past the largest RK integer.
    data.setNumber(0, 7, 536870912);
    data.setNumber(0, 8, 12.34);                 // RK times 100
    data.setString(1, 0, "hello");
    data.setString(1, 1, "汇总表");
    // An empty string cell, which must come back as a string rather than vanish.
    data.setString(1, 2, "");
    data.setString(1, 3, "ümlaut ñ");
    data.setString(1, 4, "emoji 😀 pair");
    data.setBoolean(2, 0, true);
    data.setBoolean(2, 1, false);
    data.setError(2, 2, ErrorCode::Div0);
    data.setError(2, 3, ErrorCode::NA);
    data.setError(2, 4, ErrorCode::Ref);

    data.setFormula(3, 0, "A1+B1*2", cachedNumber(-4));
    Cell text = cached(CellType::String);
    text.v.string = t.strings.intern("中文结果");
    data.setFormula(3, 1, "C2&\"结果\"", text);
    Cell flag = cached(CellType::Boolean);
    flag.v.boolean = true;
    data.setFormula(3, 2, "A1>0", flag);
    Cell err = cached(CellType::Error);
    err.error = ErrorCode::Div0;
    data.setFormula(3, 3, "1/0", err);
    Cell empty = cached(CellType::String);
    empty.v.string = t.strings.intern("");
    data.setFormula(3, 4, "IF(A1>5,\"big\",\"\")", empty);
    // Cached results are carried, never computed: this one need not equal the sum of A1:I1; it
    // only has to come back unchanged.
    data.setFormula(3, 5, "SUM(A1:I1)", cachedNumber(536870911 + 536870912 + 1 - 2.5 + 0.1));
    data.setFormula(3, 6, "VLOOKUP(A1,'Other sheet'!$A$1:$B$10,2,FALSE)", cachedNumber(7));
    data.setFormula(3, 7, "IFERROR(1/0,0)", cachedNumber(0));
    data.setFormula(3, 8, "EDATE(A1,3)", cachedNumber(91));
    Cell longText = cached(CellType::String);
    std::string big;
    // The cached string is 6000 CJK characters, more than one record's data can hold as 16-bit
    // characters.
    for (int i = 0; i < 6000; ++i)
        big += "长";
    longText.v.string = t.strings.intern(big);
    data.setFormula(3, 9, "REPT(\"长\",6000)", longText);
    data.setFormula(3, 10, "SUM(A1:B1*2)", cachedNumber(-3));
    {
        // The array flag is set on a copy of the stored cell and written back with setCell, which
        // keeps its formula and cached value.
        Cell anchor = *data.cell(3, 10);
        anchor.flags |= Cell::kArrayFormula;
        data.setCell(3, anchor);
    }

    // Formats.
    Font bold;
    bold.name = "宋体";
    bold.size = 12;
    bold.bold = true;
    bold.color = Color::rgb(0xFFC00000);          // not in the default palette
    bold.charset = 134;
    Font italic;
    italic.name = "Arial";
    italic.size = 9.5;
    italic.italic = true;
    italic.underline = 1;
    italic.strike = true;
    italic.color.kind = Color::Kind::Indexed;
    italic.color.indexed = 12;                    // blue
    Fill solid;
    solid.pattern = 1;
    solid.fg.kind = Color::Kind::Theme;
    solid.fg.theme = 4;                           // accent 1, a colour of its own
    Fill gray;
    gray.pattern = 4;
    gray.fg = Color::rgb(0xFF00FF00);
    gray.bg = Color::rgb(0xFFFFFF00);
    Border box;
    box.left.style = 1;
    box.right.style = 2;
    box.top.style = 5;
    box.bottom.style = 6;
    box.bottom.color = Color::rgb(0xFFFF0000);
    box.diagonal.style = 7;
    box.diagonalUp = true;

    Style s1;
    s1.font = st.internFont(bold);
    s1.numFmt = st.internNumFmt("0.00");
    s1.fill = st.internFill(solid);
    s1.alignment.horizontal = 2;
    s1.alignment.vertical = 1;
    s1.alignment.wrap = true;
    Style s2;
    s2.font = st.internFont(italic);
    s2.numFmt = st.internNumFmt("yyyy\"年\"m\"月\"d\"日\"");
    s2.border = st.internBorder(box);
    s2.alignment.rotation = 45;
    s2.alignment.indent = 2;
    s2.locked = false;
    Style s3;
    s3.numFmt = st.internNumFmt("#,##0.00_);[Red](#,##0.00)");
    s3.fill = st.internFill(gray);
    s3.alignment.vertical = 2;
    s3.alignment.shrink = true;
    s3.hidden = true;
    Style s4;
    s4.numFmt = st.internNumFmt("m/d/yy");
    // Interning the four different styles gives the ids carried by the cells, column and row
    // below.
    const std::uint32_t id1 = st.intern(s1), id2 = st.intern(s2), id3 = st.intern(s3), id4 = st.intern(s4);
    data.setNumber(5, 0, 3.14159, id1);
    data.setNumber(5, 1, 45000, id2);
    data.setNumber(5, 2, -1234.5, id3);
    data.setNumber(5, 3, 45000.5, id4);
    // A blank Cell with only a column and a style: E6 and F6 hold formatting but no value, and
    // must still be written.
    Cell blank;
    blank.col = 4;
    blank.style = id1;
    data.setCell(5, blank);
    blank.col = 5;
    data.setCell(5, blank);
    data.setString(5, 6, "styled text", id2);

    // Columns 1 and 2 share width 30, column 3 is hidden at width 4, and column 7 carries style
    // id3 through hasStyle. Rows 8 and 9 are made by rowForWrite without cells: one hidden at 15
    // pt, one with style id1.
    data.columns()[0].width = 12.5;
    data.columns()[1].width = 30;
    data.columns()[2].width = 30;
    data.columns()[3].width = 4;
    data.columns()[3].hidden = true;
    data.columns()[7].width = 10;
    data.columns()[7].style = id3;
    data.columns()[7].hasStyle = true;
    data.rowForWrite(0).height = 30;
    data.rowForWrite(8).hidden = true;
    data.rowForWrite(8).height = 15;
    data.rowForWrite(9).style = id1;
    data.rowForWrite(9).hasStyle = true;
    data.merges().push_back({10, 0, 11, 3});
    data.merges().push_back({12, 1, 12, 2});

    Worksheet& other = book.appendSheet("Other sheet");
    for (RowIndex r = 0; r < 10; ++r) {
        other.setNumber(r, 0, r);
        other.setString(r, 1, "行" + std::to_string(r));
    }
    // Enough merged ranges to need several MERGEDCELLS records.
    for (RowIndex r = 0; r < 1500; ++r)
        other.merges().push_back({r + 20, 3, r + 20, 4});

    Worksheet& hidden = book.appendSheet("隐藏");
    hidden.visibility = SheetVisibility::Hidden;
    hidden.setString(0, 0, "secret");
    Worksheet& veryHidden = book.appendSheet("Very");
    veryHidden.visibility = SheetVisibility::VeryHidden;
    veryHidden.setNumber(65535, 255, 42);       // the grid's last cell

    // Many strings, some long, Chinese and Latin: the string table runs over several records.
    Worksheet& strings = book.appendSheet("Strings");
    for (RowIndex r = 0; r < 3000; ++r)
        strings.setString(r, 0, (r % 2 ? "文字" : "word ") + std::to_string(r * 7919));
    std::string longChinese, longLatin;
    for (int i = 0; i < 20000; ++i) {
        longChinese += (i % 3 ? "中" : "a");     // mixed: stored as 16-bit characters
        longLatin += char('a' + i % 26);
    }
    strings.setString(0, 1, longChinese);
    strings.setString(1, 1, longLatin);
    // The active sheet is Other sheet, not the first one.
    book.activeSheet = 1;
}

// Rows print 1-based with heights in twentieths, and columns print by letter with widths in
// 256ths; each sheet's merges come last. A row line appears only with a height, the hidden flag or
// a style. Formula cells print their text, an {array} mark and the cached value, and style id 0
// adds nothing.
std::string dump(const Workbook& book)
{
    std::ostringstream o;
    const StyleTable& t = book.tables().styles;
    o << "active " << book.activeSheet << "\n";
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        const Worksheet& ws = book.sheet(s);
        o << "sheet " << ws.name() << " vis=" << int(ws.visibility) << " defrow=" << ws.defaultRowHeight << "\n";
        for (RowIndex r = 0; r < ws.rowCount(); ++r) {
            const RowData& row = *ws.row(r);
            if (row.height >= 0 || row.hidden || row.hasStyle)
                o << "  row " << r + 1 << " h=" << std::lround(row.height * 20) << (row.hidden ? " hidden" : "")
                  << (row.hasStyle ? " " + styleText(t, row.style) : "") << "\n";
            for (const Cell& c : row.cells) {
                o << "  " << cellAddressText(r, c.col) << " ";
                if (c.type == CellType::Formula)
                    o << "f =" << ws.formulaOf(c) << (c.flags & Cell::kArrayFormula ? " {array}" : "") << " -> "
                      << value(ws, c, c.cachedType);
                else
                    o << value(ws, c, c.type);
                if (c.style)
                    o << " | " << styleText(t, c.style);
                o << "\n";
            }
        }
        for (const auto& [col, info] : ws.columns())
            o << "  col " << columnLetters(col) << " w=" << std::lround(info.width * 256) << (info.hidden ? " hidden" : "")
              << (info.hasStyle ? " " + styleText(t, info.style) : "") << "\n";
        for (const CellRect& m : ws.merges())
            o << "  merge " << cellAddressText(m.firstRow, m.firstCol) << ":" << cellAddressText(m.lastRow, m.lastCol) << "\n";
    }
    return o.str();
}

// Reads both texts a line at a time; a side that runs out shows <end>, so extra or missing lines
// show too. Line numbers start at 1, output stops after 8 differences, and equal texts give an
// empty string.
std::string difference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    int shown = 0;
    std::ostringstream out;
    for (int n = 1;; ++n) {
        const bool moreA = bool(std::getline(a, la));
        const bool moreB = bool(std::getline(b, lb));
        if (!moreA && !moreB)
            break;
        if (!moreA) la = "<end>";
        if (!moreB) lb = "<end>";
        if (la != lb) {
            out << "line " << n << "\n  expected: " << la << "\n  actual:   " << lb << "\n";
            if (++shown == 8)
                break;
        }
    }
    return out.str();
}

// Two random_device values name the folder, so tests running at the same time get different
// directories.
TempDir::TempDir()
{
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() / ("xlstest-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

// The script path and each argument are wrapped in single quotes for the shell, and stderr is
// merged into the output. If popen fails, the result keeps status -1 and no output; a script ended
// by a signal also reports -1.
ScriptResult runPython(const std::string& script, const std::vector<std::string>& args)
{
    std::string cmd = "/usr/bin/python3 '" + std::string(XLS_TEST_SCRIPT_DIR) + "/" + script + "'";
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " 2>&1";
    ScriptResult result;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return result;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        result.output.append(buf, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool pythonHas(const std::string& module)
{
    // Any non-zero status, python3 being absent included, counts as not having the module; the
    // import's output is discarded.
    const std::string cmd = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The whole file as bytes; a file that can't be opened gives an empty vector.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file and writes the bytes unchanged.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace xlstest
