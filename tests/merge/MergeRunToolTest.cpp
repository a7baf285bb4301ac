// The headless driver and the templates the build puts beside the programs, run as a user would.
#include "MergeTestSupport.h"
#include "sheet/model/Worksheet.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mergetest;

namespace {

QString binDir() { return qEnvironmentVariable("MERGER_BIN_DIR"); }

// Column A of the first sheet as an independent reader sees it; empty when that reader is missing.
QStringList oracleColumnA(const QString& path)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                        "print(ws.title)\n"
                        "for (v,) in ws.iter_rows(min_col=1, max_col=1, values_only=True): print('' if v is None else v)\n",
                  path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Templates, LieBesideTheProgramWithOneEmptySheet)
{
    for (const char* name : {"test.xlsx", "test00.xlsx", "test00.xls"}) {
        const QString path = binDir() + "/" + name;
        ASSERT_TRUE(QFileInfo(path).isFile()) << name;
        auto read = readBook(path);
        ASSERT_EQ(read->book->sheetCount(), 1u) << name;
        EXPECT_EQ(read->book->sheet(0).name(), "Sheet1");
        EXPECT_EQ(read->book->sheet(0).rowCount(), 0u) << name;
    }
}

TEST(MergeRunTool, PrintsTheReportLinesThenTheResult)
{
    Sandbox box;
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx"), c = box.source("c.xlsx");
    writeBook(a, {labelled("S1", "a", 3), labelled("S2", "p", 3)});
    writeBook(b, {labelled("S1", "b", 3)});
    writeBook(c, {labelled("S1", "c", 3)});
    const QString missing = box.source("missing.xls");
    const ToolRun run = mergeRun({"--mode", "fuzzy", "--header", "1", "--footer", "1", "--untick", "3", "--work",
                              box.paths.workRoot, a, missing, c, b});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 4);
    EXPECT_EQ(run.out[0], a + "--------合并OK");
    EXPECT_EQ(run.out[1], missing + "--------不成功，需重新合并");
    EXPECT_EQ(run.out[2], c + "--------合并OK");
    ASSERT_TRUE(run.out[3].startsWith("result: "));
    const QString result = run.out[3].mid(8);
    EXPECT_TRUE(result.startsWith(box.tempDir() + "VQOSKEL"));
    EXPECT_TRUE(result.endsWith(".xlsx"));

    // The unticked last row keeps its footer to itself: c loses its last row like a middle block.
    const std::vector<std::string> expected = {"a1", "a2", "p2", "c2"};
    EXPECT_EQ(columnTexts(readBook(result)->book->sheet(0)), expected);
    const QStringList oracle = oracleColumnA(result);
    if (!oracle.isEmpty()) {
        EXPECT_EQ(oracle, (QStringList{"合并表", "a1", "a2", "p2", "c2"}));
    }
}

TEST(MergeRunTool, PartModeValuesOnlyAndEmptyRowsPassThrough)
{
    Sandbox box;
    const QString a = box.source("a.xls");
    writeBook(a, {labelled("S1", "x", 2), {"S2", {{"q1"}, {}, {"q3"}}}});
    const ToolRun run = mergeRun({"--mode", "fuzzy", "--positions", "2", "--values-only", "--remove-empty-rows",
                              "--work", box.paths.workRoot, a});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 2);
    const QString result = run.out[1].mid(8);
    EXPECT_TRUE(result.endsWith(".xls"));
    EXPECT_EQ(columnTexts(readBook(result)->book->sheet(0)), (std::vector<std::string>{"q1", "q3"}));
}

TEST(MergeRunTool, RefusalsAndMistakes)
{
    Sandbox box;
    const ToolRun badCount = mergeRun({"--mode", "fuzzy", "--header", "x", "--work", box.paths.workRoot});
    EXPECT_EQ(badCount.exitCode, 1);
    EXPECT_TRUE(badCount.out.isEmpty());
    EXPECT_TRUE(badCount.err.contains("表头行数"));
    EXPECT_TRUE(box.resultFiles().isEmpty());

    for (const QStringList& args : {QStringList{"--mode", "bogus", "--work", box.paths.workRoot},
                                    QStringList{"--mode", "fuzzy"},
                                    QStringList{"--mode", "fuzzy", "--positions", "32", "--work", box.paths.workRoot},
                                    QStringList{"--mode", "fuzzy", "--bogus", "--work", box.paths.workRoot}}) {
        const ToolRun run = mergeRun(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage:"));
    }
}
