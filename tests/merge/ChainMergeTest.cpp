// Whole chain-by-sheet-name runs on small generated workbooks, read back from the result file by
// an independent reader where one is installed.
#include "ChainTestSupport.h"
#include "MergeTestSupport.h"
#include "RecordingHost.h"
#include "merge/ChainMerge.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Worksheet.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

using namespace mergetest;
using chaintest::SheetColumns;
using chaintest::Texts;
using merge::ChainMerge;
using merge::ChainSheet;
using merge::MergeOptions;
using merge::SourceRow;

namespace {

// Builds the chosen-sheet entry from UTF-8 literals: the sheet name, then the header count and
// footer count as text, the way a user types them.
ChainSheet chosen(const char* name, const char* header, const char* footer)
{
    return {QString::fromUtf8(name), QString::fromUtf8(header), QString::fromUtf8(footer)};
}

// Column A of the sheet called `name`; fails the test when there is none.
Texts column(const SheetColumns& sheets, const std::string& name)
{
    // Returns the first sheet with that name; sheet names in the result are compared exactly.
    for (const auto& [sheetName, texts] : sheets)
        if (sheetName == name)
            return texts;
    ADD_FAILURE() << "no sheet " << name;
    return {};
}

// Gives the sheet names in the order the workbook lists them, which is the order the first book
// supplies to the merge.
QStringList sheetNames(const std::vector<SheetSpec>& sheets)
{
    QStringList names;
    for (const SheetSpec& s : sheets)
        names << QString::fromStdString(s.name);
    return names;
}

} // namespace

// A fixture for one chain run. The sandbox supplies the folders and the template, `rows` stands
// for the list of sources, and the host records everything the merge shows or reports.
class ChainRun : public ::testing::Test {
protected:
    // Writes each source and lists it, ticked unless said otherwise. The first one added gives
    // the first book's sheet names, as the file page reads them.
    void add(const QString& name, const std::vector<SheetSpec>& sheets, bool ticked = true)
    {
        // The file is written into the sandbox's source folder before it is listed, so every
        // listed path exists unless a test lists one by hand.
        const QString path = box.source(name);
        writeBook(path, sheets);
        // Only the first source added sets firstBook, even when that source is unticked.
        if (rows.empty())
            firstBook = sheetNames(sheets);
        rows.push_back({path, ticked});
    }

    // Each call builds a new ChainMerge on the same host and sandbox, so a test that runs several
    // times has to reset `host` itself.
    ChainMerge::Outcome run(const std::vector<ChainSheet>& chosenSheets, const MergeOptions& options = {})
    {
        return ChainMerge(host, box.env()).run(rows, options, firstBook, chosenSheets);
    }

    // Joins the host's messages, to explain a failed assertion.
    std::string why() const { return host.messages.join(QLatin1Char('\n')).toStdString(); }

    // The expected report lists the ticked rows only, in list order, each with the success suffix.
    QStringList okLines() const
    {
        QStringList expected;
        for (const SourceRow& row : rows)
            if (row.ticked)
                expected << row.path + "--------合并OK";
        return expected;
    }

    Sandbox box;
    RecordingHost host;
    std::vector<SourceRow> rows;
    QStringList firstBook;
};

