// Whole fuzzy chain runs on small generated workbooks, read back from the result file.
#include "MergeTestSupport.h"
#include "RecordingHost.h"
#include "merge/FuzzyChainMerge.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Worksheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>

using namespace mergetest;
using merge::FuzzyChainMerge;
using merge::FuzzyChainOptions;
using merge::MergeOptions;
using merge::SourceRow;

namespace {

using Texts = std::vector<std::string>;

// Keeps the counts as text, as the user typed them; the run itself checks them, and text that is
// not a whole number stops it before it starts. Every other option keeps its default, so all
// sheets are merged.
FuzzyChainOptions counts(const char* header, const char* footer)
{
    FuzzyChainOptions page;
    page.headerText = QString::fromUtf8(header);
    page.footerText = QString::fromUtf8(footer);
    return page;
}

// Positions are given 1-based and stored 0-based, so {2, 5} ticks positions[1] and positions[4].
// Only sheets at those positions of each source are merged.
FuzzyChainOptions partMode(std::initializer_list<int> sheetNumbers, const char* header, const char* footer)
{
    FuzzyChainOptions page = counts(header, footer);
    page.allSheets = false;
    for (int n : sheetNumbers)
        page.positions[std::size_t(n - 1)] = true;
    return page;
}

// Names the sheets Sheet1, Sheet2, … in order and gives each the tag and row count passed to
// labelled. The expected lists read as tag plus row number, so "b3" is the third row of the sheet
// tagged b.
std::vector<SheetSpec> sheetsTagged(std::initializer_list<const char*> tags, int rows)
{
    std::vector<SheetSpec> sheets;
    int n = 0;
    for (const char* tag : tags)
        sheets.push_back(labelled("Sheet" + std::to_string(++n), tag, rows));
    return sheets;
}

} // namespace

// Each test builds a list of source rows with add, then hands the whole list to a fresh
// FuzzyChainMerge. Everything it reported is recorded in host, so tests that run twice replace
// host and, where needed, clear rows first.
class FuzzyChainRun : public ::testing::Test {
protected:
    // Writes each source and lists it, ticked unless said otherwise.
    SourceRow add(const QString& name, const std::vector<SheetSpec>& sheets, bool ticked = true)
    {
        // Writes the workbook inside the sandbox before listing it, so the run finds a real file
        // at that path.
        const QString path = box.source(name);
        writeBook(path, sheets);
        rows.push_back({path, ticked});
        // Returns a copy of the listed row, not a reference into rows.
        return rows.back();
    }

    FuzzyChainMerge::Outcome run(const FuzzyChainOptions& page, const MergeOptions& options = {})
    {
        // A new merge object is built on each call over the same host and sandbox environment, so
        // nothing carries over between runs except what host and rows still hold.
        return FuzzyChainMerge(host, box.env()).run(rows, options, page);
    }

    // What the run told the user: explains a result that was not written.
    std::string why() const { return host.messages.join(QLatin1Char('\n')).toStdString(); }

    Texts resultColumnA(const FuzzyChainMerge::Outcome& outcome)
    {
        // The merged rows land in the result's first sheet, so column A of sheet 0 shows which
        // blocks were copied.
        auto read = readBook(outcome.mergeBookPath);
        return columnTexts(read->book->sheet(0));
    }

    QStringList okLines() const
    {
        // Only ticked rows get a line, in list order, each being the path followed by the success
        // suffix. Tests compare this with host.lines when every source should merge.
        QStringList expected;
        for (const SourceRow& row : rows)
            if (row.ticked)
                expected << row.path + "--------合并OK";
        return expected;
    }

    // Gives each test its own source files, program folder and temp folder.
    Sandbox box;
    // Stands in for the window: it records lines, messages, progress values and an ordered log of
    // calls.
    RecordingHost host;
    // The source list the run walks, in order, ticked or not.
    std::vector<SourceRow> rows;
};

