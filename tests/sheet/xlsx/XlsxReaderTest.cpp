/*
 * Reads hand-built XLSX packages with readXlsx and compares a text dump of each result with the
 * expected text. The cases are table driven. Each ReadCase builds its XlsxFixture through a
 * std::function when the test runs. readDump writes that fixture to a temporary file, reads it
 * with fresh SharedTables and dumps it. Further tests check that numbers parse as strtod would and
 * that readXlsxSheetNames reads only the workbook part.
 */
#include "SheetDump.h"
#include "TempDir.h"
#include "XlsxFixture.h"

#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SharedTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace sheet;
using namespace sheet::testing;

namespace {

// Each call has its own directory and tables, so no case sees another's shared strings or styles.
std::string readDump(const XlsxFixture& fixture)
{
    TempDir dir;
    const auto path = dir / "book.xlsx";
    fixture.write(path);
    SharedTables tables;
    return dumpWorkbook(*io::xlsx::readXlsx(path, tables));
}

// Styles whose cell formats 1 and 2 are a date and a plain number format.
const char* const kDateStyles =
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border/></borders>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/></cellXfs>";

// One parameterised case: name becomes the test name (see INSTANTIATE below), fixture builds the
// package, and expected is the dump, a "[sheet] state" line followed by one line per cell, column
// or merge.
struct ReadCase {
    const char* name;
    std::function<XlsxFixture()> fixture;
    const char* expected;
};

const ReadCase kReadCases[] = {
    {"SharedAndInlineStrings",
     [] {
         // Rich text runs are joined and the phonetic rPh run is dropped ("rich"), _x000D_ is
         // decoded to a carriage return, and t="str" is a plain string.
         return XlsxFixture()
             .sharedStrings({"<t>plain</t>", "<r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r><rPh><t>ruby</t></rPh>",
                             "<t>line_x000D_break</t>", "<t>中文</t>"})
             .sheet("S", "<sheetData><row r=\"1\">"
                         "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                         "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
                         "<c r=\"E1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                         "<c r=\"F1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>"
                         "<c r=\"G1\" t=\"str\"><v>str</v></c>"
                         "</row></sheetData>");
     },
     "[S] active\nA1 s \"plain\"\nB1 s \"rich\"\nC1 s \"line\rbreak\"\nD1 s \"中文\"\nE1 s \"inline\"\n"
     "F1 s \"ab\"\nG1 s \"str\"\n"},
    {"NumbersBooleansErrorsDates",
     [] {
         // Worked values: "-2E3" reads as -2000; t="d" text becomes a serial number, 2024-03-01 →
         // 45352 and 1900-01-01T12:00:00 → 1 + 0.5 = 1.5.
         return XlsxFixture().sheet(
             "S", "<sheetData><row r=\"2\">"
                  "<c r=\"A2\"><v>1.5</v></c><c r=\"B2\" t=\"n\"><v>-2E3</v></c><c r=\"C2\" t=\"b\"><v>1</v></c>"
                  "<c r=\"D2\" t=\"b\"><v>0</v></c><c r=\"E2\" t=\"e\"><v>#DIV/0!</v></c>"
                  "<c r=\"F2\" t=\"d\"><v>2024-03-01</v></c><c r=\"G2\" t=\"d\"><v>1900-01-01T12:00:00</v></c>"
                  "</row></sheetData>");
     },
     "[S] active\nA2 n 1.5\nB2 n -2000\nC2 b TRUE\nD2 b FALSE\nE2 e #DIV/0!\nF2 n 45352\nG2 n 1.5\n"},
    {"ReferencesLeftOutCountOn",
     [] {
         // Without r, the first row is row 1 and each cell takes the next column; after the
         // explicit C2 the following cell becomes D2.
         return XlsxFixture().sheet("S", "<sheetData><row><c><v>1</v></c><c><v>2</v></c></row>"
                                         "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row></sheetData>");
     },
     "[S] active\nA1 n 1\nB1 n 2\nC2 n 3\nD2 n 4\n"},
    {"FormulasWithCachedResultsOfEveryType",
     [] {
         // E1 has no cached value and dumps "-"; F1, whose formula text is just "#N/A", is
         // expected back as a plain error value with no formula.
         return XlsxFixture().sheet(
             "S", "<sheetData><row r=\"1\">"
                  "<c r=\"A1\"><f>1+2</f><v>3</v></c>"
                  "<c r=\"B1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
                  "<c r=\"C1\" t=\"b\"><f>A1=3</f><v>1</v></c>"
                  "<c r=\"D1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                  "<c r=\"E1\"><f>NOW()</f></c>"
                  "<c r=\"F1\" t=\"str\"><f>#N/A</f><v>#N/A</v></c>"
                  "</row></sheetData>");
     },
     "[S] active\nA1 f 1+2 = n 3\nB1 f \"a\"&\"b\" = s \"ab\"\nC1 f A1=3 = b TRUE\nD1 f 1/0 = e #DIV/0!\n"
     "E1 f NOW() = -\nF1 e #N/A\n"},
    {"SharedFormulasExpandPerCell",
     [] {
         // The shared formula is written once on B1 (si 0); C1 is one column right, so A1*2 shifts
         // to B1*2, and B3 is two rows down, so it becomes A3*2.
         return XlsxFixture().sheet(
             "S", "<sheetData>"
                  "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:C3\" si=\"0\">A1*2</f><v>2</v></c>"
                  "<c r=\"C1\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
                  "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
                  "</sheetData>");
     },
     "[S] active\nA1 n 1\nB1 f A1*2 = n 2\nC1 f B1*2 = n 4\nB3 f A3*2 = n 0\n"},
    {"ArrayFormulaKeepsItsAnchor",
     [] {
         // The array formula stays on its anchor A1 with an {array} mark while A2 keeps its own
         // value; the dataTable formula on A3 is dropped and only its cached 7 remains.
         return XlsxFixture().sheet(
             "S", "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">ROW(B1:B2)</f><v>1</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                  "<row r=\"3\"><c r=\"A3\"><f t=\"dataTable\" ref=\"A3\" dt2D=\"0\" dtr=\"0\" r1=\"B1\"/><v>7</v></c></row>"
                  "</sheetData>");
     },
     "[S] active\nA1 f ROW(B1:B2) {array} = n 1\nA2 n 2\nA3 n 7\n"},
    {"WidthsHeightsHiddenAndMerges",
     [] {
         // The col range min 2 to max 3 expands to B and C; the reversed merge D5:C4 is expected
         // as C4:D5; defaultRowHeight produces no line.
         return XlsxFixture().sheet(
             "S", "<sheetFormatPr defaultRowHeight=\"13.5\"/>"
                  "<cols><col min=\"2\" max=\"3\" width=\"12.7109375\" customWidth=\"1\"/>"
                  "<col min=\"5\" max=\"5\" width=\"9.140625\" hidden=\"1\"/></cols>"
                  "<sheetData><row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                  "<row r=\"4\" hidden=\"1\"><c r=\"A4\"><v>4</v></c></row></sheetData>"
                  "<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"D5:C4\"/></mergeCells>");
     },
     "[S] active\ncol B width 12.7109375\ncol C width 12.7109375\ncol E width 9.140625 hidden\nrow 1 height 30\nA1 n 1\n"
     "row 4 hidden\nA4 n 4\nmerge A1:B2\nmerge C4:D5\n"},
    {"SheetOrderChartSheetsAndActiveTab",
     [] {
         // Expected: the chart sheet is skipped, Sheet1 is read through an absolute relationship
         // target and is the active sheet, and Secret keeps its hidden state.
         XlsxFixture f;
         f.sheet("汇总", "<sheetData/>")
             .sheet("Chart1", "", chartSheet())
             .sheet("Sheet1", "<sheetData><row r=\"1\"><c r=\"A1\"><v>9</v></c></row></sheetData>",
                    absoluteTarget())
             .sheet("Secret", "<sheetData/>", sheetState("hidden"))
             .activeTab(1);
         return f;
     },
     "[汇总]\n[Sheet1] active\nA1 n 9\n[Secret] hidden\n"},
    {"PrefixedElements",
     [] {
         // Namespace-prefixed element names must read exactly like unprefixed ones.
         return XlsxFixture().prefixed().sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                                                    "<c r=\"B1\"><f>A1</f><v>0</v></c></row></sheetData>");
     },
     "[S] active\nA1 s \"x\"\nB1 f A1 = n 0\n"},
    {"DateSystem1904MovesDatesOnly",
     [] {
         // With date1904 only cells whose format is a date shift by 1462 days: A1 0 → 1462, the
         // cached formula result 1 → 1463, the t="d" text 1904-01-01 → 1462, while B1 under "0.00"
         // stays 0.
         return XlsxFixture()
             .workbookPr("date1904=\"1\"")
             .styles(kDateStyles)
             .sheet("S", "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>0</v></c>"
                         "<c r=\"C1\" s=\"1\"><f>A1+1</f><v>1</v></c><c r=\"D1\" s=\"1\" t=\"d\"><v>1904-01-01</v></c>"
                         "</row></sheetData>");
     },
     "[S] active\nA1 n 1462 \"yyyy-mm-dd\"\nB1 n 0 \"0.00\"\nC1 f A1+1 = n 1463 \"yyyy-mm-dd\"\nD1 n 1462 \"yyyy-mm-dd\"\n"},
    {"CellExtensionsAreNotFormulas",
     [] {
         // The f and v inside extLst are ignored, so A1 keeps only its own value 1.
         return XlsxFixture().sheet(
             "S", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v><extLst><ext uri=\"x\" xmlns:xm=\"m\">"
                  "<xm:f>NOT_A_FORMULA</xm:f><v>2</v></ext></extLst></c></row></sheetData>");
     },
     "[S] active\nA1 n 1\n"},
    {"OutOfOrderCellsLastOneWins",
     [] {
         // C1 appears twice; the later value 33 wins, and the dump lists A1 before C1.
         return XlsxFixture().sheet("S", "<sheetData><row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c>"
                                         "<c r=\"C1\"><v>33</v></c></row></sheetData>");
     },
     "[S] active\nA1 n 1\nC1 n 33\n"},
};

class XlsxRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XlsxRead, Dump)
{
    EXPECT_EQ(readDump(GetParam().fixture()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsxRead, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The texts include edge cases that must parse: integers with more digits than a double holds,
// "-0", "1." and ".5". Each is compared with strtod, so it must round the same way.
TEST(XlsxNumbers, ReadExactlyAsTheirDecimalText)
{
    const char* const texts[] = {"0.1", "-0.000001", "123456789012345", "1234567890123456789", "0.30000000000000004",
                                 "1e-7", "2.5E+10", "9007199254740993", "99999.99999", "-0", "1.", ".5"};
    // The cells have no r, so text i lands in column i of row 1.
    std::string row = "<sheetData><row r=\"1\">";
    for (const char* t : texts)
        row += std::string("<c><v>") + t + "</v></c>";
    row += "</row></sheetData>";
    TempDir dir;
    XlsxFixture().sheet("S", row).write(dir / "n.xlsx");
    SharedTables tables;
    auto book = io::xlsx::readXlsx(dir / "n.xlsx", tables);
    for (ColIndex c = 0; c < std::size(texts); ++c) {
        const Cell* cell = book->sheet(0).cell(0, c);
        ASSERT_TRUE(cell) << texts[c];
        // EXPECT_EQ compares with ==, so -0 and 0 are equal here and the sign of zero is not
        // checked.
        EXPECT_EQ(cell->v.number, std::strtod(texts[c], nullptr)) << texts[c];
    }
}

TEST(XlsxSheetNames, NamesOnlySkipChartSheetsAndKeepOrder)
{
    TempDir dir;
    const auto path = dir / "names.xlsx";
    XlsxFixture()
        .sheet("汇总", "<sheetData/>")
        .sheet("图表", "", chartSheet())
        .sheet("Sheet1", "<sheetData/>")
        .write(path);
    EXPECT_EQ(io::xlsx::readXlsxSheetNames(path), (std::vector<std::string>{"汇总", "Sheet1"}));
}

// Sheet 2 is replaced by truncated XML with a row numbered 0; the names must still come back.
TEST(XlsxSheetNames, DoNotReadTheSheetParts)
{
    // A broken worksheet does not stop the names from being read: only the workbook is parsed.
    TempDir dir;
    const auto path = dir / "names.xlsx";
    auto members = XlsxFixture().sheet("A", "<sheetData/>").sheet("B", "<sheetData/>").members();
    members["xl/worksheets/sheet2.xml"] = "<worksheet><sheetData><row r=\"0\">";
    XlsxFixture::write(path, members);
    EXPECT_EQ(io::xlsx::readXlsxSheetNames(path), (std::vector<std::string>{"A", "B"}));
}

} // namespace