// Each case writes its own sources and checks column A of every result sheet together with the
// report lines.
TEST_F(ChainRun, BlocksBySheetNameAndPosition)
{
    struct Source {
        const char* file;
        std::vector<SheetSpec> sheets;
        bool ticked = true;
    };
    struct Case {
        const char* name;
        std::vector<Source> sources;
        std::vector<ChainSheet> chosen;
        SheetColumns expected;
    };
    // Worked example, two sources with header 1 and footer 1 on five rows: the first keeps its
    // header and loses its footer (a1..a4), the last loses its header and keeps its footer
    // (b2..b5). A middle source would lose both. Result sheets follow the first book's order, not
    // the chosen order, and the template's Sheet1 comes last.
    const std::vector<Case> cases = {
        {"one source: header kept, footer left out",
         {{"a.xlsx", {labelled("S1", "a", 5), labelled("S2", "p", 3)}}},
         {chosen("S1", "1", "1")},
         {{"S1", {"a1", "a2", "a3", "a4"}}, {"S2", {}}, {"Sheet1", {}}}},
        {"two sources: a first and a last block, no middle",
         {{"a.xlsx", {labelled("S1", "a", 5)}}, {"b.xlsx", {labelled("S1", "b", 5)}}},
         {chosen("S1", "1", "1")},
         {{"S1", {"a1", "a2", "a3", "a4", "b2", "b3", "b4", "b5"}}, {"Sheet1", {}}}},
        {"three sources, each sheet with its own counts, in chosen order",
         {{"a.xlsx", {labelled("S1", "a", 4), labelled("S2", "p", 4)}},
          {"b.xlsx", {labelled("S1", "b", 4), labelled("S2", "q", 4)}},
          {"c.xlsx", {labelled("S2", "r", 4), labelled("S1", "c", 4)}}},
         {chosen("S2", "0", "2"), chosen("S1", "1", "0")},
         {{"S1", {"a1", "a2", "a3", "a4", "b2", "b3", "b4", "c2", "c3", "c4"}},
          {"S2", {"p1", "p2", "q1", "q2", "r1", "r2", "r3", "r4"}},
          {"Sheet1", {}}}},
        {"H = 0 and F = 0: plain chaining",
         {{"a.xlsx", {labelled("S1", "a", 2)}}, {"b.xlsx", {labelled("S1", "b", 2)}},
          {"c.xlsx", {labelled("S1", "c", 2)}}},
         {chosen("S1", "0", "0")},
         {{"S1", {"a1", "a2", "b1", "b2", "c1", "c2"}}, {"Sheet1", {}}}},
        {"unticked first row: no header, the first block at row 1",
         {{"a.xlsx", {labelled("S1", "a", 3)}, false}, {"b.xlsx", {labelled("S1", "b", 3)}},
          {"c.xlsx", {labelled("S1", "c", 3)}}},
         {chosen("S1", "1", "1")},
         {{"S1", {"b2", "c2", "c3"}}, {"Sheet1", {}}}},
        {"unticked last row: no footer",
         {{"a.xlsx", {labelled("S1", "a", 3)}}, {"b.xlsx", {labelled("S1", "b", 3)}},
          {"c.xlsx", {labelled("S1", "c", 3)}, false}},
         {chosen("S1", "1", "1")},
         {{"S1", {"a1", "a2", "b2"}}, {"Sheet1", {}}}},
        {"a name in another letter case is passed over",
         {{"a.xlsx", {labelled("Data", "a", 2)}}, {"b.xlsx", {labelled("data", "b", 2)}},
          {"c.xlsx", {labelled("Data", "c", 2)}}},
         {chosen("Data", "0", "0")},
         {{"Data", {"a1", "a2", "c1", "c2"}}, {"Sheet1", {}}}},
        {"a longer name that begins with the chosen one is no match",
         {{"a.xlsx", {labelled("Data1", "a", 2)}}, {"b.xlsx", {labelled("Data10", "b", 2)}}},
         {chosen("Data1", "0", "0")},
         {{"Data1", {"a1", "a2"}}, {"Sheet1", {}}}},
        {"nothing chosen: every first-book name still gets its empty sheet",
         {{"a.xlsx", {labelled("S1", "a", 2), labelled("S2", "b", 2)}}, {"b.xlsx", {labelled("S1", "b", 2)}}},
         {},
         {{"S1", {}}, {"S2", {}}, {"Sheet1", {}}}},
        {"first-book names like the ones new sheets get all keep their data",
         {{"a.xlsx", {labelled("Sheet2", "a", 2), labelled("汇总", "h", 2)}}},
         {chosen("Sheet2", "0", "0"), chosen("汇总", "0", "0")},
         {{"Sheet2", {"a1", "a2"}}, {"汇总", {"h1", "h2"}}, {"Sheet1", {}}}},
        {"a chosen name the first book lacks gets a sheet of its own",
         {{"a.xlsx", {labelled("S1", "a", 2)}}, {"b.xlsx", {labelled("S1", "b", 2), labelled("旧表", "o", 2)}}},
         {chosen("S1", "0", "0"), chosen("旧表", "0", "0")},
         {{"S1", {"a1", "a2", "b1", "b2"}}, {"旧表", {"o1", "o2"}}, {"Sheet1", {}}}},
    };
    // The fixture state carries over from case to case, so the rows, the first book and the host
    // are all reset before the sources are added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.clear();
        firstBook.clear();
        host = RecordingHost();
        for (const Source& s : c.sources)
            add(s.file, s.sheets, s.ticked);
        const auto outcome = run(c.chosen);
        ASSERT_TRUE(outcome.written) << why();
        EXPECT_EQ(chaintest::readBack(outcome.mergeBookPath), c.expected);
        // The host must report one success line per ticked row, and nothing for unticked ones.
        EXPECT_EQ(host.lines, okLines());
    }
}