TEST_F(FuzzyChainRun, HeaderAndFooterRules)
{
    struct Source {
        const char* file;
        std::vector<SheetSpec> sheets;
        bool ticked = true;
    };
    struct Case {
        const char* name;
        std::vector<Source> sources;
        FuzzyChainOptions page;
        Texts expected;
    };
    // Traced example for "three sources, H = 2, F = 1", each source having 5 rows. a keeps its
    // header: a1..a4, with footer a5 dropped. b loses header and footer: b3, b4. c loses its
    // header but keeps its footer: c3..c5. In "first pick beyond the first source", s0 has no
    // fourth sheet and gives nothing, so f loses its header row f1 and keeps its footer: f2, f3.
    const std::vector<Case> cases = {
        {"one source, one sheet: header kept, footer left out",
         {{"a.xlsx", sheetsTagged({"a"}, 5)}}, counts("1", "1"), {"a1", "a2", "a3", "a4"}},
        {"one source, three sheets",
         {{"p.xlsx", sheetsTagged({"p", "q", "r"}, 4)}}, counts("1", "1"),
         {"p1", "p2", "p3", "q2", "q3", "r2", "r3", "r4"}},
        {"three sources, H = 2, F = 1",
         {{"a.xlsx", sheetsTagged({"a"}, 5)}, {"b.xlsx", sheetsTagged({"b"}, 5)}, {"c.xlsx", sheetsTagged({"c"}, 5)}},
         counts("2", "1"), {"a1", "a2", "a3", "a4", "b3", "b4", "c3", "c4", "c5"}},
        {"no header, no footer: plain chaining",
         {{"a.xlsx", sheetsTagged({"a", "b"}, 2)}, {"c.xlsx", sheetsTagged({"c"}, 2)}}, counts("0", "0"),
         {"a1", "a2", "b1", "b2", "c1", "c2"}},
        {"part mode, positions beyond a source's sheets",
         {{"s0.xlsx", sheetsTagged({"a", "b", "c", "d", "e"}, 3)},
          {"s1.xlsx", sheetsTagged({"f", "g", "h"}, 3)},
          {"s2.xlsx", sheetsTagged({"i", "j", "k", "l", "m"}, 3)}},
         partMode({2, 5}, "1", "1"), {"b1", "b2", "e2", "g2", "j2", "m2", "m3"}},
        {"part mode, first pick beyond the first source",
         {{"s0.xlsx", sheetsTagged({"a", "b"}, 3)}, {"s1.xlsx", sheetsTagged({"c", "d", "e", "f"}, 3)}},
         partMode({4}, "1", "1"), {"f2", "f3"}},
        {"part mode, nothing ticked",
         {{"s0.xlsx", sheetsTagged({"a"}, 3)}}, partMode({}, "0", "0"), {}},
        {"unticked first row: no header, first block at row 1",
         {{"a.xlsx", sheetsTagged({"a"}, 3), false}, {"b.xlsx", sheetsTagged({"b"}, 3)}}, counts("1", "1"),
         {"b2", "b3"}},
        {"unticked last row: no footer",
         {{"a.xlsx", sheetsTagged({"a"}, 3)}, {"b.xlsx", sheetsTagged({"b"}, 3), false}}, counts("1", "1"),
         {"a1", "a2"}},
        {"a block whose end falls above its start is left out",
         {{"a.xlsx", sheetsTagged({"a"}, 4)}, {"b.xlsx", {labelled("S", "b", 2), labelled("T", "t", 4)}}},
         counts("2", "1"), {"a1", "a2", "a3", "t3", "t4"}},
    };
    // Files from earlier cases stay in the sandbox. A case that reuses a name overwrites it
    // through add.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rows.clear();
        host = RecordingHost();
        for (const Source& s : c.sources)
            add(s.file, s.sheets, s.ticked);
        const auto outcome = run(c.page);
        // An ASSERT here ends the whole test at the first case whose result was not written, so
        // later cases are not run.
        ASSERT_TRUE(outcome.written) << why();
        EXPECT_EQ(resultColumnA(outcome), c.expected);
        EXPECT_EQ(host.lines, okLines());
    }
}

