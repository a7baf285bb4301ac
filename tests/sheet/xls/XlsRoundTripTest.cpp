/*
 * Writes workbooks with writeXls and reads them back with readXls into separate SharedTables, then
 * compares both sides through xlstest::dump and difference, so any lost detail shows as a
 * differing line. The other tests check what the writer refuses: content past 65536 rows or 256
 * columns, an empty workbook, and bad or duplicate sheet names. They also check what it leaves out
 * (formats past the grid) and how it falls back: formulas it can't store keep their cached value,
 * and cell formats past kMaxCellXfs keep only their number format. A last test checks which sheet
 * becomes active when the chosen one is hidden.
 */
#include "XlsTestSupport.h"

#include "sheet/io/xls/XlsIO.h"
#include "sheet/io/xls/XlsStyleWriter.h"
#include "sheet/io/xls/XlsWriter.h"
#include "sheet/model/SheetError.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheet::io::xls;

namespace {

// A cell holding only a number, given to setFormula as the formula's cached result.
Cell cachedNumber(double v)
{
    Cell c;
    c.type = CellType::Number;
    c.v.number = v;
    return c;
}

TEST(XlsRoundTrip, EverythingTheWriterCarriesReadsBack)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    xlstest::fillSample(book);
    const auto path = dir / "sample.xls";
    writeXls(book, path);

    // Reading into fresh SharedTables stops ids and strings interned while writing from making the
    // two dumps agree by accident.
    SharedTables other;
    const auto back = readXls(path, other);
    EXPECT_EQ(back->format(), FileFormat::Xls);
    // dump prints both workbooks the same way, so any detail the file lost appears as a differing
    // line; an empty string means there is none.
    EXPECT_EQ(xlstest::difference(xlstest::dump(book), xlstest::dump(*back)), "");
}

TEST(XlsRoundTrip, SheetNamesWithoutCells)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    xlstest::fillSample(book);
    writeXls(book, dir / "names.xls");
    EXPECT_EQ(readXlsSheetNames(dir / "names.xls"),
              (std::vector<std::string>{"数据", "Other sheet", "隐藏", "Very", "Strings"}));
}

TEST(XlsRoundTrip, FormulaTheFileCannotHoldKeepsItsValue)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& ws = book.appendSheet("Sheet1");
    // An unknown function, a reference into another workbook and row 70000, past the 65536 rows of
    // .xls: each is expected back as a plain cell of its cached type and value, not as a formula.
    ws.setFormula(0, 0, "MYFUNC(B1)", cachedNumber(7));
    Cell text;
    text.type = CellType::String;
    text.v.string = tables.strings.intern("from cache");
    ws.setFormula(1, 0, "[1]Book!A1", text);
    ws.setFormula(2, 0, "A70000", cachedNumber(1));
    writeXls(book, dir / "values.xls");

    SharedTables other;
    const auto back = readXls(dir / "values.xls", other);
    const Worksheet& rs = back->sheet(0);
    ASSERT_TRUE(rs.cell(0, 0) && rs.cell(1, 0) && rs.cell(2, 0));
    EXPECT_EQ(rs.cell(0, 0)->type, CellType::Number);
    EXPECT_EQ(rs.cell(0, 0)->v.number, 7);
    EXPECT_EQ(rs.cell(1, 0)->type, CellType::String);
    EXPECT_EQ(rs.stringOf(*rs.cell(1, 0)), "from cache");
    EXPECT_EQ(rs.cell(2, 0)->type, CellType::Number);
}

TEST(XlsRoundTrip, ContentOutsideTheGridIsRefused)
{
    xlstest::TempDir dir;
    struct Case {
        const char* name;
        RowIndex row;
        ColIndex col;
    };
    // Row 65536 and column 256 are zero-based, so each is one past the 65536 by 256 .xls grid.
    for (const Case c : {Case{"row 65537", 65536, 0}, Case{"column IW", 0, 256}}) {
        SCOPED_TRACE(c.name);
        SharedTables tables;
        // The book is made as Xlsx so the model accepts the cell; writeXls must throw SheetError
        // with OutsideGrid, and reaching ADD_FAILURE means it wrote the file instead.
        Workbook book(tables, FileFormat::Xlsx);
        book.appendSheet("Sheet1").setNumber(c.row, c.col, 1);
        try {
            writeXls(book, dir / "big.xls");
            ADD_FAILURE() << "written";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::OutsideGrid);
        }
    }
}

