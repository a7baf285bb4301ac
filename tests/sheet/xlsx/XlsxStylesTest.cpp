/*
 * Reads a workbook whose style sheet defines seven cell formats, each exercising one feature, and
 * checks what the style tables in SharedTables hold for them. SetUp puts a cell with s="i" in
 * column i of row 1 and reads the file once per test. The helpers follow cell → style index → font
 * or number-format entry. Further tests check the colour helpers applyTint and resolveColor, and a
 * custom indexed palette.
 */
#include "TempDir.h"
#include "XlsxFixture.h"

#include "sheet/io/xlsx/ColorPalette.h"
#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SharedTables.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheet::testing;

namespace {

// Cell formats 0-6 of this style sheet, one feature each; the sheet puts format n in column n+1.
const char* const kStyles =
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.000&quot;元&quot;\"/></numFmts>"
    "<fonts count=\"3\">"
    "<font><sz val=\"11\"/><color theme=\"1\"/><name val=\"宋体\"/><charset val=\"134\"/></font>"
    "<font><b/><i/><u val=\"double\"/><strike/><vertAlign val=\"superscript\"/><sz val=\"14\"/>"
    "<color rgb=\"FFFF0000\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
    "<font><b val=\"0\"/><sz val=\"9\"/><color theme=\"4\" tint=\"-0.5\"/><name val=\"Calibri\"/></font>"
    "</fonts>"
    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"13\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
    "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
    "<border diagonalUp=\"1\"><left style=\"thin\"><color rgb=\"FF0000FF\"/></left><right style=\"double\"/>"
    "<top style=\"medium\"><color auto=\"1\"/></top><bottom style=\"dashDot\"/><diagonal style=\"hair\"/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\"/></cellStyleXfs>"
    "<cellXfs count=\"7\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "<xf numFmtId=\"14\" fontId=\"0\"/>"
    "<xf numFmtId=\"31\" fontId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"1\" fillId=\"2\" borderId=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"2\"><alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\" indent=\"2\" "
    "textRotation=\"135\"/><protection locked=\"0\" hidden=\"1\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"9\" fillId=\"9\" borderId=\"9\"><alignment textRotation=\"255\"/></xf>"
    "<xf numFmtId=\"777\"/>"
    "</cellXfs>"
    "<dxfs count=\"1\"><dxf><font><b/></font><fill><patternFill><bgColor rgb=\"FF00FF00\"/></patternFill></fill></dxf></dxfs>";

// Each test gets a freshly written and read book; members are destroyed in reverse order, so book
// goes before tables and dir.
class XlsxStyles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string row = "<sheetData><row r=\"1\">";
        for (int i = 0; i < 7; ++i)
            row += "<c r=\"" + std::string(1, char('A' + i)) + "1\" s=\"" + std::to_string(i) + "\"><v>1</v></c>";
        row += "</row></sheetData>";
        XlsxFixture()
            .styles(kStyles)
            .theme("<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                   "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
                   "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
                   "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>")
            .sheet("S", row)
            .write(dir / "styles.xlsx");
        book = io::xlsx::readXlsx(dir / "styles.xlsx", tables);
    }

    // The helpers dereference the cell at row 0 directly, so they rely on SetUp having written
    // every column 0 to 6.
    const Style& style(ColIndex col) const { return tables.styles.style(book->sheet(0).cell(0, col)->style); }
    const Font& font(ColIndex col) const { return tables.styles.font(style(col).font); }
    const std::string& numFmt(ColIndex col) const { return tables.styles.numFmt(style(col).numFmt); }

    TempDir dir;
    SharedTables tables;
    std::unique_ptr<Workbook> book;
};

// Id 14 is a built-in date code, 31 a built-in East Asian one, 164 the custom code with &quot;
// decoded, and 777 has no code at all.
TEST_F(XlsxStyles, NumberFormatsBuiltInEastAsianAndCustom)
{
    EXPECT_EQ(numFmt(0), "General");
    EXPECT_EQ(numFmt(1), "mm-dd-yy");
    EXPECT_EQ(numFmt(2), "yyyy\"年\"m\"月\"d\"日\"");
    EXPECT_EQ(numFmt(3), "#,##0.000\"元\"");
    EXPECT_EQ(numFmt(6), "General") << "an id with no code falls back on General";
}

TEST_F(XlsxStyles, Fonts)
{
    EXPECT_EQ(font(0).name, "宋体");
    EXPECT_EQ(font(0).charset, 134);
    EXPECT_EQ(font(0).color.kind, Color::Kind::Theme);
    EXPECT_EQ(font(0).color.theme, 1);

    // Worked mappings from the second font: double underline → 2, superscript → 1, and the ARGB
    // text FFFF0000 becomes an RGB colour.
    const Font& f = font(3);
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.size, 14.0);
    EXPECT_TRUE(f.bold && f.italic && f.strike);
    EXPECT_EQ(f.underline, 2);
    EXPECT_EQ(f.vertAlign, 1);
    EXPECT_EQ(f.color, Color::rgb(0xFFFF0000));
    EXPECT_EQ(f.family, 2);

    const Font& themed = font(4);
    // b val="0" reads as not bold, not as present.
    EXPECT_FALSE(themed.bold);
    EXPECT_EQ(themed.color.kind, Color::Kind::Theme);
    EXPECT_EQ(themed.color.theme, 4);
    EXPECT_DOUBLE_EQ(themed.color.tint, -0.5);
    // The file's own theme decides what accent 1 is.
    EXPECT_EQ(themed.color.argb, 0xFF4472C4u);
    // Resolving the themed colour gives accent1 with the -0.5 tint applied.
    EXPECT_EQ(io::xlsx::resolveColor(themed.color), io::xlsx::applyTint(0x4472C4, -0.5));
}

