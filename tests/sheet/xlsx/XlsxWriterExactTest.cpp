// What our .xlsx writer puts in a file, checked with readers that share no code with ours:
// openpyxl, gnumeric's ssconvert and our own reader, for every cell type, cached formula result,
// style property and escape.
#include "PythonOracle.h"
#include "SampleWorkbook.h"
#include "SheetDump.h"
#include "TempDir.h"

#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/LegacyPalette.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sheet;
using namespace sheet::testing;

namespace {

// Python script that runPython runs with the file path as argv[1]. It loads the workbook twice:
// once for the formulas, and once with data_only=True for the cached results. It prints
// "coordinate type repr(value)" for each cell. Cells with no value and no style are skipped, so a
// styled blank still prints. For a formula cell it adds the t and ref attributes when present,
// then the cached result's type and value after " = ".
const char* const kCellOracle = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
values = openpyxl.load_workbook(sys.argv[1], data_only=True)
for ws in wb.worksheets:
    print("[%s]" % ws.title)
    for row in ws.iter_rows():
        for c in row:
            v = values[ws.title][c.coordinate]
            if c.value is None and not c.has_style:
                continue
            line = "%s %s %r" % (c.coordinate, c.data_type, c.value)
            if c.data_type == "f":
                attrs = ws.formula_attributes.get(c.coordinate)
                if attrs:
                    line += " {%s %s}" % (attrs.get("t"), attrs.get("ref"))
                line += " = %s %r" % (v.data_type, v.value)
            print(line)
)PY";

// Builds a Number cell for use as a formula's cached result. All other fields keep their defaults.
Cell cachedNumber(double v)
{
    Cell c;
    c.type = CellType::Number;
    c.v.number = v;
    return c;
}

// One cell of every kind the model holds, and a formula for every kind of cached result.
void fillCellKinds(SharedTables& t, Worksheet& ws)
{
    // 0.1 and 1/3 need 17 significant digits to come back bit for bit. 123456789012345678 is past
    // 2^53, so the nearest double prints as 123456789012345680 in every expected output. -2.5e-300
    // checks exponent form and 42 checks an integral value.
    ws.setNumber(0, 0, 0.1);
    ws.setNumber(0, 1, 1.0 / 3);
    ws.setNumber(0, 2, 123456789012345678.0);
    ws.setNumber(0, 3, -2.5e-300);
    ws.setNumber(0, 4, 42);
    // The padded text and the embedded newline check that whitespace and line breaks reach the
    // file unchanged: openpyxl shows them as '  padded  ' and 'line\nbreak'.
    ws.setString(1, 0, "text");
    ws.setString(1, 1, "  padded  ");
    ws.setString(1, 2, "line\nbreak");
    ws.setBoolean(2, 0, true);
    ws.setBoolean(2, 1, false);
    // These seven codes fill row 4, columns A to G, in this order. The expected openpyxl and CSV
    // lines list the error texts in the same order.
    const ErrorCode errors[] = {ErrorCode::Null, ErrorCode::Div0, ErrorCode::Value, ErrorCode::Ref,
                                ErrorCode::Name, ErrorCode::Num, ErrorCode::NA};
    for (ColIndex c = 0; c < std::size(errors); ++c)
        ws.setError(3, c, errors[c]);
    // Row 5 holds one formula for each kind of cached result: number, string, boolean, error, none
    // (Cell{} on NOW()) and empty text (T(1)).
    ws.setFormula(4, 0, "A1*2", cachedNumber(0.2));
    Cell text;
    text.type = CellType::String;
    text.v.string = t.strings.intern("ab");
    ws.setFormula(4, 1, "\"a\"&\"b\"", text);
    Cell boolean;
    boolean.type = CellType::Boolean;
    boolean.v.boolean = true;
    ws.setFormula(4, 2, "1<2", boolean);
    Cell error;
    error.type = CellType::Error;
    error.error = ErrorCode::Div0;
    ws.setFormula(4, 3, "1/0", error);
    // A default Cell means no cached value. openpyxl reports it as "n None" and the dump as "-".
    ws.setFormula(4, 4, "NOW()", Cell{});
    Cell emptyText;
    emptyText.type = CellType::String;
    emptyText.v.string = t.strings.intern("");
    // The cached result is an interned empty string. openpyxl reads it back as type str with value
    // None.
    ws.setFormula(4, 5, "T(1)", emptyText);
    ws.setFormula(5, 0, "SUM(A1:B1*2)", cachedNumber(1.0 / 3));
    // Takes the last cell of row 6, which at this point is the A6 formula just set, and marks it
    // as an array formula. This must run before the blank is added at B6, or back() would be that
    // blank. openpyxl then reports it as {array A6}.
    ws.rowForWrite(5).cells.back().flags |= Cell::kArrayFormula;
    Style bold;
    Font font;
    font.bold = true;
    bold.font = t.styles.internFont(font);
    // A valueless cell with a bold style at B6. The oracle keeps styled cells, so it prints "B6 n
    // None".
    Cell blank;
    blank.col = 1;
    blank.style = t.styles.intern(bold);
    ws.setCell(5, blank);
}