// In the expected result the blocks go below the template sheet's own content, and the slot for
// that name gets a default-style name.
TEST(ChainTemplate, NameTheTemplateHasTakesTheBlocksBelowItsContent)
{
    Sandbox box;
    // The template lives in the program folder as test.xlsx, with one cell of old content.
    writeBook(box.paths.programDir + "/test.xlsx", {{"Sheet1", {{"old"}}}});
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx");
    writeBook(a, {labelled("数据", "d", 2), labelled("Sheet1", "s", 2)});
    writeBook(b, {labelled("Sheet1", "t", 2)});
    RecordingHost host;
    // Both sources are ticked, the first book names 数据 and Sheet1, and both sheets are chosen with
    // no header or footer.
    const auto outcome = ChainMerge(host, box.env())
                             .run({{a, true}, {b, true}}, {}, {"数据", "Sheet1"},
                                  {chosen("数据", "0", "0"), chosen("Sheet1", "0", "0")});
    ASSERT_TRUE(outcome.written) << host.messages.join('\n').toStdString();
    const SheetColumns sheets = chaintest::readBack(outcome.mergeBookPath);
    // The new sheet at the template name's position stays empty under its own name.
    EXPECT_EQ(sheets, (SheetColumns{{"数据", {"d1", "d2"}}, {"Sheet2", {}}, {"Sheet1", {"old", "s1", "s2", "t1", "t2"}}}));
}

// Empty rows are removed only from the chosen sheet S1. The unchosen S2 and Sheet1 come from the
// template and keep their empty rows.
TEST(ChainTemplate, EmptyRowPassCoversOnlyTheChosenSheets)
{
    Sandbox box;
    // The template already holds S2 and Sheet1, so the first book's S2 does not take a's data; a's
    // S2 is not chosen anyway.
    writeBook(box.paths.programDir + "/test.xlsx", {{"Sheet1", {{"t1"}, {}, {"t3"}}}, {"S2", {{"u1"}, {}, {"u3"}}}});
    const QString a = box.source("a.xlsx");
    // The fourth row's only value is in column L, past J.
    writeBook(a, {{"S1", {{"a1"}, {}, {"a3"}, {"", "", "", "", "", "", "", "", "", "", "", "right of J"}}},
                  {"S2", {{"b1"}, {}, {"b3"}}}});
    RecordingHost host;
    MergeOptions options;
    options.removeEmptyRows = true;
    const auto outcome =
        ChainMerge(host, box.env()).run({{a, true}}, options, {"S1", "S2"}, {chosen("S1", "0", "0")});
    ASSERT_TRUE(outcome.written) << host.messages.join('\n').toStdString();
    const SheetColumns sheets = chaintest::readBack(outcome.mergeBookPath);
    // Here column A lists only a1 and a3, but rowCount below shows that three rows remain.
    EXPECT_EQ(column(sheets, "S1"), (Texts{"a1", "a3"}));   // the row with data right of J stays
    EXPECT_EQ(column(sheets, "S2"), (Texts{"u1", "", "u3"}));
    EXPECT_EQ(column(sheets, "Sheet1"), (Texts{"t1", "", "t3"}));
    auto read = readBook(outcome.mergeBookPath);
    // The four sheets are S1, a default-named sheet for S2's slot, and the template's Sheet1 and
    // S2.
    EXPECT_EQ(read->book->sheetCount(), 4u);
    ASSERT_TRUE(read->book->findSheet("S1"));
    EXPECT_EQ(read->book->findSheet("S1")->rowCount(), 3u);
    // The empty-row pass announces itself in the caption; the run without removeEmptyRows expects
    // no such caption.
    EXPECT_TRUE(host.log.contains("caption 分析空行..."));
}

