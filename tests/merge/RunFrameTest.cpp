// The run frame's rules that need no source files: names, counts, measurements of a sheet.
#include "MergeTestSupport.h"
#include "RecordingHost.h"
#include "merge/FuzzyChainMerge.h"
#include "merge/ResultFile.h"
#include "merge/RunFrame.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

using merge::FuzzyChainMerge;
using merge::ResultFile;
using merge::RunFrame;
using merge::SourceRow;

// As the cases show, a path counts as xlsx when it holds ".xlsx" or ".XLSX" anywhere, even in a
// folder name. Mixed case does not count, the ticked flag is ignored, and an empty list gives
// ".xls".
TEST(ResultFile, ExtensionFollowsAnyRowHoldingXlsx)
{
    struct Case {
        const char* name;
        std::vector<SourceRow> rows;
        const char* extension;
    };
    const Case cases[] = {
        {"empty list", {}, ".xls"},
        {"only xls", {{"/d/a.xls", true}, {"/d/b.xls", true}}, ".xls"},
        {"one xlsx among xls", {{"/d/a.xls", true}, {"/d/b.xlsx", true}}, ".xlsx"},
        {"upper case", {{"/d/B.XLSX", true}}, ".xlsx"},
        {"mixed case does not count", {{"/d/a.Xlsx", true}}, ".xls"},
        {"unticked row still counts", {{"/d/a.xls", true}, {"/d/b.xlsx", false}}, ".xlsx"},
        {"folder named like a workbook", {{"/d/a.xlsx/b.xls", true}}, ".xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultFile::extensionFor(c.rows), QString::fromLatin1(c.extension)) << c.name;
    // Each extension has its own template file name.
    EXPECT_EQ(ResultFile::templateName(".xlsx"), "test.xlsx");
    EXPECT_EQ(ResultFile::templateName(".xls"), "test00.xls");
}

TEST(ResultFile, NameHasDayMonthHourSecondOnly)
{
    const QDateTime t(QDate(2024, 3, 3), QTime(14, 7, 5));
    // The minutes are left out of the name, so a time and the same time 41 minutes later both give
    // "03031405".
    EXPECT_EQ(ResultFile::fileName(t, ".xlsx"), "VQOSKEL03031405.xlsx");
    // Same hour, another minute, same second: the same name.
    EXPECT_EQ(ResultFile::fileName(t.addSecs(60 * 41), ".xls"), "VQOSKEL03031405.xls");
    // Day, month, hour and second in that order: 31, 12, 23 and 59, with the minute 59 dropped.
    EXPECT_EQ(ResultFile::timeStamp(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))), "31122359");
}

TEST(RunFrame, ReportAndProgressTexts)
{
    EXPECT_EQ(RunFrame::reportLine("C:\\a\\b.xls", true), "C:\\a\\b.xls--------合并OK");
    EXPECT_EQ(RunFrame::reportLine("C:\\a\\b.xls", false), "C:\\a\\b.xls--------不成功，需重新合并");
    // The index is zero-based, and the text shows it plus one over the total, so 0 of 12 reads
    // 1/12.
    EXPECT_EQ(RunFrame::progressText(0, 12), "进度：（1/12）");
}

TEST(RunFrame, OutcomeTestNeedsAnOpenWorkbookWithNames)
{
    sheet::SharedTables tables;
    sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
    book.appendSheet("Sheet1");
    book.appendSheet("汇总");
    // Each sheet name is followed by "//", and the text also starts with one.
    EXPECT_EQ(RunFrame::joinedSheetNames(book), "//Sheet1//汇总//");
    EXPECT_TRUE(RunFrame::outcomeTest(&book));
    // A workbook that failed to open arrives as null and fails the test.
    EXPECT_FALSE(RunFrame::outcomeTest(nullptr));
}

TEST(RunFrame, GridRowsFollowThePathOnly)
{
    // The row limit is chosen by the same path rule as the result extension: 1048576 rows for
    // xlsx, 65536 otherwise.
    EXPECT_EQ(RunFrame::gridRows("/d/a.xlsx"), 1048576);
    EXPECT_EQ(RunFrame::gridRows("/d/A.XLSX"), 1048576);
    EXPECT_EQ(RunFrame::gridRows("/d/a.xlsx/b.xls"), 1048576);
    EXPECT_EQ(RunFrame::gridRows("/d/a.xls"), 65536);
    EXPECT_EQ(RunFrame::gridRows("/d/a.Xlsx"), 65536);
}