TEST(XlsxWriterExact, OpenpyxlSeesEveryCellTypeAndCachedResult)
{
    // The openpyxl checks need /usr/bin/python3 with openpyxl. Without them the test is skipped,
    // including the round trip below.
    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    fillCellKinds(t, book.appendSheet("Cells"));
    io::xlsx::writeXlsx(book, dir / "cells.xlsx");
    const char* const expected =
        "[Cells]\n"
        "A1 n 0.1\n"
        "B1 n 0.3333333333333333\n"
        "C1 n 123456789012345680\n"
        "D1 n -2.5e-300\n"
        "E1 n 42\n"
        "A2 s 'text'\n"
        "B2 s '  padded  '\n"
        "C2 s 'line\\nbreak'\n"
        "A3 b True\n"
        "B3 b False\n"
        "A4 e '#NULL!'\n"
        "B4 e '#DIV/0!'\n"
        "C4 e '#VALUE!'\n"
        "D4 e '#REF!'\n"
        "E4 e '#NAME?'\n"
        "F4 e '#NUM!'\n"
        "G4 e '#N/A'\n"
        "A5 f '=A1*2' = n 0.2\n"
        "B5 f '=\"a\"&\"b\"' = s 'ab'\n"
        "C5 f '=1<2' = b True\n"
        "D5 f '=1/0' = e '#DIV/0!'\n"
        "E5 f '=NOW()' = n None\n"
        "F5 f '=T(1)' = str None\n"
        "A6 f '=SUM(A1:B1*2)' {array A6} = n 0.3333333333333333\n"
        "B6 n None\n";
    // The whole printout must match exactly, line for line, including the order the rows and cells
    // come out in.
    EXPECT_EQ(runPython(dir.path(), kCellOracle, {(dir / "cells.xlsx").string()}), expected);

    // Our own reader gives back the model exactly, numbers to the last bit.
    SharedTables again;
    // Reads into fresh SharedTables, so no interned string or style is shared with the tables that
    // were written. The dump comparison then covers the whole model.
    auto back = io::xlsx::readXlsx(dir / "cells.xlsx", again);
    EXPECT_EQ(dumpWorkbook(*back), dumpWorkbook(book));
    // EXPECT_EQ on doubles is an exact comparison. Any rounding in the decimal text written for B1
    // or D1 would fail here.
    EXPECT_EQ(back->sheet(0).cell(0, 1)->v.number, 1.0 / 3);
    EXPECT_EQ(back->sheet(0).cell(0, 3)->v.number, -2.5e-300);
}