// A broken file and a missing file each fail on their own line. The good sources around them still
// merge, and progress still reaches the full count.
TEST_F(FuzzyChainRun, SourceThatCannotBeOpenedBetweenTwoGoodOnes)
{
    add("a.xlsx", sheetsTagged({"a"}, 2));
    const QString broken = box.source("broken.xlsx");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no workbook");
    }
    // Pushed directly rather than through add, so the garbage bytes are not rewritten as a
    // workbook. missing.xls is never created at all.
    rows.push_back({broken, true});
    rows.push_back({box.source("missing.xls"), true});
    add("c.xlsx", sheetsTagged({"c"}, 2));

    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", broken + "--------不成功，需重新合并",
                                       rows[2].path + "--------不成功，需重新合并", rows[3].path + "--------合并OK"}));
    EXPECT_EQ(resultColumnA(outcome), (Texts{"a1", "a2", "c1", "c2"}));
    // Progress counts every listed row, good or failed: 4 of 4.
    EXPECT_EQ(host.barValue, 4);
    EXPECT_EQ(host.barMaximum, 4);
    EXPECT_EQ(host.caption, "进度：（4/4）");
    // The selection ends on the last row index, 3, which exists because all four rows got a line.
    EXPECT_EQ(host.selected, 3);
    EXPECT_EQ(host.pageValue, 4);
    EXPECT_EQ(host.pageMaximum, 4);
}

// Only the ticked second row writes a line. The selection then points at row index 1, but the list
// has just one line, so it stays at -1.
TEST_F(FuzzyChainRun, SelectionFollowsRowIndexOnlyWhereTheListHasThatLine)
{
    add("a.xlsx", sheetsTagged({"a"}, 1), false);
    add("b.xlsx", sheetsTagged({"b"}, 1));
    run(counts("0", "0"));
    EXPECT_EQ(host.lines.size(), 1);
    EXPECT_EQ(host.selected, -1);   // line 1 does not exist
}

TEST_F(FuzzyChainRun, ClipboardIsWipedAroundEveryTickedSourceAndAtEveryRowEnd)
{
    add("a.xlsx", sheetsTagged({"a"}, 1));
    add("b.xlsx", sheetsTagged({"b"}, 1), false);
    run(counts("0", "0"));
    // Ticked a: four wipes before opening, four after its line and four at its row end make 12.
    // Unticked b adds only its row-end four.
    EXPECT_EQ(host.wipes, 12 + 4);
    // Four before the source opens, four right after its line, before any block is copied.
    const int line = int(host.indexOfPrefix("line "));
    // At least four entries must come before the line, or the backward reads below would index
    // before the log start.
    ASSERT_GE(line, 4);
    // Selection of the line comes right after it. The four wipes follow before any block is
    // copied.
    EXPECT_EQ(host.log[line + 1], "select 0");
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(host.log[line - k], "wipe");
        EXPECT_EQ(host.log[line + 1 + k], "wipe");
    }
}

TEST_F(FuzzyChainRun, StartOrderAndClosingSteps)
{
    add("a.xlsx", sheetsTagged({"a"}, 1));
    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    // The list is cleared before the window shows; the closing message comes after the rows.
    EXPECT_EQ(host.log.first(), "clear");
    EXPECT_LT(host.log.indexOf("clear"), host.log.indexOf("show"));
    EXPECT_EQ(host.messageTitles, QStringList{"提示"});
    EXPECT_EQ(host.messages,
              QStringList{"文件已经合并完毕；点击 确定 打开合并的文件；请注意保存（方法同常规Excel使用）！"});
    EXPECT_LT(host.indexOfPrefix("line "), host.indexOfPrefix("message "));
    EXPECT_EQ(host.opened, QStringList{outcome.mergeBookPath});
    EXPECT_EQ(host.log.last(), "open " + outcome.mergeBookPath);
    // On success the main window is never brought back. Compare the unreadable-template test,
    // where "main" follows "show".
    EXPECT_FALSE(host.log.contains("main"));
}