// A source that cannot be read is reported as failed, and the run goes on with the next one.
TEST_F(ChainRun, SourceThatFailsBetweenTwoGoodOnes)
{
    add("a.xlsx", {labelled("S1", "a", 2)});
    const QString broken = box.source("broken.xlsx");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no workbook");
    }
    // The broken row is added by hand because add would write a real workbook.
    rows.push_back({broken, true});
    add("c.xlsx", {labelled("S1", "c", 2)});

    const auto outcome = run({chosen("S1", "1", "0")});
    ASSERT_TRUE(outcome.written) << why();
    // The middle row gets the failure suffix while its neighbours succeed; the last success line
    // is c's even though a keeps the header.
    EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", broken + "--------不成功，需重新合并",
                                       rows[2].path + "--------合并OK"}));
    EXPECT_EQ(column(chaintest::readBack(outcome.mergeBookPath), "S1"), (Texts{"a1", "a2", "c2"}));
    // Progress counts all three rows, the failed one included: bar, caption and page all reach 3
    // of 3, and the last selected list row is index 2.
    EXPECT_EQ(host.barValue, 3);
    EXPECT_EQ(host.barMaximum, 3);
    EXPECT_EQ(host.caption, "进度：（3/3）");
    EXPECT_EQ(host.selected, 2);
    EXPECT_EQ(host.pageValue, 3);
    EXPECT_EQ(host.pageMaximum, 3);
}

// Checks the order of the host calls: the list is cleared, then the window is shown, and the
// report opens the result.
TEST_F(ChainRun, StartOrderWipesAndClosingSteps)
{
    add("a.xlsx", {labelled("S1", "a", 1)});
    add("b.xlsx", {labelled("S1", "b", 1)}, false);
    const auto outcome = run({chosen("S1", "0", "0")});
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_EQ(host.log.first(), "clear");
    EXPECT_EQ(host.log[1], "show");
    // One wipe at the start of each row, four before a ticked source opens, four at each row's end.
    EXPECT_EQ(host.wipes, (1 + 4 + 4) + (1 + 4));
    // The five log entries just before the first report line must all be wipes.
    const int line = host.indexOfPrefix("line ");
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(host.log[line - k], "wipe") << k;
    EXPECT_EQ(host.messageTitles, QStringList{"提示"});
    EXPECT_EQ(host.messages,
              QStringList{"文件已经合并完毕；点击 确定 打开合并的文件；请注意保存（方法同常规Excel使用）！"});
    EXPECT_EQ(host.opened, QStringList{outcome.mergeBookPath});
    // After a successful run the main window is not asked back; compare the missing-template case,
    // where it is.
    EXPECT_FALSE(host.log.contains("main"));
    EXPECT_FALSE(host.log.contains("caption 分析空行..."));
}