TEST(XlsxWriterExact, SsconvertSeesTheSameValues)
{
    if (!ssconvertAvailable())
        GTEST_SKIP() << "gnumeric's ssconvert is not installed";
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("Cells");
    fillCellKinds(t, ws);
    // Gnumeric recalculates NOW(), which would change E5 from run to run. With the cell erased, E5
    // is an empty field in the CSV.
    ws.eraseCell(4, 4);  // NOW(): gnumeric recalculates it
    io::xlsx::writeXlsx(book, dir / "cells.xlsx");
    // The book has a single sheet, so the CSV holds exactly the Cells grid.
    const std::string command = "ssconvert '" + (dir / "cells.xlsx").string() + "' '" + (dir / "cells.csv").string() + "'";
    runCommand(command);
    // Row 4 reaches column G, so every CSV row has seven fields and shorter rows are padded with
    // empty fields. Fields with spaces or a newline are quoted. ssconvert writes the exponent as
    // E-300. F5's empty-text result and B6's styled blank give empty fields.
    const char* const expected =
        "0.1,0.3333333333333333,123456789012345680,-2.5E-300,42,,\n"
        "text,\"  padded  \",\"line\nbreak\",,,,\n"
        "TRUE,FALSE,,,,,\n"
        "#NULL!,#DIV/0!,#VALUE!,#REF!,#NAME?,#NUM!,#N/A\n"
        "0.2,ab,TRUE,#DIV/0!,,,\n"
        "0.3333333333333333,,,,,,\n";
    EXPECT_EQ(readBytes(dir / "cells.csv"), expected);
}

// Prints each cell of the active sheet: its number format, then one line each for font, fill,
// border, alignment and protection. color() turns a colour into "rgb:ARGB", "theme:index/tint",
// "indexed:n", or "-" when there is none.
const char* const kStyleOracle = R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def color(c):
    if c is None: return "-"
    if c.type == "rgb": return "rgb:%s" % c.rgb
    if c.type == "theme": return "theme:%d/%g" % (c.theme, c.tint)
    if c.type == "indexed": return "indexed:%d" % c.indexed
    return c.type
for row in ws.iter_rows():
    for c in row:
        f, fl, b, a, p = c.font, c.fill, c.border, c.alignment, c.protection
        print(c.coordinate, repr(c.number_format))
        print("  font", f.name, f.sz, f.b, f.i, f.strike, f.u, f.vertAlign, color(f.color), f.family, f.charset)
        print("  fill", fl.fill_type, color(fl.fgColor), color(fl.bgColor))
        print("  border", b.left.style, color(b.left.color), b.bottom.style, b.diagonal.style, b.diagonalUp, b.diagonalDown)
        print("  align", a.horizontal, a.vertical, a.wrap_text, a.shrink_to_fit, a.indent, a.text_rotation, a.readingOrder)
        print("  protect", p.locked, p.hidden)
)PY";