TEST_F(FuzzyChainRun, ResultIsWrittenWithABusyPointerBeforeTheClosingMessage)
{
    add("a.xlsx", sheetsTagged({"a"}, 2));
    add("b.xlsx", sheetsTagged({"b"}, 2));
    QString seenAtMessage;
    Texts columnAtMessage;
    // Runs when the closing message appears. If nothing was written yet, value(0) is empty,
    // readBook fails and both captures stay empty, failing the checks below.
    host.onMessage = [&](const QString&) {
        // While the message is up the file already holds the merge, named as the user will see it.
        const QString path = host.written.value(0);
        if (auto read = readBook(path)) {
            seenAtMessage = QString::fromStdString(read->book->sheet(0).name());
            columnAtMessage = columnTexts(read->book->sheet(0));
        }
    };
    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_EQ(host.written, QStringList{outcome.mergeBookPath});
    EXPECT_EQ(seenAtMessage, "合并表");
    EXPECT_EQ(columnAtMessage, (Texts{"a1", "a2", "b1", "b2"}));

    // Expected order: lines, then busy, idle, written, the 提示 message and finally open. Each
    // pointer change happens exactly once.
    const int busy = host.log.indexOf("busy");
    ASSERT_GE(busy, 0);
    EXPECT_LT(host.indexOfPrefix("line "), busy);
    EXPECT_LT(busy, host.log.indexOf("idle"));
    EXPECT_LT(host.log.indexOf("idle"), host.indexOfPrefix("written "));
    EXPECT_LT(host.indexOfPrefix("written "), host.indexOfPrefix("message 提示|"));
    EXPECT_LT(host.indexOfPrefix("message 提示|"), host.indexOfPrefix("open "));
    EXPECT_EQ(host.log.count("busy"), 1);
    EXPECT_EQ(host.log.count("idle"), 1);
}

TEST_F(FuzzyChainRun, AResultThatCannotBeWrittenIsNeverAnnouncedAsMerged)
{
    add("a.xlsx", sheetsTagged({"a"}, 1));
    // When the pointer turns busy, the single file in the temp folder is replaced by a directory
    // of that name holding a subdirectory, so the result cannot be written over it. An ASSERT
    // inside this lambda only returns from the lambda.
    host.onBusy = [&](bool busy) {
        // Something now stands where the result should go and cannot be replaced by a file.
        if (!busy)
            return;
        const QString path = box.tempDir();
        const QStringList made = QDir(path).entryList(QDir::Files);
        ASSERT_EQ(made.size(), 1);
        ASSERT_TRUE(QFile::remove(path + made[0]));
        ASSERT_TRUE(QDir().mkpath(path + made[0] + "/blocked"));
    };
    const auto outcome = run(counts("0", "0"));
    EXPECT_FALSE(outcome.written);
    ASSERT_EQ(host.messages.size(), 1) << why();
    // The failure message starts with the intended path. The success title, opening and the
    // written record must all be absent.
    EXPECT_TRUE(host.messages[0].startsWith("合并结果无法保存到：" + outcome.mergeBookPath)) << why();
    EXPECT_FALSE(host.messageTitles.contains("提示"));
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_TRUE(host.written.isEmpty());
    // The pointer is restored once even though saving failed.
    EXPECT_EQ(host.log.count("idle"), 1);
}

