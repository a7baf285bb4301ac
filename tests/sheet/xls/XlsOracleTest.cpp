// Our .xls files against an independent reader (xlrd, strict), and files from an independent
// writer (xlwt) against our reader. Both run Debian's /usr/bin/python3 and skip without it.
#include "XlsTestSupport.h"

#include "sheet/io/xls/XlsIO.h"
#include "sheet/io/xls/XlsPalette.h"
#include "sheet/model/Address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

using namespace sheet;
using namespace sheet::io::xls;

namespace {

// Seventeen significant digits print every double distinctly, so equal text means equal values;
// 0.1 prints as 0.10000000000000001 and 536870911 as 536870911.
std::string number(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Auto prints as auto. An indexed colour is looked up in a default XlsPalette and any other kind
// goes through XlsPalette::resolveRgb; the result prints as upper-case hex padded to six digits,
// so pure red reads FF0000 whichever way the file names it.
std::string rgbText(const Color& c)
{
    if (c.kind == Color::Kind::Auto)
        return "auto";
    const std::uint32_t rgb = c.kind == Color::Kind::Indexed ? XlsPalette().rgbAt(c.indexed) : XlsPalette::resolveRgb(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", rgb);
    return buf;
}

// The lines xlrd_dump.py should print for a workbook, in the same words.
std::vector<std::string> expectedLines(const Workbook& book)
{
    // The first expected line is always datemode 0, so the file is expected to use the 1900 date
    // system.
    std::vector<std::string> out{"datemode 0"};
    const StyleTable& st = book.tables().styles;
    for (std::size_t s = 0; s < book.sheetCount(); ++s) {
        const Worksheet& ws = book.sheet(s);
        // vis is the SheetVisibility value as an integer, and only the sheet at activeSheet
        // expects selected=1.
        out.push_back("sheet " + ws.name() + " vis=" + std::to_string(int(ws.visibility))
                      + " selected=" + (s == book.activeSheet ? "1" : "0"));
        for (RowIndex r = 0; r < ws.rowCount(); ++r) {
            const RowData& row = *ws.row(r);
            for (const Cell& c : row.cells) {
                const std::string at = cellAddressText(r, c.col);
                const Style& style = st.style(c.style);
                const std::string& fmt = st.numFmt(style.numFmt);
                std::string value;
                int ctype = 0;
                // A value type not listed falls to default and continue, so such a cell adds no
                // cell, font, fill or border line.
                switch (c.valueType()) {
                case CellType::Number:
                    // ctype follows the numbers the dump script prints: 1 string, 2 number, 4
                    // boolean, 5 error. A number gets 3 instead of 2 only when
                    // StyleTable::isDateFormat accepts its format string.
                    ctype = StyleTable::isDateFormat(fmt) ? 3 : 2;
                    value = number(c.v.number);
                    break;
                case CellType::String: ctype = 1; value = "\"" + ws.stringOf(c) + "\""; break;
                case CellType::Boolean: ctype = 4; value = c.v.boolean ? "TRUE" : "FALSE"; break;
                case CellType::Error: ctype = 5; value = errorText(c.error); break;
                default: continue;
                }
                out.push_back("cell " + at + " " + std::to_string(ctype) + " " + value + " fmt=" + fmt);
                const Font& f = st.font(style.font);
                // Only a font unlike plain Calibri gets a line; its size is in twentieths of a
                // point, so 12 pt prints 240 and 9.5 pt prints 190.
                if (f.bold || f.italic || f.name != "Calibri")
                    out.push_back("font " + at + " " + f.name + " " + std::to_string(std::lround(f.size * 20)) + " b="
                                  + (f.bold ? "1" : "0") + " i=" + (f.italic ? "1" : "0") + " colour=" + rgbText(f.color));
                const Fill& fill = st.fill(style.fill);
                // Fill appears only with a pattern, and border only with at least one of the four
                // edges drawn; the diagonal isn't compared here.
                if (fill.pattern)
                    out.push_back("fill " + at + " " + std::to_string(fill.pattern) + " " + rgbText(fill.fg));
                const Border& b = st.border(style.border);
                if (b.left.style || b.right.style || b.top.style || b.bottom.style)
                    out.push_back("border " + at + " " + std::to_string(b.left.style) + " " + std::to_string(b.right.style)
                                  + " " + std::to_string(b.top.style) + " " + std::to_string(b.bottom.style));
            }
            // A row line needs an explicit height (not negative) or the hidden flag; a hidden row
            // without its own height takes the sheet's default. The sample's row 8 (hidden, 15 pt)
            // prints height=300 hidden=1, and row numbers here are zero-based.
            if (row.height >= 0 || row.hidden)
                out.push_back("row " + std::to_string(r) + " height="
                              + std::to_string(std::lround((row.height >= 0 ? row.height : ws.defaultRowHeight) * 20))
                              + " hidden=" + (row.hidden ? "1" : "0"));
        }
        for (const CellRect& m : ws.merges())
            out.push_back("merge " + cellAddressText(m.firstRow, m.firstCol) + ":" + cellAddressText(m.lastRow, m.lastCol));
        // Widths are in 256ths of a character, as the file stores them: 12.5 prints width=3200.
        for (const auto& [col, info] : ws.columns())
            out.push_back("col " + std::to_string(col) + " width=" + std::to_string(std::lround(info.width * 256))
                          + " hidden=" + (info.hidden ? "1" : "0"));
    }
    return out;
}

// Splits on newlines; a final newline makes no empty last element, since getline stops at the end
// of input.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(XlsOracle, XlrdReadsOurFileAsWritten)
{
    if (!xlstest::pythonHas("xlrd"))
        GTEST_SKIP() << "/usr/bin/python3 without xlrd";
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    xlstest::fillSample(book);
    // xlrd pads every row to the widest one: a cell in IV65536 would cost it minutes.
    Worksheet& very = *book.findSheet("Very");
    // The last-grid cell is replaced by one on row 10 at column index 200, so a far column is
    // still read while every row stays short.
    very.eraseCell(65535, 255);
    very.setNumber(9, 200, 42);
    writeXls(book, dir / "ours.xls");

    const auto result = xlstest::runPython("xlrd_dump.py", {(dir / "ours.xls").string()});
    // The script's exit status must be 0; on failure only the first 3000 characters of its output
    // are shown.
    ASSERT_EQ(result.status, 0) << result.output.substr(0, 3000);
    const auto actual = lines(result.output);
    // Comparing against a set ignores line order and repeats in the script's output; every missing
    // line counts, but only the first ten are reported.
    const std::set<std::string> present(actual.begin(), actual.end());
    std::size_t missing = 0;
    for (const std::string& want : expectedLines(book))
        if (!present.count(want) && ++missing <= 10)
            ADD_FAILURE() << "xlrd did not read: " << want.substr(0, 300);
    EXPECT_EQ(missing, 0u);
    // Nothing more than we wrote: as many cells as the model holds.
    const auto isCell = [](const std::string& l) { return l.rfind("cell ", 0) == 0; };
    const auto expected = expectedLines(book);
    // rfind at position 0 is a prefix test; an extra cell xlrd found would raise its count above
    // the expected one, which the set check alone cannot see.
    EXPECT_EQ(std::count_if(actual.begin(), actual.end(), isCell), std::count_if(expected.begin(), expected.end(), isCell));
}

// Parses an A1 address and throws, naming it, when no cell is stored there, so a lost cell fails
// the test with a readable message.
const Cell& at(const Worksheet& ws, const char* a1)
{
    const auto a = parseCellAddress(a1);
    const Cell* c = ws.cell(a->row, a->col);
    if (!c)
        throw std::runtime_error(std::string("no cell at ") + a1);
    return *c;
}

TEST(XlsOracle, WeReadWhatXlwtWrites)
{
    if (!xlstest::pythonHas("xlwt"))
        GTEST_SKIP() << "/usr/bin/python3 without xlwt";
    // The fixture is made twice, with the script's second argument 1 or 0 choosing 1904 or 1900
    // dates; SCOPED_TRACE tags each failure with its pass.
    for (const bool dates1904 : {false, true}) {
        SCOPED_TRACE(dates1904 ? "1904 dates" : "1900 dates");
        xlstest::TempDir dir;
        const auto path = dir / "xlwt.xls";
        const auto made = xlstest::runPython("make_xlwt_fixture.py", {path.string(), dates1904 ? "1" : "0"});
        ASSERT_EQ(made.status, 0) << made.output;

        // The names must come back in workbook order, with the Chinese name intact.
        EXPECT_EQ(readXlsSheetNames(path), (std::vector<std::string>{"Sheet1", "中文表", "Hidden"}));
        SharedTables tables;
        const auto book = readXls(path, tables);
        ASSERT_EQ(book->sheetCount(), 3u);
        const Worksheet& ws = book->sheet(0);
        const StyleTable& st = tables.styles;

        EXPECT_EQ(at(ws, "A1").v.number, 1);
        EXPECT_EQ(at(ws, "B1").v.number, 2.5);
        EXPECT_EQ(at(ws, "C1").v.number, -1234567.891);
        EXPECT_EQ(ws.stringOf(at(ws, "D1")), "text");
        EXPECT_EQ(ws.stringOf(at(ws, "E1")), "中文");
        EXPECT_EQ(at(ws, "F1").type, CellType::Boolean);
        EXPECT_TRUE(at(ws, "F1").v.boolean);

        const std::pair<const char*, const char*> formulas[] = {
            {"A2", "A1+B1*2"},
            {"B2", "SUM(A1:C1)"},
            {"C2", "IF(A1>0,\"pos\",\"neg\")"},
            {"D2", "中文表!A1*2"},
            {"E2", "VLOOKUP(A1,$A$1:$C$3,2,FALSE)"},
        };
        for (const auto& [where, text] : formulas) {
            const Cell& c = at(ws, where);
            ASSERT_EQ(c.type, CellType::Formula) << where;
            EXPECT_EQ(ws.formulaOf(c), text) << where;
        }

        // Dates shift to the 1900 system; other numbers stay.
        const Cell& date = at(ws, "A3");
        // The two date systems differ by 1462 days, so 40000 in a 1904 file must become 40000 +
        // 1462 = 41462.
        EXPECT_EQ(date.v.number, dates1904 ? 41462 : 40000);
        EXPECT_EQ(st.numFmt(st.style(date.style).numFmt), "YYYY-MM-DD");

        // B3 carries each style part the fixture sets, and rgbText compares its colours by RGB
        // rather than by palette index.
        const Style& s = st.style(at(ws, "B3").style);
        EXPECT_EQ(st.numFmt(s.numFmt), "0.00");
        const Font& f = st.font(s.font);
        EXPECT_EQ(f.name, "Arial");
        EXPECT_TRUE(f.bold);
        EXPECT_TRUE(f.italic);
        EXPECT_EQ(rgbText(f.color), "FF0000");
        const Fill& fill = st.fill(s.fill);
        EXPECT_EQ(fill.pattern, 1);
        EXPECT_EQ(rgbText(fill.fg), "FFFF00");
        const Border& b = st.border(s.border);
        EXPECT_EQ(b.left.style, 1);
        EXPECT_EQ(b.right.style, 2);
        EXPECT_EQ(b.top.style, 5);
        EXPECT_EQ(b.bottom.style, 6);
        EXPECT_EQ(s.alignment.horizontal, 2);
        EXPECT_EQ(s.alignment.vertical, 2) << "top";
        EXPECT_TRUE(s.alignment.wrap);

        ASSERT_EQ(ws.merges().size(), 1u);
        EXPECT_EQ(ws.merges()[0], (CellRect{4, 0, 5, 2}));
        // Width 5000 is in 256ths of a character; row 3's height of 600 is in twentieths, which is
        // 30 pt.
        EXPECT_EQ(std::lround(ws.columns().at(0).width * 256), 5000);
        EXPECT_TRUE(ws.columns().at(3).hidden);
        EXPECT_EQ(std::lround(ws.row(2)->height * 20), 600);

        const Worksheet& cn = book->sheet(1);
        EXPECT_EQ(cn.name(), "中文表");
        EXPECT_EQ(cn.stringOf(at(cn, "A2")), "文字1");
        EXPECT_EQ(cn.stringOf(at(cn, "A2000")), "文字1999");
        // Both 9000-character strings are longer than one .xls record holds, so reading them means
        // joining the continuation records.
        std::string longChinese;
        for (int i = 0; i < 9000; ++i)
            longChinese += "长";
        EXPECT_EQ(cn.stringOf(at(cn, "B1")), longChinese);
        EXPECT_EQ(cn.stringOf(at(cn, "B2")), std::string(9000, 'L'));
        EXPECT_EQ(book->sheet(2).visibility, SheetVisibility::Hidden);
    }
}

} // namespace