// Our own reader is checked first and needs no Python. Only the openpyxl part at the end is
// skipped when openpyxl is missing.
TEST(XlsxWriterExact, StylesGoOutAsTheModelHoldsThem)
{
    SharedTables t;
    Font font;
    font.name = "宋体";
    font.size = 10.5;
    font.bold = font.italic = font.strike = true;
    // The expected openpyxl line shows these codes as underline 3 → singleAccounting and vertAlign
    // 1 → superscript.
    font.underline = 3;
    font.vertAlign = 1;
    font.color.kind = Color::Kind::Theme;
    font.color.theme = 4;
    font.color.tint = -0.25;
    font.family = 3;
    font.charset = 134;
    Fill fill;
    // Per the expected output, pattern 7 reads as darkDown. The foreground is an ARGB colour and
    // the background an indexed one.
    fill.pattern = 7;
    fill.fg = Color::rgb(0xFF112233);
    fill.bg.kind = Color::Kind::Indexed;
    fill.bg.indexed = 22;
    Border border;
    // The expected line maps these styles as left 8 → mediumDashed, bottom 6 → double and diagonal
    // 1 → thin, with only diagonalUp set.
    border.left.style = 8;
    border.left.color.kind = Color::Kind::Indexed;
    border.left.color.indexed = 10;
    border.bottom.style = 6;
    border.diagonal.style = 1;
    border.diagonalUp = true;
    Style a;
    a.numFmt = t.styles.internNumFmt("#,##0.000;[Red]-#,##0.000");
    a.font = t.styles.internFont(font);
    a.fill = t.styles.internFill(fill);
    a.border = t.styles.internBorder(border);
    // openpyxl reads this alignment back as: horizontal distributed, vertical distributed, wrap
    // on, shrink unset, indent 2, rotation 180, reading order 2.
    a.alignment = {7, 4, true, false, 2, 180, 2};
    a.locked = false;
    a.hidden = true;
    Style b;
    b.numFmt = t.styles.internNumFmt("0.00%");
    // Rotation 255 is the file format's value for vertical stacked text, paired here with
    // shrink-to-fit.
    b.alignment.rotation = 255;
    b.alignment.shrink = true;

    TempDir dir;
    Workbook book(t, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("S");
    ws.setNumber(0, 0, 1, t.styles.intern(a));
    ws.setNumber(0, 1, 1, t.styles.intern(b));
    io::xlsx::writeXlsx(book, dir / "s.xlsx");

    SharedTables r;
    auto back = io::xlsx::readXlsx(dir / "s.xlsx", r);
    const Style& ra = r.styles.style(back->sheet(0).cell(0, 0)->style);
    EXPECT_EQ(r.styles.numFmt(ra.numFmt), "#,##0.000;[Red]-#,##0.000");
    Font rf = r.styles.font(ra.font);
    // The written font's theme colour has no argb, but the reader fills one in from the file's
    // theme. Zeroing it lets the rest of the font be compared exactly.
    rf.color.argb = 0;  // our reader fills in what the file's theme makes of it
    EXPECT_EQ(rf, font);
    EXPECT_EQ(r.styles.fill(ra.fill), fill);
    EXPECT_EQ(r.styles.border(ra.border), border);
    EXPECT_EQ(ra.alignment, a.alignment);
    EXPECT_FALSE(ra.locked);
    EXPECT_TRUE(ra.hidden);
    const Style& rb = r.styles.style(back->sheet(0).cell(0, 1)->style);
    EXPECT_EQ(r.styles.numFmt(rb.numFmt), "0.00%");
    EXPECT_EQ(rb.alignment, b.alignment);

    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    // B1 sets only a number format, rotation and shrink. The other lines are what openpyxl reports
    // for the file's default font, fill, border and protection: Calibri 11, rgb:00000000 fill
    // colours, locked.
    const char* const expected =
        "A1 '#,##0.000;[Red]-#,##0.000'\n"
        "  font 宋体 10.5 True True True singleAccounting superscript theme:4/-0.25 3.0 134\n"
        "  fill darkDown rgb:FF112233 indexed:22\n"
        "  border mediumDashed indexed:10 double thin True False\n"
        "  align distributed distributed True None 2.0 180 2.0\n"
        "  protect False True\n"
        "B1 '0.00%'\n"
        "  font Calibri 11.0 False False None None None - None None\n"
        "  fill None rgb:00000000 rgb:00000000\n"
        "  border None - None None False False\n"
        "  align None None None True 0.0 255 0.0\n"
        "  protect True False\n";
    EXPECT_EQ(runPython(dir.path(), kStyleOracle, {(dir / "s.xlsx").string()}), expected);
}

// Theme colours carry the argb and tint their source file resolved. The test expects custom back
// whole and other back as the plain RGB it showed. unresolved, which has no argb, should stay
// theme 5 and get the default theme colour.
TEST(XlsxWriterExact, ThemeColoursKeepWhatTheirSourceShowed)
{
    SharedTables t;
    Color custom;  // theme colour 4 as a file with its own theme resolved it
    custom.kind = Color::Kind::Theme;
    custom.theme = 4;
    custom.argb = 0xFF112233;
    custom.tint = 0.5;
    // Same theme slot 4 as custom, but a different argb and a zero tint. Both cannot be true of
    // one written theme.
    Color other = custom;  // the same slot from a file with another theme
    other.argb = 0xFF445566;
    other.tint = 0;
    Color unresolved;
    unresolved.kind = Color::Kind::Theme;
    unresolved.theme = 5;
    TempDir dir;
    Workbook book(t, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("S");
    ColIndex col = 0;
    // Each colour gets its own font and style, in row 1 columns A to C.
    for (const Color& c : {custom, other, unresolved}) {
        Font f;
        f.color = c;
        Style s;
        s.font = t.styles.internFont(f);
        ws.setNumber(0, col++, 1, t.styles.intern(s));
    }
    io::xlsx::writeXlsx(book, dir / "theme.xlsx");

    SharedTables r;
    auto back = io::xlsx::readXlsx(dir / "theme.xlsx", r);
    auto colorAt = [&](ColIndex c) { return r.styles.font(r.styles.style(back->sheet(0).cell(0, c)->style).font).color; };
    EXPECT_EQ(colorAt(0), custom);
    EXPECT_EQ(colorAt(1), Color::rgb(0xFF445566));
    EXPECT_EQ(colorAt(2).kind, Color::Kind::Theme);
    EXPECT_EQ(colorAt(2).theme, 5);
    // ORing 0xFF000000 sets the alpha byte to fully opaque over the default theme value for slot
    // 5.
    EXPECT_EQ(colorAt(2).argb, 0xFF000000u | defaultThemeColors()[5]);
}

const char* const kTextOracle = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print(ascii(ws.title))
    for row in ws.iter_rows():
        for c in row:
            print(c.coordinate, ascii(c.value))
)PY";

// The sheet name and the formulas of the first sheet as stored, with the escapes decoded left
// to right, each as the hex of its UTF-8 bytes.
const char* const kDecodedFormulas = R"PY(
import sys, re, zipfile, xml.etree.ElementTree as ET
ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
z = zipfile.ZipFile(sys.argv[1])
decode = lambda t: re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), t)
hexed = lambda t: decode(t).encode("utf-8", "surrogatepass").hex()
print(hexed(ET.fromstring(z.read("xl/workbook.xml")).find(ns + "sheets")[0].get("name")))
for f in ET.fromstring(z.read("xl/worksheets/sheet1.xml")).iter(ns + "f"):
    print(hexed(f.text))
)PY";