TEST(RunFrame, RowCountTexts)
{
    struct Case {
        const char* text;
        std::optional<long> count;
    };
    // Surrounding spaces are trimmed; empty text, signs, fractions and trailing letters give no
    // count. Too many digits clamp to 1000000000 rather than failing.
    const Case cases[] = {{"0", 0L},           {"30", 30L},          {" 7 ", 7L},        {"", std::nullopt},
                          {"abc", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {"2x", std::nullopt},
                          {"99999999999999999999", 1000000000L}};
    for (const Case& c : cases)
        EXPECT_EQ(RunFrame::parseRowCount(QString::fromUtf8(c.text)), c.count) << '"' << c.text << '"';
}

class SheetMeasures : public ::testing::Test {
protected:
    sheet::SharedTables tables;
    sheet::Workbook book{tables, sheet::FileFormat::Xlsx};
    sheet::Worksheet& ws = book.appendSheet("Sheet1");
};

// An empty sheet still measures one row and one column, and the first free row is row 1.
TEST_F(SheetMeasures, EmptySheet)
{
    EXPECT_EQ(RunFrame::FindLastRow(ws), 1);
    EXPECT_EQ(RunFrame::usedWidth(ws), 1);
    EXPECT_EQ(RunFrame::firstFreeRow(ws), 1);
}

TEST_F(SheetMeasures, LastRowLooksAtEveryColumn)
{
    // The setters take zero-based row and column, while the measures are one-based, so column
    // index 12 (M) gives a width of 13.
    ws.setNumber(4, 0, 1);    // A5
    ws.setString(9, 12, "x"); // M10: right of column J, still data
    EXPECT_EQ(RunFrame::FindLastRow(ws), 10);
    EXPECT_EQ(RunFrame::usedWidth(ws), 13);
}

TEST_F(SheetMeasures, FormatsAloneAreNoDataButTakeRoom)
{
    ws.setNumber(2, 1, 1);                                                  // B3
    sheet::Font boldFont;
    boldFont.bold = true;
    sheet::Style style;
    style.font = tables.styles.internFont(boldFont);
    const auto bold = tables.styles.intern(style);
    sheet::Cell formatted;
    formatted.col = 5;
    formatted.style = bold;
    ws.setCell(7, formatted);                                               // F8, format only
    // The style-only cell at F8 does not move the last data row past 3, yet it widens the sheet to
    // 6 and puts the first free row at 9, one below it.
    EXPECT_EQ(RunFrame::FindLastRow(ws), 3);
    EXPECT_EQ(RunFrame::usedWidth(ws), 6);   // from column A, though the used range starts at B
    EXPECT_EQ(RunFrame::firstFreeRow(ws), 9);
}

TEST_F(SheetMeasures, MergedAreasTakeRoom)
{
    ws.setString(0, 0, "title");
    ws.setNumber(1, 1, 2);                   // B2
    ws.merges().push_back({0, 0, 0, 3});     // A1:D1, covered cells not stored
    ws.merges().push_back({1, 0, 3, 0});     // A2:A4
    // Merges take room without being data: A2:A4 pushes the first free row to 5 while the last
    // data row stays 2, and A1:D1 gives the width of 4.
    EXPECT_EQ(RunFrame::FindLastRow(ws), 2);
    EXPECT_EQ(RunFrame::usedWidth(ws), 4);
    EXPECT_EQ(RunFrame::firstFreeRow(ws), 5);
}

TEST_F(SheetMeasures, FormulaCountsAsData)
{
    sheet::Cell cached;
    cached.type = sheet::CellType::String;
    cached.v.string = tables.strings.intern("");
    // A formula whose cached result is an empty string still counts as a filled row.
    ws.setFormula(5, 0, "\"\"", cached);   // A6 ="" is not blank
    EXPECT_EQ(RunFrame::FindLastRow(ws), 6);
}

// What the result's format stores decides, counted in UTF-16 units as the writers count.
TEST_F(SheetMeasures, ResultCanHoldOnlyWhatItsFormatStores)
{
    // Each 中 is one UTF-16 unit, so 32,767 of them fit; each emoji is two units, so 16,384 of them
    // make 32,768 and do not fit.
    std::string han, emoji;
    for (int k = 0; k < 32767; ++k)
        han += "中";
    for (int k = 0; k < 16384; ++k)
        emoji += "\U0001F600";  // two units each: 32,768 in all
    ws.setString(0, 0, "ok");
    ws.setString(2, 0, std::string(32768, 'x'));  // A3
    sheet::Cell cached;
    cached.cachedType = sheet::CellType::Number;
    cached.v.number = 2;
    std::string sum = "1";
    while (sum.size() <= 8192)
        sum += "+1";
    ws.setFormula(4, 2, sum, cached);               // C5
    ws.setString(6, 1, han);                        // B7: fits
    ws.setString(8, 0, emoji);                      // A9
    ws.setFormula(10, 0, "\"" + std::string(32768, 'y') + "\"", cached);  // A11, a short result

    struct Case {
        const char* name;
        long firstRow, lastRow, columns;
        bool valuesOnly, xlsx, xls;
    };
    // A 32,768-unit text fails both formats. The formula of more than 8,192 characters in C5 fails
    // only xlsx, and it passes when values only is set or when the block stops at column B. The
    // row range alone never makes the answer false, as the last case shows.
    const Case cases[] = {
        {"plain rows", 1, 2, 3, false, true, true},
        {"long text", 1, 3, 1, false, false, false},
        {"long text, values only", 3, 3, 1, true, false, false},
        {"long formula", 4, 5, 3, false, false, true},
        {"long formula, values only", 4, 5, 3, true, true, true},
        {"long formula right of the block", 4, 5, 2, false, true, true},
        {"32,767 wide characters", 7, 7, 2, false, true, true},
        {"32,768 units of emoji", 9, 9, 1, true, false, false},
        {"long formula text, short result", 11, 11, 1, false, false, true},
        {"rows past the sheet", 12, 70000, 3, false, true, true},
    };
    for (const char* ext : {".xlsx", ".xls"}) {
        mergetest::Sandbox box;
        mergetest::RecordingHost host;
        // The single source's extension decides the result format, so the same sheet is judged
        // once against each format.
        RunFrame frame(host, box.env(), {{box.source(QStringLiteral("a") + ext), true}});
        ASSERT_TRUE(frame.makeResultFile()) << ext;
        ASSERT_TRUE(frame.mergeBookPath().endsWith(ext)) << ext;
        for (const Case& c : cases)
            EXPECT_EQ(frame.resultCanHold(ws, c.firstRow, c.lastRow, c.columns, c.valuesOnly),
                      ext == std::string(".xlsx") ? c.xlsx : c.xls)
                << ext << ": " << c.name;
    }
}

TEST(FuzzyChainBlocks, RangesByKind)
{
    sheet::SharedTables tables;
    sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
    sheet::Worksheet& ws = book.appendSheet("Sheet1");
    // With the only value at F120, the last row is 120 and the width is 6.
    ws.setNumber(119, 5, 1);   // F120: L = 120, C = 6
    struct Case {
        FuzzyChainMerge::BlockKind kind;
        long header, footer;
        const char* range;
    };
    using K = FuzzyChainMerge::BlockKind;
    // First runs from row 1 to L minus the footer, Middle from H plus 1 to L minus the footer, and
    // Last from H plus 1 to L. The start is written relative and the end absolute, for example
    // A3:$F$118 for H=2, F=2.
    const Case cases[] = {{K::First, 2, 2, "A1:$F$118"},  {K::Middle, 2, 2, "A3:$F$118"}, {K::Last, 2, 2, "A3:$F$120"},
                          {K::First, 0, 0, "A1:$F$120"},  {K::Last, 119, 5, "A120:$F$120"}};
    for (const Case& c : cases) {
        const auto block = RunFrame::blockOf(ws, c.kind, c.header, c.footer);
        ASSERT_TRUE(block) << c.range;
        EXPECT_EQ(block->range, c.range);
    }
    // An end above the start: the block is left out.
    EXPECT_FALSE(RunFrame::blockOf(ws, K::Middle, 100, 30));
    // A First block with a footer of 120 would end at row 0.
    EXPECT_FALSE(RunFrame::blockOf(ws, K::First, 0, 120));
    // A Last block with a header of 120 would start at row 121, below L.
    EXPECT_FALSE(RunFrame::blockOf(ws, K::Last, 120, 0));
}

TEST(FuzzyChainBlocks, KindsAcrossRowsAndPositions)
{
    sheet::SharedTables tables;
    sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
    for (int s = 1; s <= 3; ++s)
        book.appendSheet("S" + std::to_string(s)).setNumber(4, 0, s);   // five rows each
    merge::FuzzyChainOptions all;
    const auto firstRows = [](const std::vector<FuzzyChainMerge::Block>& blocks) {
        std::vector<long> rows;
        for (const auto& b : blocks)
            rows.push_back(b.firstRow * 100 + b.lastRow);
        return rows;
    };
    // H = 1, F = 1: first 1..4, middle 2..4, last 2..5.
    EXPECT_EQ(firstRows(FuzzyChainMerge::blocksOf(book, 0, 1, all, 1, 1)), (std::vector<long>{104, 204, 205}));
    // Each pair is encoded as firstRow*100+lastRow, so 104 means rows 1 to 4. Called with 1 and 3,
    // every sheet gets the middle range 2 to 4.
    EXPECT_EQ(firstRows(FuzzyChainMerge::blocksOf(book, 1, 3, all, 1, 1)), (std::vector<long>{204, 204, 204}));

    merge::FuzzyChainOptions part;
    part.allSheets = false;
    // Positions are zero-based, so index 1 picks the second sheet.
    part.positions[1] = true;    // sheet 2
    part.positions[4] = true;    // sheet 5: beyond this workbook
    // The one sheet picked is the first block of the call, so it keeps its header and runs from
    // row 1 to 4.
    EXPECT_EQ(firstRows(FuzzyChainMerge::blocksOf(book, 0, 2, part, 1, 1)), (std::vector<long>{104}));
    // The last pick lies beyond the sheets, so nothing keeps the footer.
    EXPECT_EQ(firstRows(FuzzyChainMerge::blocksOf(book, 1, 2, part, 1, 1)), (std::vector<long>{204}));

    merge::FuzzyChainOptions none;
    none.allSheets = false;
    // Part mode with no position set picks no sheet, so no block is made.
    EXPECT_TRUE(FuzzyChainMerge::blocksOf(book, 0, 1, none, 0, 0).empty());
}