TEST_F(XlsxStyles, FillsAndBorders)
{
    const Fill& fill = tables.styles.fill(style(3).fill);
    // patternType "solid" maps to 1 and fgColor keeps its palette index 13 rather than an RGB
    // value.
    EXPECT_EQ(fill.pattern, 1);
    EXPECT_EQ(fill.fg.kind, Color::Kind::Indexed);
    EXPECT_EQ(fill.fg.indexed, 13);

    const Border& b = tables.styles.border(style(3).border);
    // Border styles map as thin 1, medium 2, double 6, hair 7 and dashDot 9; color auto="1"
    // becomes Kind::Auto.
    EXPECT_EQ(b.left.style, 1);
    EXPECT_EQ(b.left.color, Color::rgb(0xFF0000FF));
    EXPECT_EQ(b.right.style, 6);
    EXPECT_EQ(b.top.style, 2);
    EXPECT_EQ(b.top.color.kind, Color::Kind::Auto);
    EXPECT_EQ(b.bottom.style, 9);
    EXPECT_EQ(b.diagonal.style, 7);
    EXPECT_TRUE(b.diagonalUp);
    EXPECT_FALSE(b.diagonalDown);
}

TEST_F(XlsxStyles, AlignmentAndProtection)
{
    const Style& s = style(4);
    // Both horizontal "center" and vertical "top" map to 2; the rotation values 135 and 255 are
    // kept as written.
    EXPECT_EQ(s.alignment.horizontal, 2);
    EXPECT_EQ(s.alignment.vertical, 2);
    EXPECT_TRUE(s.alignment.wrap);
    EXPECT_EQ(s.alignment.indent, 2);
    EXPECT_EQ(s.alignment.rotation, 135);
    EXPECT_FALSE(s.locked);
    EXPECT_TRUE(s.hidden);
    EXPECT_EQ(style(5).alignment.rotation, 255);
}

TEST_F(XlsxStyles, ReferencesBeyondTheTablesFallBackOnDefaults)
{
    // Format 5 names font, fill and border 9, past the end of each table, so each falls back on
    // entry 0.
    const Style& s = style(5);
    EXPECT_EQ(s.font, 0u);
    EXPECT_EQ(s.fill, 0u);
    EXPECT_EQ(s.border, 0u);
}

TEST_F(XlsxStyles, DifferentialFormatsAreNotCellFormats)
{
    // The dxf's bold font and green fill must not have shifted the cell formats' indexes.
    EXPECT_FALSE(font(0).bold);
    // The fill of format 3 is still the indexed 13 fill, not the dxf's green.
    EXPECT_EQ(tables.styles.fill(style(3).fill).fg.indexed, 13);
}

TEST(XlsxColors, TintLightensAndDarkensLuminance)
{
    // The tint works on luminance: 0 leaves a colour as it is, 0.5 lifts black to 808080, -0.5
    // lowers white to 808080, and 1.0 gives white.
    EXPECT_EQ(io::xlsx::applyTint(0x808080, 0.0), 0x808080u);
    EXPECT_EQ(io::xlsx::applyTint(0x000000, 0.5), 0x808080u);
    EXPECT_EQ(io::xlsx::applyTint(0xFFFFFF, -0.5), 0x808080u);
    EXPECT_EQ(io::xlsx::applyTint(0x4F81BD, 1.0), 0xFFFFFFu);
}

TEST(XlsxColors, CustomPaletteTurnsIndexedColoursIntoPlainOnes)
{
    TempDir dir;
    std::string styles =
        "<fonts count=\"1\"><font><color indexed=\"2\"/><name val=\"Calibri\"/></font></fonts>"
        "<cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>"
        "<colors><indexedColors>";
    // A full 64-entry indexedColors list in which only entry 2 differs, so the font's indexed 2
    // must take the file's value.
    for (int i = 0; i < 64; ++i)
        styles += i == 2 ? "<rgbColor rgb=\"FF123456\"/>" : "<rgbColor rgb=\"FF000000\"/>";
    styles += "</indexedColors></colors>";
    XlsxFixture().styles(styles).sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")
        .write(dir / "palette.xlsx");
    SharedTables tables;
    auto book = io::xlsx::readXlsx(dir / "palette.xlsx", tables);
    const Font& f = tables.styles.font(tables.styles.style(book->sheet(0).cell(0, 0)->style).font);
    // The indexed colour is stored as a plain RGB colour taken from the custom palette, not as an
    // index.
    EXPECT_EQ(f.color, Color::rgb(0xFF123456));
}

} // namespace