// Matches Python's bytes.hex() followed by print: two lowercase digits per byte, high nibble
// first, then a newline. For example, "A" (0x41) gives "41\n". The unsigned char loop variable
// keeps bytes of 0x80 and above from sign-extending, so 0xE4 gives "e4".
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "\n";
}

TEST(XlsxWriterExact, CharactersXmlCannotCarryAndLiteralEscapesComeBackAsTheyWere)
{
    // Texts that look like _xHHHH_ escapes, valid or not, characters and controls that XML 1.0
    // cannot carry, and XML specials. They check that writing and reading back is lossless.
    const std::vector<std::string> texts = {
        "a\xEF\xBF\xBF" "b",           // U+FFFF
        "literal _x0041_ stays",
        "\xEF\xBF\xBE\x01\x1F\r\x0B",  // U+FFFE and controls
        "_x000D_ and _x005F_x0041_",
        "tab\there\nnewline & <b> \"q\"",
        "中文_xABCD_",
        "_x12_ _xZZZZ_",
    };
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    // The sheet name itself looks like an escape. The lambda turns each text into a quoted
    // string-literal formula whose cached result is the text.
    putTextsAndFormulas(book.appendSheet("_x0041_ sheet"), texts, [](const std::string& text) { return "\"" + text + "\""; });
    io::xlsx::writeXlsx(book, dir / "t.xlsx");

    // Our reader decodes cell texts.
    SharedTables again;
    auto back = io::xlsx::readXlsx(dir / "t.xlsx", again);
    const Worksheet& rs = back->sheet(0);
    // Row 1 holds the texts and row 2 the formulas' cached results. The streamed column index
    // labels any failure.
    for (ColIndex c = 0; c < std::size(texts); ++c) {
        EXPECT_EQ(rs.stringOf(*rs.cell(0, c)), texts[c]) << c;
        EXPECT_EQ(rs.stringOf(*rs.cell(1, c)), texts[c]) << "cached result " << c;
    }

    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    // openpyxl parses every member (it refuses malformed XML) and decodes some escapes of cell
    // texts; U+FFFF it leaves escaped.
    const std::string out = runPython(dir.path(), kTextOracle, {(dir / "t.xlsx").string()});
    // openpyxl leaves the U+FFFF escape as _xFFFF_ and keeps the literal _x0041_ text as it was.
    // The check after these requires that the word Error appears nowhere in the output.
    EXPECT_NE(out.find("A1 'a_xFFFF_b'"), std::string::npos) << out;
    EXPECT_NE(out.find("B1 'literal _x0041_ stays'"), std::string::npos) << out;
    EXPECT_NE(out.find("F1 '\\u4e2d\\u6587_xABCD_'"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;

    // Formulas and sheet names carry the same escapes; decoded as a spreadsheet application
    // decodes them, they give the original texts.
    std::string expected = hex("_x0041_ sheet");
    for (const std::string& text : texts)
        expected += hex("\"" + text + "\"");
    EXPECT_EQ(runPython(dir.path(), kDecodedFormulas, {(dir / "t.xlsx").string()}), expected);
}

// The text limit counts characters, not bytes: 32,767 three-byte characters are accepted. Each
// case below goes one past a limit: 32,768 characters of text, 32,768 characters of cached text,
// or a 9,002-character formula (9,000 z plus two quotes).
TEST(XlsxWriterExact, LongTextsAreWholeOrRefused)
{
    TempDir dir;
    SharedTables t;
    std::string chinese;
    for (int i = 0; i < 32767; ++i)
        chinese += "中";  // 98,301 bytes, 32,767 characters: fits
    {
        Workbook book(t, FileFormat::Xlsx);
        book.appendSheet("S").setString(0, 0, chinese);
        io::xlsx::writeXlsx(book, dir / "ok.xlsx");
        auto back = io::xlsx::readXlsx(dir / "ok.xlsx", t);
        EXPECT_EQ(back->sheet(0).stringOf(*back->sheet(0).cell(0, 0)), chinese);
    }
    struct Case {
        const char* name;
        std::function<void(Workbook&)> build;
    };
    const Case cases[] = {
        {"text", [&](Workbook& b) { b.appendSheet("S").setString(2, 1, chinese + "x"); }},
        {"cached text", [&](Workbook& b) {
             Cell cached;
             cached.type = CellType::String;
             cached.v.string = t.strings.intern(std::string(32768, 'y'));
             b.appendSheet("S").setFormula(2, 1, "REPT(\"y\",32768)", cached);
         }},
        {"formula", [&](Workbook& b) { b.appendSheet("S").setFormula(2, 1, "\"" + std::string(9000, 'z') + "\"", Cell{}); }},
    };
    // Each case builds a fresh workbook on the shared tables. A successful write is a failure. A
    // SheetError must be LimitExceeded and locate the cell as S!B3, which is row index 2, column
    // index 1.
    for (const Case& c : cases) {
        Workbook book(t, FileFormat::Xlsx);
        c.build(book);
        try {
            io::xlsx::writeXlsx(book, dir / "long.xlsx");
            ADD_FAILURE() << c.name << ": written";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::LimitExceeded) << c.name;
            EXPECT_EQ(e.where(), "S!B3") << c.name;
        }
    }
}

} // namespace
