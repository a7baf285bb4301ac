// Whole sheet-insert runs on small generated workbooks, read back from the result file.
#include "MergeTestSupport.h"
#include "RecordingHost.h"
#include "merge/SheetInsertMerge.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Worksheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace mergetest;
using merge::SheetInsertMerge;
using merge::SheetInsertOptions;
using merge::SourceRow;

namespace {

using Names = std::vector<std::string>;

// Name of the template's single sheet; every result opens with it, so each expected name list
// below starts with kFirst.
const char* const kFirst = "后面是合并的表";

// `count` sheets "<tag>1".."<tag>count", each with its own name in A1.
std::vector<SheetSpec> namedSheets(const std::string& tag, int count)
{
    // For tag "a" and count 3 this gives sheets a1, a2, a3, each holding its own name as the only
    // cell of its only row; a count of zero or less gives no sheets.
    std::vector<SheetSpec> sheets;
    for (int s = 1; s <= count; ++s)
        sheets.push_back({tag + std::to_string(s), {{tag + std::to_string(s)}}});
    return sheets;
}

Names sheetNames(const sheet::Workbook& book)
{
    Names names;
    // Names in workbook order, the form every expected list in these tests is written in.
    for (std::size_t s = 0; s < book.sheetCount(); ++s)
        names.push_back(book.sheet(s).name());
    return names;
}

} // namespace

// Each test gets a fresh Sandbox, an OUT folder under its work root and a RecordingHost that
// captures messages, report lines, log entries and opened files; sources join rows in the order
// they are to be merged.
class SheetInsertRun : public ::testing::Test {
public:
    // The trailing native separator lets output + file name form a result path directly, which the
    // exact path checks below rely on.
    SheetInsertRun() : output(QDir::toNativeSeparators(box.paths.workRoot + "/OUT") + QDir::separator())
    {
        QDir().mkpath(output);
    }

    SourceRow add(const QString& name, const std::vector<SheetSpec>& sheets, bool ticked = true)
    {
        // The workbook is written under the sandbox's source area before the row is added, so the
        // run always finds a real file; ticked=false keeps the row on the page but out of the
        // merge.
        const QString path = box.source(name);
        writeBook(path, sheets);
        rows.push_back({path, ticked});
        return rows.back();
    }

    SheetInsertOptions allSheets() const
    {
        // Default options take every sheet of every ticked source, with only the output folder
        // set.
        SheetInsertOptions page;
        page.outputFolder = output;
        return page;
    }
    SheetInsertOptions partMode(std::initializer_list<int> positions) const
    {
        SheetInsertOptions page = allSheets();
        page.allSheets = false;
        // Positions are 1-based here and stored 0-based: partMode({1, 3}) sets positions[0] and
        // positions[2], and partMode({}) ticks none.
        for (int p : positions)
            page.positions[std::size_t(p - 1)] = true;
        return page;
    }

    SheetInsertMerge::Outcome run(const SheetInsertOptions& page)
    {
        // A new merge is built for every call; the question callback records each prompt in
        // questions and answers with answerYes, so a test can choose Yes or No for the sheet-count
        // warning.
        return SheetInsertMerge(host, box.env(), [this](const QString& text) {
                   questions << text;
                   return answerYes;
               }).run(rows, page);
    }

    // All host messages on one string, printed when an assertion on outcome.written fails.
    std::string why() const { return host.messages.join(QLatin1Char('\n')).toStdString(); }

    Names resultSheets(const SheetInsertMerge::Outcome& outcome)
    {
        // The result is read back from the file on disk, so the names compared are those that were
        // actually saved.
        auto read = readBook(outcome.resultPath);
        return sheetNames(*read->book);
    }

    // Only plain files directly in the output folder, sorted by name; subfolders such as the
    // locked one made by one test are not listed.
    QStringList outputFiles() const { return QDir(output).entryList(QDir::Files, QDir::Name); }

    // Holds the source and work folders, the program folder with the test00 templates, and the
    // clock the run's environment uses.
    Sandbox box;
    QString output;
    RecordingHost host;
    std::vector<SourceRow> rows;
    QStringList questions;
    // Answer the question callback gives; a test sets it false to see the run stop at the warning.
    bool answerYes = true;
};