TEST_F(FuzzyChainRun, ValuesOnlyPastesFormulaResultsWithTheirNumberFormats)
{
    const QString path = box.source("f.xlsx");
    writeDatedFormula(path, "Sheet1");
    rows.push_back({path, true});

    // The same row is merged twice, once per mode, and each run writes its own result file.
    for (bool valuesOnly : {true, false}) {
        SCOPED_TRACE(valuesOnly ? "values only" : "everything");
        MergeOptions options;
        options.valuesOnly = valuesOnly;
        const auto outcome = run(counts("0", "0"), options);
        ASSERT_TRUE(outcome.written) << why();
        auto read = readBook(outcome.mergeBookPath);
        expectDatedFormula(*read, read->book->sheet(0), valuesOnly);
    }
}

TEST_F(FuzzyChainRun, RemoveEmptyRowsDeletesRowsWithoutValues)
{
    const QString a = box.source("a.xlsx");
    {
        sheet::SharedTables tables;
        sheet::Workbook book(tables, sheet::FileFormat::Xlsx);
        // Rows are 0-based. Text sits in rows 0, 2 and 5, leaving rows 1, 3 and 4 empty. Row 5
        // also carries a number in B and a formula in C with cached result 12.
        sheet::Worksheet& ws = book.appendSheet("Sheet1");
        ws.setString(0, 0, "a1");
        ws.setString(2, 0, "a3");
        ws.setString(5, 0, "a6");
        ws.setNumber(5, 1, 6);
        sheet::Cell cached;
        cached.type = sheet::CellType::Number;
        cached.v.number = 12;
        ws.setFormula(5, 2, "B6*2", cached);
        sheet::io::writeWorkbook(book, std::filesystem::path(a.toStdU16String()));
    }
    rows.push_back({a, true});
    // b's second row has only "x" in column B, so it is not empty and survives. It shows as "" in
    // column A.
    add("b.xlsx", {{"Sheet1", {{"b1"}, {"", "x"}}}});
    MergeOptions options;
    options.removeEmptyRows = true;
    const auto outcome = run(counts("0", "0"), options);
    ASSERT_TRUE(outcome.written) << why();
    // Empty rows 2, 4 and 5 are gone: a1, a3 and a6 move up to rows 1-3, followed by b's two rows.
    EXPECT_EQ(resultColumnA(outcome), (Texts{"a1", "a3", "a6", "b1", ""}));
    EXPECT_TRUE(host.log.contains("caption 分析空行..."));

    // Formulas follow the rows that moved up.
    {
        auto read = readBook(outcome.mergeBookPath);
        const sheet::Worksheet& ws = read->book->sheet(0);
        const sheet::Cell* c3 = ws.cell(2, 2);
        ASSERT_TRUE(c3 && c3->type == sheet::CellType::Formula);
        // The formula moved from row 6 to row 3, and its reference B6 moved with it to B3.
        EXPECT_EQ(ws.formulaOf(*c3), "B3*2");
    }

    // Kept when not asked for.
    host = RecordingHost();
    // Same rows without the option. The source's five rows and b's two both come through intact,
    // giving eight.
    const auto kept = run(counts("0", "0"));
    EXPECT_EQ(resultColumnA(kept), (Texts{"a1", "", "a3", "", "", "a6", "b1", ""}));
    EXPECT_FALSE(host.log.contains("caption 分析空行..."));
}

TEST_F(FuzzyChainRun, EmptyListStillHandsOverAnEmptyResult)
{
    // With no rows at all, the run still writes, announces and opens a one-sheet result.
    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_TRUE(outcome.mergeBookPath.endsWith(".xls"));
    EXPECT_TRUE(host.lines.isEmpty());
    auto read = readBook(outcome.mergeBookPath);
    ASSERT_EQ(read->book->sheetCount(), 1u);
    EXPECT_EQ(read->book->sheet(0).name(), "合并表");
    EXPECT_EQ(host.messageTitles, QStringList{"提示"});
    EXPECT_EQ(host.opened, QStringList{outcome.mergeBookPath});
}