// The same source is merged twice, with and without valuesOnly; both results must show the
// formula's date in its number format.
TEST_F(ChainRun, ValuesOnlyPastesFormulaResultsWithTheirNumberFormats)
{
    const QString path = box.source("f.xlsx");
    writeDatedFormula(path, "S1");
    rows.push_back({path, true});
    // Set by hand because the source was not written through add.
    firstBook = {"S1"};
    for (bool valuesOnly : {true, false}) {
        SCOPED_TRACE(valuesOnly ? "values only" : "everything");
        MergeOptions options;
        options.valuesOnly = valuesOnly;
        const auto outcome = run({chosen("S1", "0", "0")}, options);
        ASSERT_TRUE(outcome.written) << why();
        auto read = readBook(outcome.mergeBookPath);
        const sheet::Worksheet* ws = read->book->findSheet("S1");
        ASSERT_TRUE(ws);
        expectDatedFormula(*read, *ws, valuesOnly);
        // Where the independent reader is installed, it must see the formatted date in either
        // mode.
        if (chaintest::oracleAvailable()) {
            EXPECT_EQ(column(chaintest::oracleSheets(outcome.mergeBookPath), "S1"), (Texts{"2023-03-16 00:00:00"}));
        }
    }
}

// An empty list still gives a result book that holds the first book's sheets, is opened, and is
// announced.
TEST_F(ChainRun, EmptyListStillHandsOverTheResultSheets)
{
    // firstBook is set directly; rows stays empty.
    firstBook = {"S1"};   // names read before the list was emptied some other way
    const auto outcome = run({chosen("S1", "0", "0")});
    ASSERT_TRUE(outcome.written) << why();
    // With no sources the result book is an .xls file.
    EXPECT_TRUE(outcome.mergeBookPath.endsWith(".xls"));
    EXPECT_TRUE(host.lines.isEmpty());
    EXPECT_EQ(chaintest::readBack(outcome.mergeBookPath), (SheetColumns{{"S1", {}}, {"Sheet1", {}}}));
    EXPECT_EQ(host.messageTitles, QStringList{"提示"});
    EXPECT_EQ(host.opened, QStringList{outcome.mergeBookPath});
}

// Each bad count (a letter, a negative number, an empty text) stops the run before it starts: one
// message naming the sheet, the kind of count and the text, no clearing, no report.
TEST_F(ChainRun, CountsThatAreNoWholeNumbersStopTheRunBeforeItStarts)
{
    add("a.xlsx", {labelled("S1", "a", 1), labelled("S2", "b", 1)});
    struct Case {
        std::vector<ChainSheet> chosen;
        const char* message;
    };
    // In the first case S1's counts are fine but S2's header count is refused, so one bad sheet is
    // enough to refuse the whole choice.
    const Case cases[] = {
        {{chosen("S1", "0", "0"), chosen("S2", "x", "0")}, "工作表“S2”的表头行数“x”不是0或正整数"},
        {{chosen("S1", "1", "-1")}, "工作表“S1”的表尾行数“-1”不是0或正整数"},
        {{chosen("S1", "", "0")}, "工作表“S1”的表头行数“”不是0或正整数"},
    };
    for (const Case& c : cases) {
        host = RecordingHost();
        const auto outcome = run(c.chosen);
        EXPECT_FALSE(outcome.started);
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].startsWith(QString::fromUtf8(c.message))) << host.messages[0].toStdString();
        EXPECT_FALSE(host.log.contains("clear"));
        EXPECT_FALSE(host.reportShown);
    }
    // No result file is left after any of the refused runs.
    EXPECT_TRUE(box.resultFiles().isEmpty());
}