TEST_F(SheetInsertRun, ChosenSheetsLandBehindTheTemplateInRowAndSheetOrder)
{
    struct Case {
        const char* name;
        std::function<SheetInsertOptions(const SheetInsertRun&)> page;
        Names expected;
    };
    // Sources give a1..a3, b1..b2 and c1. Positions 1 and 3 take a1 and a3 from a, only b1 from b
    // since b has no third sheet, and c1; positions 4 and 31 lie past every source's sheet count,
    // so only the template sheet is left.
    const std::vector<Case> cases = {
        {"all sheets", [](const SheetInsertRun& t) { return t.allSheets(); },
         {kFirst, "a1", "a2", "a3", "b1", "b2", "c1"}},
        {"part mode, nothing ticked", [](const SheetInsertRun& t) { return t.partMode({}); }, {kFirst}},
        {"part mode, positions 1 and 3", [](const SheetInsertRun& t) { return t.partMode({1, 3}); },
         {kFirst, "a1", "a3", "b1", "c1"}},
        {"part mode, only positions beyond every source", [](const SheetInsertRun& t) { return t.partMode({4, 31}); },
         {kFirst}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // rows and host are reset for each case so every run sees the same three sources and a
        // clean record; add rewrites the same source files each time.
        rows.clear();
        host = RecordingHost();
        add("a.xlsx", namedSheets("a", 3));
        add("b.xlsx", namedSheets("b", 2));
        add("c.xls", namedSheets("c", 1));
        const auto outcome = run(c.page(*this));
        ASSERT_TRUE(outcome.written) << why();
        EXPECT_EQ(resultSheets(outcome), c.expected);
        // Every ticked source is opened and reported, whether it gave a sheet or not.
        EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", rows[1].path + "--------合并OK",
                                           rows[2].path + "--------合并OK"}));
        EXPECT_EQ(host.wipes, 0);
    }
}

TEST_F(SheetInsertRun, ResultGoesToTheOutputFolderWithItsOwnNameAndTemplate)
{
    add("a.xlsx", namedSheets("a", 1));
    const auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    // The generated name lands directly in the chosen output folder, not in a subfolder.
    EXPECT_EQ(outcome.resultPath, output + "VQOSKEL03031405.xlsx");
    EXPECT_EQ(outputFiles(), QStringList{"VQOSKEL03031405.xlsx"});
    EXPECT_TRUE(box.resultFiles().isEmpty());  // nothing in the work folder
    // The result file is opened once, and it is the same path the outcome reports.
    EXPECT_EQ(host.opened, QStringList{outcome.resultPath});
    // The run's closing message, and its start order: windows first, then the list is cleared.
    EXPECT_EQ(host.messageTitles, QStringList{"提示"});
    EXPECT_LT(host.log.indexOf("show"), host.log.indexOf("clear"));
}

TEST_F(SheetInsertRun, ExtensionTestLooksForLowerCaseXlsxAnywhere)
{
    struct Case {
        QStringList names;
        const char* extension;
    };
    // Only lower-case "xlsx" counts, and anywhere in the path: "A.XLSX" and "b.Xlsx" give .xls,
    // the folder name in "xlsx-folder/b.xls" is enough for .xlsx, and one lower-case .xlsx file
    // among .xls files gives .xlsx. The rows are unticked, so unticked rows are looked at too.
    const Case cases[] = {
        {{"A.XLSX", "b.XLSX"}, ".xls"},
        {{"a.xls", "b.Xlsx"}, ".xls"},
        {{"a.xls", "xlsx-folder/b.xls"}, ".xlsx"},
        {{"a.xls", "b.xlsx"}, ".xlsx"},
    };
    for (const Case& c : cases) {
        std::vector<SourceRow> paths;
        for (const QString& name : c.names)
            paths.push_back({"/data/" + name, false});
        EXPECT_EQ(SheetInsertMerge::extensionFor(paths), c.extension) << c.names.join(' ').toStdString();
    }
    // The template is test00 with the chosen extension, looked up in the program folder.
    EXPECT_EQ(SheetInsertMerge::templateName(".xlsx"), "test00.xlsx");
    EXPECT_EQ(SheetInsertMerge::templateName(".xls"), "test00.xls");

    // Upper-case .XLSX sources only: an .xls result from test00.xls that a reader takes back.
    add("A.XLSX", namedSheets("a", 2));
    const auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_TRUE(outcome.resultPath.endsWith("VQOSKEL03031405.xls"));
    EXPECT_EQ(resultSheets(outcome), (Names{kFirst, "a1", "a2"}));
}