TEST(FuzzyChainTemplate, EverySheetIsClearedAndNamed)
{
    // The template test.xlsx in the program folder decides how many sheets the result has.
    Sandbox box(3);
    writeBook(box.paths.programDir + "/test.xlsx",
              {{"Sheet1", {{"old"}}}, {"Sheet2", {{"old"}}}, {"Other", {{"old"}}}});
    const QString source = box.source("a.xlsx");
    writeBook(source, {labelled("S", "a", 2)});
    RecordingHost host;
    const auto outcome =
        FuzzyChainMerge(host, box.env()).run({{source, true}}, {}, counts("0", "0"));
    ASSERT_TRUE(outcome.written) << host.messages.join(QLatin1Char('\n')).toStdString();
    auto read = readBook(outcome.mergeBookPath);
    ASSERT_EQ(read->book->sheetCount(), 3u);
    // The first template sheet is renamed and takes the merge. The others are renamed by position,
    // so "Other" becomes Sheet3.
    EXPECT_EQ(read->book->sheet(0).name(), "合并表");
    EXPECT_EQ(read->book->sheet(1).name(), "Sheet2");
    EXPECT_EQ(read->book->sheet(2).name(), "Sheet3");
    EXPECT_EQ(columnTexts(read->book->sheet(0)), (Texts{"a1", "a2"}));
    // A cleared sheet may read back with no rows or with a single empty cell; either counts as
    // cleared.
    EXPECT_TRUE(columnTexts(read->book->sheet(1)).empty() || columnTexts(read->book->sheet(1)) == Texts{""});
    EXPECT_TRUE(columnTexts(read->book->sheet(2)).empty() || columnTexts(read->book->sheet(2)) == Texts{""});
}

TEST_F(FuzzyChainRun, ResultNameIsStampedAndNeverReplacesAFile)
{
    add("a.xlsx", sheetsTagged({"a"}, 1));
    QDir().mkpath(box.tempDir());
    // Occupies the name the run would otherwise choose first.
    const QString taken = box.tempDir() + "VQOSKEL03031405.xlsx";
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier result");
    }
    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    // The run moves on to the name whose number is one higher and leaves the earlier file's bytes
    // as they were.
    EXPECT_EQ(outcome.mergeBookPath, box.tempDir() + "VQOSKEL03031406.xlsx");
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "an earlier result");
    // The source was only read.
    EXPECT_EQ(columnTexts(readBook(rows[0].path)->book->sheet(0)), (Texts{"a1"}));
}

TEST_F(FuzzyChainRun, CountsThatAreNoWholeNumbersStopTheRunBeforeItStarts)
{
    add("a.xlsx", sheetsTagged({"a"}, 1));
    struct Case {
        const char* header;
        const char* footer;
        const char* named;
    };
    // Each case breaks one count: letters, a negative number, empty text or a fraction. The
    // message must start with the name of the offending field.
    for (const Case& c : {Case{"abc", "0", "表头行数"}, Case{"0", "-1", "表尾行数"}, Case{"", "0", "表头行数"},
                          Case{"1", "2.5", "表尾行数"}}) {
        host = RecordingHost();
        const auto outcome = run(counts(c.header, c.footer));
        EXPECT_FALSE(outcome.started);
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].startsWith(QString::fromUtf8(c.named))) << host.messages[0].toStdString();
        // The check happens before the list is cleared and before the report window is shown.
        EXPECT_FALSE(host.log.contains("clear"));
        EXPECT_FALSE(host.reportShown);
    }
    // No case may leave a result file behind.
    EXPECT_TRUE(box.resultFiles().isEmpty());
}

TEST_F(FuzzyChainRun, MissingTemplateIsToldAndTheMainWindowStays)
{
    // Without the template the run does not start and names the missing file in its one message.
    QFile::remove(box.paths.programDir + "/test.xlsx");
    add("a.xlsx", sheetsTagged({"a"}, 1));
    const auto outcome = run(counts("0", "0"));
    EXPECT_FALSE(outcome.started);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains("test.xlsx"));
    EXPECT_FALSE(host.reportShown);
    EXPECT_TRUE(box.resultFiles().isEmpty());
}