// Without the template the run never starts, the message names test.xlsx, and the main window
// comes back after the window was shown.
TEST_F(ChainRun, MissingTemplateIsToldAndTheMainWindowComesBack)
{
    // Removing the sandbox's template forces the missing-template path.
    QFile::remove(box.paths.programDir + "/test.xlsx");
    add("a.xlsx", {labelled("S1", "a", 1)});
    const auto outcome = run({chosen("S1", "0", "0")});
    EXPECT_FALSE(outcome.started);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains("test.xlsx"));
    EXPECT_LT(host.log.indexOf("show"), host.log.indexOf("main"));
    EXPECT_FALSE(host.reportShown);
    EXPECT_TRUE(box.resultFiles().isEmpty());
}

// An .xls sheet holds at most 65,536 rows. After big1's 40,000 rows, big2's 40,000 would not fit,
// so big2 is refused whole and small.xls still lands.
TEST_F(ChainRun, SourceThatDoesNotFitTheResultGridFailsInsteadOfBeingCut)
{
    // Each row holds one text, r1 to r40000, so the last row of big1 can be checked by position.
    std::vector<std::vector<std::string>> many;
    for (int r = 1; r <= 40000; ++r)
        many.push_back({"r" + std::to_string(r)});
    for (const char* name : {"big1", "big2"})
        add(QString::fromLatin1(name) + ".xls", {{"S1", many}, {"S2", {{"x"}}}});
    add("small.xls", {{"S1", {{"s1"}}}, {"S2", {{"y"}}}});
    const auto outcome = run({chosen("S1", "0", "0"), chosen("S2", "0", "0")});
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_TRUE(outcome.mergeBookPath.endsWith(".xls"));
    EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", rows[1].path + "--------不成功，需重新合并",
                                       rows[2].path + "--------合并OK"}));
    const SheetColumns sheets = chaintest::readBack(outcome.mergeBookPath);
    const Texts s1 = column(sheets, "S1");
    // 40,000 rows from big1 plus 1 from small.xls give 40,001.
    ASSERT_EQ(s1.size(), 40001u);
    EXPECT_EQ(s1[39999], "r40000");
    EXPECT_EQ(s1[40000], "s1");
    // Nothing of the refused source, on any sheet.
    EXPECT_EQ(column(sheets, "S2"), (Texts{"x", "y"}));
}

// addResultSheets puts new sheets before the template's, in the given order. A name the template
// already has, even in another letter case, gets a default-style name instead, and the template's
// sheet keeps its own name.
TEST(ChainResultSheets, AddedBeforeTheActiveSheetAndNamedByPosition)
{
    struct Case {
        const char* name;
        std::vector<std::string> templateSheets;
        QStringList names;
        std::vector<std::string> expected;
    };
    // Worked case: the template has Sheet1 and 汇总, and 汇总 is asked for first. That slot becomes
    // Sheet3, then 甲 follows, then the template's two sheets.
    const Case cases[] = {
        {"fresh names", {"Sheet1"}, {"甲", "乙"}, {"甲", "乙", "Sheet1"}},
        {"a template name keeps its sheet", {"Sheet1", "汇总"}, {"汇总", "甲"}, {"Sheet3", "甲", "Sheet1", "汇总"}},
        {"names like Sheet2 and Sheet3", {"Sheet1"}, {"Sheet3", "Sheet2"}, {"Sheet3", "Sheet2", "Sheet1"}},
        {"a case-only clash is skipped", {"sheet1"}, {"Sheet1", "甲"}, {"Sheet3", "甲", "sheet1"}},
        {"no names", {"Sheet1"}, {}, {"Sheet1"}},
    };
    for (const Case& c : cases) {
        sheet::SharedTables tables;
        sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
        for (const std::string& name : c.templateSheets)
            book.appendSheet(name);
        // Called on an empty in-memory workbook built from the template names alone; nothing is
        // read from or written to disk.
        ChainMerge::addResultSheets(book, c.names);
        std::vector<std::string> names;
        for (std::size_t s = 0; s < book.sheetCount(); ++s)
            names.push_back(book.sheet(s).name());
        EXPECT_EQ(names, c.expected) << c.name;
    }
}