TEST_F(SheetInsertRun, FortySheetsInAllAndInPartMode)
{
    // Forty sheets are more than the 31 positions part mode can tick, so the two runs differ.
    add("forty.xlsx", namedSheets("s", 40));
    auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    Names all{kFirst};
    for (int s = 1; s <= 40; ++s)
        all.push_back("s" + std::to_string(s));
    EXPECT_EQ(resultSheets(outcome), all);

    // Every position ticked still stops at the 31st sheet.
    SheetInsertOptions page = partMode({});
    page.positions.fill(true);
    // The clock is moved on a second so the second run in this test starts at a later time than
    // the first.
    box.clock.time = box.clock.time.addSecs(1);
    outcome = run(page);
    ASSERT_TRUE(outcome.written) << why();
    // The template plus s1..s31 makes 32 names.
    all.resize(32);
    EXPECT_EQ(resultSheets(outcome), all);
}

TEST_F(SheetInsertRun, ClashingSheetNamesAreNumberedByTheEngine)
{
    add("a.xlsx", {{"Sheet1", {{"from a"}}}});
    add("b.xls", {{"Sheet1", {{"from b"}}}, {"sheet1 (2)", {{"b2"}}}});
    add("c.xlsx", {{kFirst, {{"from c"}}}});
    const auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    auto read = readBook(outcome.resultPath);
    // A clashing sheet gets " (2)" appended: b's Sheet1 becomes "Sheet1 (2)", then b's own "sheet1
    // (2)" clashes with that name ignoring case and becomes "sheet1 (2) (2)", and c's sheet named
    // like the template becomes kFirst + " (2)".
    EXPECT_EQ(sheetNames(*read->book), (Names{kFirst, "Sheet1", "Sheet1 (2)", "sheet1 (2) (2)",
                                              std::string(kFirst) + " (2)"}));
    // Sheet index 2 is b's renamed Sheet1, so its cell shows which source the copy came from.
    EXPECT_EQ(columnTexts(read->book->sheet(2)), Names{"from b"});
    EXPECT_EQ(columnTexts(read->book->sheet(4)), Names{"from c"});
}

TEST_F(SheetInsertRun, WarningAtExactly254ResultSheets)
{
    // A one-sheet template: the warning comes once the 253rd sheet has been copied.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        rows.clear();
        host = RecordingHost();
        questions.clear();
        answerYes = yes;
        // Each iteration writes its sources again and moves the clock on a second before its run.
        box.clock.time = box.clock.time.addSecs(1);
        add("big1.xlsx", namedSheets("p", 200));
        add("big2.xlsx", namedSheets("q", 100));
        add("after.xlsx", namedSheets("r", 1));
        const auto outcome = run(allSheets());
        ASSERT_TRUE(outcome.written) << why();
        // The warning is asked exactly once in both branches, never again for later sheets.
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0], QStringLiteral("1)哥们你太猛了，汇总文件已经超过255个工作表了，机器扛不住可不怪我啊；\r\r"
                                               "2)工作表太多汇总结果可能不稳定！\r\r点《是》继续，点《否》退出"));
        const Names names = resultSheets(outcome);
        if (yes) {
            // Yes keeps going to 1 + 200 + 100 + 1 = 302 sheets, with all three sources reported.
            EXPECT_EQ(names.size(), 302u);
            EXPECT_EQ(outcome.resultSheetCount, 302);
            EXPECT_EQ(host.lines.size(), 3);
            EXPECT_FALSE(outcome.stoppedEarly);
        } else {
            // The current source is closed, later rows get no line, the closing message still comes.
            ASSERT_EQ(names.size(), 254u);
            // No leaves 1 template + 200 p sheets + 53 q sheets = 254, so the last copied sheet is
            // q53; big2 still gets its line, after.xlsx none.
            EXPECT_EQ(names.back(), "q53");
            EXPECT_EQ(host.lines.size(), 2);
            EXPECT_TRUE(outcome.stoppedEarly);
        }
        EXPECT_EQ(host.messageTitles, QStringList{"提示"});
    }
}

TEST_F(SheetInsertRun, UntickedRowCountsOnThePageButNotInTheReportWindow)
{
    add("a.xlsx", namedSheets("a", 1));
    add("b.xlsx", namedSheets("b", 1), false);
    add("c.xlsx", namedSheets("c", 1));
    const auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    EXPECT_EQ(resultSheets(outcome), (Names{kFirst, "a1", "c1"}));
    EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", rows[2].path + "--------合并OK"}));
    // The report window's bar and caption skip the unticked row; its maximum is set on every row.
    QStringList progress;
    // Only the bar's maximum and value and the caption are kept from the host log, in the order
    // they were made.
    for (const QString& entry : host.log)
        if (entry.startsWith("value ") || entry.startsWith("caption ") || entry.startsWith("max "))
            progress << entry;
    EXPECT_EQ(progress, (QStringList{"max 3", "value 1", "caption 进度：（1/3）", "max 3", "max 3", "value 3",
                                     "caption 进度：（3/3）"}));
    // The page's own progress counts all three rows, the unticked one included.
    EXPECT_EQ(host.pageValue, 3);
    EXPECT_EQ(host.pageMaximum, 3);
    // Line 2 does not exist: the selection stays on line 0.
    EXPECT_EQ(host.selected, 0);
}

