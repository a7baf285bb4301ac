/*
 * Writes workbooks to .xlsx and reads them back with our own reader: the sample workbook against a
 * fixed dump, column widths compared by on-screen pixels, every style property, texts that look
 * like escapes or hold controls, refusal of invalid names and oversized text, and a hidden active
 * sheet. Each test writes into a TempDir and then reads back, with separate or shared
 * SharedTables, before comparing. writerSample at the end gives other test files the same sample
 * book.
 */
#include "SampleWorkbook.h"
#include "SheetDump.h"
#include "TempDir.h"

#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace sheet;
using namespace sheet::testing;

namespace {

// The sample as it reads back; differs from the sample where the format has no other way:
// the overlapping merge is gone.
const char* const kSampleDump =
    "[数据]\n"
    "col B width 12.7109375\n"
    "col D width 9.140625 hidden\n"
    "A1 n 1.5 \"0.00\"\n"
    "B1 s \"中文 & <text>\"\n"
    "C1 b TRUE\n"
    "D1 e #N/A\n"
    "E1 f A1*2 = n 3\n"
    "F1 f \"a\"&\"b\" = s \"ab\"\n"
    "G1 f 1/0 = e #DIV/0!\n"
    "H1 f NOW() = -\n"
    "I1 f SUM(A1:A2*2) {array} = n 5\n"
    "A2 n 45352 \"yyyy\"年\"m\"月\"d\"日\"\"\n"
    "B2 n 45352.5 \"mm-dd-yy\"\n"
    "row 3 height 30\n"
    "row 4 hidden\n"
    "A4 n 4\n"
    "A5 s \"merged\"\n"
    "merge A5:C6\n"
    "[Hidden] hidden\n"
    "[Third] active\n"
    "A1 n 3\n";

// Reads with separate tables, so the dump reflects only what the file holds.
TEST(XlsxWriter, RoundTripKeepsValuesFormulasAndLayout)
{
    TempDir dir;
    SharedTables tables;
    io::xlsx::writeXlsx(*makeSampleWorkbook(tables), dir / "out.xlsx");
    SharedTables again;
    EXPECT_EQ(dumpWorkbook(*io::xlsx::readXlsx(dir / "out.xlsx", again)), kSampleDump);
}

// Converts a stored width to pixels, assuming a maximum digit width of 7 pixels. It adds
// floor(128/7) = 18 in 1/256 units before flooring. For example, 8.43 gives (2158.08 + 18) / 256 *
// 7 = 59.50, which floors to 59 pixels. Width 0 gives 0.
int pixels(double fileWidth)
{
    return int(std::floor((256 * fileWidth + std::floor(128.0 / 7)) / 256 * 7));
}

TEST(XlsxWriter, ColumnWidthsKeepTheirPixels)
{
    // Widths from 0 to 255, including fractional stored widths, so rounding near pixel boundaries
    // is exercised.
    const double widths[] = {0, 0.85546875, 1.7109375, 2.5, 8.43, 9.140625, 10.5, 25.33, 100, 255};
    TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("W");
    for (ColIndex c = 0; c < std::size(widths); ++c)
        ws.columns()[c].width = widths[c];
    io::xlsx::writeXlsx(book, dir / "w.xlsx");
    auto back = io::xlsx::readXlsx(dir / "w.xlsx", tables);
    for (ColIndex c = 0; c < std::size(widths); ++c) {
        const auto& cols = back->sheet(0).columns();
        ASSERT_TRUE(cols.count(c)) << "column " << c;
        // Only pixels are compared, so a width may change in the file as long as it draws the
        // same.
        EXPECT_EQ(pixels(cols.at(c).width), pixels(widths[c])) << "width " << widths[c];
    }
}

TEST(XlsxWriter, FormatsRoundTrip)
{
    TempDir dir;
    SharedTables t;
    Font font;
    font.name = "宋体";
    font.size = 12;
    font.bold = font.italic = font.strike = true;
    font.underline = 2;
    font.vertAlign = 2;
    font.color = Color::rgb(0xFFFF0000);
    Fill fill;
    fill.pattern = 1;
    fill.fg = Color::rgb(0xFFFFFF00);
    Fill pattern;
    pattern.pattern = 7;
    pattern.fg = Color::rgb(0xFF0000FF);
    pattern.bg = Color::rgb(0xFF00FF00);
    Border border;
    border.left.style = 1;
    border.left.color = Color::rgb(0xFFFF0000);
    border.bottom.style = 6;
    border.diagonal.style = 3;
    border.diagonalDown = true;

    Style a;
    a.font = t.styles.internFont(font);
    a.fill = t.styles.internFill(fill);
    a.border = t.styles.internBorder(border);
    a.alignment.horizontal = 3;  // indents need left, right or distributed
    a.alignment.vertical = 2;
    a.alignment.wrap = true;
    a.alignment.indent = 3;
    // Rotation 135 comes back exactly, as part of the whole alignment compared below.
    a.alignment.rotation = 135;
    a.locked = false;
    Style b;
    b.fill = t.styles.internFill(pattern);
    b.alignment.rotation = 255;
    b.alignment.shrink = true;
    Style c;
    Font themed;
    themed.color.kind = Color::Kind::Theme;
    themed.color.theme = 4;
    themed.color.tint = 0.4;
    // Only kind, theme index and tint are checked for this font. The argb the reader resolves from
    // the theme is left out.
    c.font = t.styles.internFont(themed);

    Workbook book(t, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("F");
    ws.setNumber(0, 0, 1, t.styles.intern(a));
    ws.setNumber(0, 1, 1, t.styles.intern(b));
    ws.setNumber(0, 2, 1, t.styles.intern(c));
    io::xlsx::writeXlsx(book, dir / "f.xlsx");

    SharedTables r;
    auto back = io::xlsx::readXlsx(dir / "f.xlsx", r);
    const Worksheet& rs = back->sheet(0);
    const Style& ra = r.styles.style(rs.cell(0, 0)->style);
    const Font& rf = r.styles.font(ra.font);
    EXPECT_EQ(rf.name, "宋体");
    EXPECT_EQ(rf.size, 12.0);
    EXPECT_TRUE(rf.bold && rf.italic && rf.strike);
    EXPECT_EQ(rf.underline, 2);
    EXPECT_EQ(rf.vertAlign, 2);
    // An explicit RGB colour must come back as the same RGB colour.
    EXPECT_EQ(rf.color, Color::rgb(0xFFFF0000));
    EXPECT_EQ(r.styles.fill(ra.fill).pattern, 1);
    EXPECT_EQ(r.styles.fill(ra.fill).fg, Color::rgb(0xFFFFFF00));
    const Border& rb = r.styles.border(ra.border);
    EXPECT_EQ(rb.left.style, 1);
    EXPECT_EQ(rb.left.color, Color::rgb(0xFFFF0000));
    EXPECT_EQ(rb.bottom.style, 6);
    EXPECT_EQ(rb.diagonal.style, 3);
    EXPECT_TRUE(rb.diagonalDown);
    EXPECT_FALSE(rb.diagonalUp);
    EXPECT_EQ(ra.alignment, a.alignment);
    EXPECT_FALSE(ra.locked);

    const Style& rbStyle = r.styles.style(rs.cell(0, 1)->style);
    EXPECT_EQ(r.styles.fill(rbStyle.fill).pattern, 7);
    EXPECT_EQ(r.styles.fill(rbStyle.fill).fg, Color::rgb(0xFF0000FF));
    EXPECT_EQ(r.styles.fill(rbStyle.fill).bg, Color::rgb(0xFF00FF00));
    EXPECT_EQ(rbStyle.alignment.rotation, 255);
    EXPECT_TRUE(rbStyle.alignment.shrink);

    // Theme colours stay theme colours.
    const Font& rc = r.styles.font(r.styles.style(rs.cell(0, 2)->style).font);
    EXPECT_EQ(rc.color.kind, Color::Kind::Theme);
    EXPECT_EQ(rc.color.theme, 4);
    EXPECT_EQ(rc.color.tint, 0.4);
}

TEST(XlsxWriter, TextThatLooksLikeAnEscapeOrHoldsControlCharactersSurvives)
{
    // Texts that look like escapes, whole or cut short, plus a control character, CR, tab and
    // newline. Row 1 holds them as text; row 2 holds them as cached results of T("x").
    const std::vector<std::string> texts = {"literal _x0041_ stays", "_x000D_", "a\x01b\rc\td\ne", "_x12", "__x0041__"};
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    putTextsAndFormulas(book.appendSheet("T"), texts, [](const std::string&) { return "T(\"x\")"; });
    io::xlsx::writeXlsx(book, dir / "t.xlsx");
    auto back = io::xlsx::readXlsx(dir / "t.xlsx", t);
    for (ColIndex c = 0; c < std::size(texts); ++c) {
        EXPECT_EQ(back->sheet(0).stringOf(*back->sheet(0).cell(0, c)), texts[c]);
        EXPECT_EQ(back->sheet(0).stringOf(*back->sheet(0).cell(1, c)), texts[c]) << "cached result";
    }
}

TEST(XlsxWriter, RefusesWhatAWorkbookCannotHold)
{
    TempDir dir;
    SharedTables t;
    struct Case {
        const char* name;
        std::function<void(Workbook&)> build;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"bad sheet name", [](Workbook& b) { b.appendSheet("a[1]"); }, ErrorKind::InvalidName},
        {"duplicate sheet name", [](Workbook& b) { b.appendSheet("Data"); b.appendSheet("DATA"); }, ErrorKind::DuplicateName},
        {"text too long", [](Workbook& b) { b.appendSheet("S").setString(0, 0, std::string(40000, 'x')); },
         ErrorKind::LimitExceeded},
    };
    for (const Case& c : cases) {
        Workbook book(t, FileFormat::Xlsx);
        c.build(book);
        try {
            io::xlsx::writeXlsx(book, dir / "bad.xlsx");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const SheetError& e) {
            // what() is printed along with the case name when the kind does not match.
            EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
        }
    }
}

TEST(XlsxWriter, HiddenActiveSheetGivesWayToAVisibleOne)
{
    TempDir dir;
    SharedTables t;
    Workbook book(t, FileFormat::Xlsx);
    book.appendSheet("A");
    book.appendSheet("B").visibility = SheetVisibility::Hidden;
    // The active sheet is the hidden one. After the round trip the first, visible sheet is active,
    // and B stays hidden.
    book.activeSheet = 1;
    io::xlsx::writeXlsx(book, dir / "h.xlsx");
    auto back = io::xlsx::readXlsx(dir / "h.xlsx", t);
    EXPECT_EQ(back->activeSheet, 0u);
    EXPECT_EQ(back->sheet(1).visibility, SheetVisibility::Hidden);
}

} // namespace

// Shared with the independent check.
namespace sheet::testing {
// Sits outside the anonymous namespace so other test files can link to it. It returns the same
// sample book the round-trip test writes, built on the caller's tables.
std::unique_ptr<Workbook> writerSample(SharedTables& tables) { return makeSampleWorkbook(tables); }
}