TEST(XlsRoundTrip, FormatsOutsideTheGridAreLeftOut)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("Sheet1");
    Style s;
    s.numFmt = tables.styles.internNumFmt("0.0");
    Cell blank;
    // A styled blank in column 300 and a width on column 1000 lie past column 256; only A1's
    // number should reach the file, and no column entries at all.
    blank.col = 300;
    blank.style = tables.styles.intern(s);
    ws.setCell(0, blank);
    ws.setNumber(0, 0, 5);
    ws.columns()[1000].width = 20;
    writeXls(book, dir / "formats.xls");
    SharedTables other;
    const auto back = readXls(dir / "formats.xls", other);
    EXPECT_EQ(back->sheet(0).row(0)->cells.size(), 1u);
    EXPECT_TRUE(back->sheet(0).columns().empty());
}

TEST(XlsRoundTrip, BadWorkbooksAreRefusedBeforeWriting)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook empty(tables, FileFormat::Xls);
    // An empty workbook is refused with no file left behind, so the checks must run before
    // anything is written.
    EXPECT_THROW(writeXls(empty, dir / "empty.xls"), SheetError);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.xls"));

    struct Case {
        const char* name;
        std::vector<std::string> sheets;
        ErrorKind expected;
    };
    const Case cases[] = {
        {"name too long", {std::string(32, 'n')}, ErrorKind::InvalidName},
        {"forbidden character", {"a/b"}, ErrorKind::InvalidName},
        {"same name twice", {"Data", "DATA"}, ErrorKind::DuplicateName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book(tables, FileFormat::Xls);
        for (const auto& name : c.sheets)
            book.appendSheet(name);
        try {
            writeXls(book, dir / "bad.xls");
            ADD_FAILURE() << "written";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.kind(), c.expected);
        }
    }
}

TEST(XlsRoundTrip, MoreFormatsThanTheFileHoldsKeepTheirNumberFormats)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& ws = book.appendSheet("Formats");
    const char* formats[] = {"0.0", "0.000", "yyyy-mm-dd", "0%"};
    // kMaxCellXfs + 100 distinct styles: the size steps by a quarter point over i % 1000 (6 to
    // 255.75) and the rotation changes every thousand, so no two styles merge into one.
    const std::size_t count = XlsStyleWriter::kMaxCellXfs + 100;
    for (std::size_t i = 0; i < count; ++i) {
        Font f;
        f.size = 6 + double(i % 1000) / 4;
        Style s;
        s.font = tables.styles.internFont(f);
        s.alignment.rotation = std::uint8_t(i / 1000);
        s.numFmt = tables.styles.internNumFmt(formats[i % 4]);
        ws.setNumber(RowIndex(i), 0, double(i), tables.styles.intern(s));
    }
    writeXls(book, dir / "formats.xls");
    SharedTables other;
    const auto back = readXls(dir / "formats.xls", other);
    const Worksheet& rs = back->sheet(0);
    // The first style, both sides of the limit and the last row; past the limit the font falls
    // back to 11 pt while formats[i % 4] still holds.
    for (std::size_t i : {std::size_t(0), XlsStyleWriter::kMaxCellXfs - 1, XlsStyleWriter::kMaxCellXfs, count - 1}) {
        SCOPED_TRACE(i);
        const Style& s = other.styles.style(rs.cell(RowIndex(i), 0)->style);
        EXPECT_EQ(other.styles.numFmt(s.numFmt), formats[i % 4]);
        const double size = other.styles.font(s.font).size;
        if (i < XlsStyleWriter::kMaxCellXfs)
            EXPECT_EQ(size, 6 + double(i % 1000) / 4);
        else
            EXPECT_EQ(size, 11) << "past the limit only the number format stays";
    }
}

TEST(XlsRoundTrip, TinyWorkbookLivesInTheMiniStream)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    book.appendSheet("S").setNumber(0, 0, 1);
    // 4096 bytes is the compound-file cutoff below which a stream goes into the mini stream, so
    // this round trip takes that path.
    EXPECT_LT(XlsWriter(book).workbookStream().size(), 4096u);
    writeXls(book, dir / "tiny.xls");
    SharedTables other;
    EXPECT_EQ(xlstest::difference(xlstest::dump(book), xlstest::dump(*readXls(dir / "tiny.xls", other))), "");
}

TEST(XlsRoundTrip, ActiveHiddenSheetGivesWayToAVisibleOne)
{
    xlstest::TempDir dir;
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    book.appendSheet("A").visibility = SheetVisibility::Hidden;
    book.appendSheet("B");
    // Sheet A is both active and hidden; the file must make B, at index 1, the active sheet while
    // A stays hidden.
    book.activeSheet = 0;
    writeXls(book, dir / "active.xls");
    SharedTables other;
    const auto back = readXls(dir / "active.xls", other);
    EXPECT_EQ(back->activeSheet, 1u);
    EXPECT_EQ(back->sheet(0).visibility, SheetVisibility::Hidden);
}

} // namespace