TEST_F(SheetInsertRun, CopiesKeepWidthsHeightsMergesAndFormats)
{
    // The same sheet is built once as .xlsx and once as .xls, so both readers and writers are
    // checked.
    for (const char* name : {"fmt.xlsx", "fmt.xls"}) {
        SCOPED_TRACE(name);
        rows.clear();
        box.clock.time = box.clock.time.addSecs(1);
        const QString path = box.source(name);
        {
            // The workbook lives in this block only, so it has been written out and gone out of
            // scope before the merge opens the file.
            sheet::SharedTables tables;
            sheet::Workbook book(tables, QString(name).endsWith(".xls") ? sheet::FileFormat::Xls
                                                                       : sheet::FileFormat::Xlsx);
            sheet::Worksheet& ws = book.appendSheet("报表");
            sheet::Font boldFont;
            boldFont.bold = true;
            sheet::Style bold;
            // The bold font and the "0.00" number format are interned first; their ids make up the
            // style, which is interned in turn and its id given to the cell.
            bold.font = tables.styles.internFont(boldFont);
            bold.numFmt = tables.styles.internNumFmt("0.00");
            ws.setNumber(0, 0, 1.5, tables.styles.intern(bold));
            // The formula carries a cached number result of 3, which is A1's 1.5 times 2.
            ws.setFormula(0, 1, "A1*2", [] {
                sheet::Cell c;
                c.type = sheet::CellType::Number;
                c.v.number = 3;
                return c;
            }());
            ws.setString(2, 0, "合并标题");
            ws.merges().push_back({2, 0, 2, 3});
            ws.columns()[0].width = 25;
            ws.columns()[2].hidden = true;
            ws.rowForWrite(1).height = 33;
            ws.rowForWrite(3).hidden = true;
            ws.setString(3, 0, "hidden row");
            sheet::io::writeWorkbook(book, std::filesystem::path(path.toStdU16String()));
        }
        rows.push_back({path, true});
        const auto outcome = run(allSheets());
        ASSERT_TRUE(outcome.written) << why();
        auto read = readBook(outcome.resultPath);
        // The template plus the one copied sheet.
        ASSERT_EQ(read->book->sheetCount(), 2u);
        const sheet::Worksheet& copy = read->book->sheet(1);
        EXPECT_EQ(copy.name(), "报表");
        EXPECT_EQ(copy.cell(0, 0)->v.number, 1.5);
        // The style id is looked up in the result's own tables, since ids from the source workbook
        // mean nothing there.
        const sheet::Style& style = read->tables.styles.style(copy.cell(0, 0)->style);
        EXPECT_TRUE(read->tables.styles.font(style.font).bold);
        EXPECT_EQ(read->tables.styles.numFmt(style.numFmt), "0.00");
        EXPECT_EQ(copy.formulaOf(*copy.cell(0, 1)), "A1*2");
        EXPECT_EQ(copy.merges(), (std::vector<sheet::CellRect>{{2, 0, 2, 3}}));
        EXPECT_NEAR(copy.columns().at(0).width, 25, 0.01);
        EXPECT_TRUE(copy.columns().at(2).hidden);
        EXPECT_EQ(copy.row(1)->height, 33);
        EXPECT_TRUE(copy.row(3)->hidden);
    }
}