TEST_F(FuzzyChainRun, ResultThatCannotBeOpenedReturnsToTheMainWindow)
{
    // Overwrites the template with bytes that are no workbook, so the copied result cannot be
    // opened.
    QFile t(box.paths.programDir + "/test.xlsx");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
    t.write("not a workbook");
    t.close();
    add("a.xlsx", sheetsTagged({"a"}, 1));
    const auto outcome = run(counts("0", "0"));
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(host.messages.size(), 1);
    // The report window was shown, and the main window comes back after it.
    EXPECT_LT(host.log.indexOf("show"), host.log.indexOf("main"));
    EXPECT_FALSE(host.reportShown);
    EXPECT_TRUE(host.lines.isEmpty());
}

TEST_F(FuzzyChainRun, DesktopThatOpensNothingIsReportedWithThePath)
{
    add("a.xlsx", sheetsTagged({"a"}, 1));
    // The desktop refuses to open the file. The result stays written, and a second message gives
    // its path.
    host.openAccepts = false;
    const auto outcome = run(counts("0", "0"));
    EXPECT_TRUE(outcome.written);
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_TRUE(host.messages[1].contains(outcome.mergeBookPath));
    EXPECT_TRUE(QFileInfo::exists(outcome.mergeBookPath));
}

TEST_F(FuzzyChainRun, SourceThatDoesNotFitTheResultGridFailsInsteadOfBeingCut)
{
    // .xls names (an .xls result with its 65,536 rows) on larger workbooks.
    std::vector<std::vector<std::string>> many;
    for (int r = 1; r <= 40000; ++r)
        many.push_back({"r" + std::to_string(r)});
    for (const char* name : {"big1", "big2"}) {
        const QString xlsx = box.source(QString::fromLatin1(name) + ".xlsx");
        writeBook(xlsx, {{"Sheet1", many}});
        const QString xls = box.source(QString::fromLatin1(name) + ".xls");
        ASSERT_TRUE(QFile::rename(xlsx, xls));
        rows.push_back({xls, true});
    }
    add("small.xls", {{"Sheet1", {{"s1"}}}});
    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_TRUE(outcome.mergeBookPath.endsWith(".xls"));
    // big1's 40,000 rows fit. big2 would reach 80,000, so it fails whole rather than being cut,
    // and small.xls still fits after big1.
    EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", rows[1].path + "--------不成功，需重新合并",
                                       rows[2].path + "--------合并OK"}));
    const Texts result = resultColumnA(outcome);
    // 40,000 rows from big1 plus s1 make 40,001. s1 sits at index 40000.
    ASSERT_EQ(result.size(), 40001u);
    EXPECT_EQ(result[39999], "r40000");
    EXPECT_EQ(result[40000], "s1");
}

TEST_F(FuzzyChainRun, EmptySheetsTakeNoRowOfTheGrid)
{
    // One sheet fills the .xls result's 65,536 rows exactly; the empty sheet beside it adds nothing.
    std::vector<std::vector<std::string>> full;
    for (int r = 1; r <= 65536; ++r)
        full.push_back({"r" + std::to_string(r)});
    const QString xlsx = box.source("full.xlsx");
    // Data fills all 65,536 rows. The empty sheet must not claim a further row, or the source
    // would fail.
    writeBook(xlsx, {{"Data", full}, {"Empty", {}}});
    const QString xls = box.source("full.xls");
    ASSERT_TRUE(QFile::rename(xlsx, xls));
    rows.push_back({xls, true});
    const auto outcome = run(counts("0", "0"));
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_EQ(host.lines, okLines());
    const Texts result = resultColumnA(outcome);
    ASSERT_EQ(result.size(), 65536u);
    EXPECT_EQ(result.back(), "r65536");
}