TEST_F(SheetInsertRun, AMissingOrUnwritableOutputFolderStopsTheRunWithAMessage)
{
    add("a.xlsx", namedSheets("a", 1));
    const QString plainFile = box.source("a.xlsx");
    struct Case {
        const char* name;
        QString folder;
        const char* says;
    };
    // A missing folder, a path through a plain file and an empty string all give the same "does
    // not exist" message; /proc gives a message naming the folder.
    std::vector<Case> cases = {
        {"missing", output + "gone" + QDir::separator(), "输出目录不存在："},
        {"a file, not a folder", plainFile + QDir::separator(), "输出目录不存在："},
        {"empty", QString(), "输出目录不存在："},
        // Even root cannot make files there.
        {"not writable", "/proc/", "/proc/"},
    };
    const QString locked = output + "locked" + QDir::separator();
    QDir().mkpath(locked);
    // Only read and search rights are left on the locked folder for its owner.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // The read-only case is added only where the permission change really makes the folder
    // unwritable, which it need not do for every user.
    if (!QFileInfo(locked).isWritable())
        cases.push_back({"read-only folder", locked, "输出目录不能写入："});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost();
        SheetInsertOptions page = allSheets();
        page.outputFolder = c.folder;
        const auto outcome = run(page);
        // None of these cases starts the run, so nothing reaches the report window.
        EXPECT_FALSE(outcome.started);
        EXPECT_FALSE(outcome.written);
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].contains(QString::fromUtf8(c.says))) << host.messages[0].toStdString();
        // No success is announced and nothing is opened; the main window comes back.
        EXPECT_FALSE(host.messageTitles.contains("提示"));
        EXPECT_TRUE(host.opened.isEmpty());
        EXPECT_TRUE(host.lines.isEmpty());
        EXPECT_FALSE(host.reportShown);
    }
    // Write permission is given back before the checks, so the locked folder can be written and
    // removed again.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(outputFiles().isEmpty());
    // The plain file used as a folder in one case is left as it was.
    EXPECT_TRUE(QFileInfo(plainFile).isFile());
}

TEST_F(SheetInsertRun, AMissingTemplateStopsTheRunWithAMessage)
{
    add("a.xls", namedSheets("a", 1));
    // An .xls source needs test00.xls; removing it from the program folder must stop the run
    // before any output is made.
    QFile::remove(box.paths.programDir + "/test00.xls");
    const auto outcome = run(allSheets());
    EXPECT_FALSE(outcome.started);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains("test00.xls"));
    EXPECT_TRUE(outputFiles().isEmpty());
}

TEST_F(SheetInsertRun, AnEarlierResultOfTheSameNameIsNeverReplaced)
{
    add("a.xlsx", namedSheets("a", 1));
    // A source that happens to bear the generated name, in the output folder itself.
    const QString taken = output + "VQOSKEL03031405.xlsx";
    writeBook(taken, namedSheets("keep", 2));
    // The bytes of the taken file are kept, to prove afterwards that it was not rewritten.
    const QByteArray before = [&] {
        QFile f(taken);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Pushed straight onto rows because the file already exists in the output folder.
    rows.push_back({taken, true});
    const auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    // The taken name is skipped and the next one, ending one higher, is used.
    EXPECT_EQ(outcome.resultPath, output + "VQOSKEL03031406.xlsx");
    EXPECT_EQ(resultSheets(outcome), (Names{kFirst, "a1", "keep1", "keep2"}));
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(SheetInsertRun, ASourceThatDoesNotFitTheResultGridGoesInNotAtAll)
{
    // Upper-case names give an .xls result; the second source's second sheet is too tall for it.
    add("A.XLSX", namedSheets("a", 1));
    std::vector<SheetSpec> tall = namedSheets("t", 2);
    // 70000 rows exceed the 65536 rows an .xls sheet can hold.
    tall[1].rows.resize(70000);
    tall[1].rows.back() = {"bottom"};
    add("TALL.XLSX", tall);
    // A file that is not a workbook at all, to show a source that cannot be read is reported and
    // skipped too.
    const QString broken = box.source("broken.XLSX");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no workbook");
    }
    rows.push_back({broken, true});
    add("C.XLSX", namedSheets("c", 1));

    const auto outcome = run(allSheets());
    ASSERT_TRUE(outcome.written) << why();
    ASSERT_TRUE(outcome.resultPath.endsWith(".xls"));
    EXPECT_EQ(resultSheets(outcome), (Names{kFirst, "a1", "c1"}));
    // The tall source goes in not at all, even its first sheet t1 that would fit; it and the
    // broken file get the failure suffix, and the run goes on to C.
    EXPECT_EQ(host.lines, (QStringList{rows[0].path + "--------合并OK", rows[1].path + "--------不成功，需重新合并",
                                       broken + "--------不成功，需重新合并", rows[3].path + "--------合并OK"}));
    // Part mode leaving the tall sheet out lets the source in.
    host = RecordingHost();
    box.clock.time = box.clock.time.addSecs(1);
    // Position 1 takes only t1, so the tall second sheet is never copied and the source is
    // accepted.
    const auto part = run(partMode({1}));
    ASSERT_TRUE(part.written) << why();
    EXPECT_EQ(resultSheets(part), (Names{kFirst, "a1", "t1", "c1"}));
}
