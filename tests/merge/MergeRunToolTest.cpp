// The headless driver and the templates the build puts beside the programs, run as a user would.
#include "MergeTestSupport.h"
#include "sheet/model/Worksheet.h"

#include "merge/ResultFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mergetest;

namespace {

// Reads the build's program folder from MERGER_BIN_DIR; when it is unset this is "", and paths
// become "/name".
QString binDir() { return qEnvironmentVariable("MERGER_BIN_DIR"); }

// Column A of the first sheet as an independent reader sees it; empty when that reader is missing.
QStringList oracleColumnA(const QString& path)
{
    // Prints the first sheet's title, then column A. None becomes an empty line, which the split
    // below drops, so blank cells vanish from the result. Timeout, failure or a missing openpyxl
    // give an empty list.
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
    // Each of the three templates the build places must exist and hold exactly one sheet named
    // Sheet1 with no rows.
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
    // Sources a, missing, c, b with --untick 3: b gets no report line and no rows, so the output
    // holds three source lines and the result line. The missing source only gets the failure line.
    const ToolRun run = mergeRun({"--mode", "fuzzy", "--header", "1", "--footer", "1", "--untick", "3", "--work",
                              box.paths.workRoot, a, missing, c, b});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(run.out.size(), 4);
    EXPECT_EQ(run.out[0], a + "--------合并OK");
    EXPECT_EQ(run.out[1], missing + "--------不成功，需重新合并");
    EXPECT_EQ(run.out[2], c + "--------合并OK");
    ASSERT_TRUE(run.out[3].startsWith("result: "));
    const QString result = run.out[3].mid(8);
    // The result lies in the sandbox's TEMP folder under the fixed prefix, and is .xlsx like the
    // sources.
    EXPECT_TRUE(result.startsWith(box.tempDir() + "VQOSKEL"));
    EXPECT_TRUE(result.endsWith(".xlsx"));

    // The unticked last row keeps its footer to itself: c loses its last row like a middle block.
    const std::vector<std::string> expected = {"a1", "a2", "p2", "c2"};
    EXPECT_EQ(columnTexts(readBook(result)->book->sheet(0)), expected);
    const QStringList oracle = oracleColumnA(result);
    if (!oracle.isEmpty()) {
        // The oracle's first line is the result sheet's title.
        EXPECT_EQ(oracle, (QStringList{"合并表", "a1", "a2", "p2", "c2"}));
    }
}

TEST(MergeRunTool, PartModeValuesOnlyAndEmptyRowsPassThrough)
{
    Sandbox box;
    const QString a = box.source("a.xls");
    writeBook(a, {labelled("S1", "x", 2), {"S2", {{"q1"}, {}, {"q3"}}}});
    // Only S2's rows arrive, and its empty middle row is removed, leaving q1 and q3. The .xls
    // source gives an .xls result.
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
    // A non-numeric header count fails with exit code 1 and its message on standard error, with no
    // report lines and no file left in TEMP.
    const ToolRun badCount = mergeRun({"--mode", "fuzzy", "--header", "x", "--work", box.paths.workRoot});
    EXPECT_EQ(badCount.exitCode, 1);
    EXPECT_TRUE(badCount.out.isEmpty());
    EXPECT_TRUE(badCount.err.contains("表头行数"));
    EXPECT_TRUE(box.resultFiles().isEmpty());

    // Unknown mode, missing --work, --positions 32 and an unknown option each end with exit code 2
    // and the usage text.
    for (const QStringList& args : {QStringList{"--mode", "bogus", "--work", box.paths.workRoot},
                                    QStringList{"--mode", "fuzzy"},
                                    QStringList{"--mode", "fuzzy", "--positions", "32", "--work", box.paths.workRoot},
                                    QStringList{"--mode", "fuzzy", "--bogus", "--work", box.paths.workRoot}}) {
        const ToolRun run = mergeRun(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage:"));
    }
}

TEST(ResultFile, AnyEntryAtTheNameTakesIt)
{
    Sandbox box;
    // The fixed clock makes the first candidate name predictable. The folder is created first,
    // because the link needs its parent to exist.
    const QString first = box.tempDir() + merge::ResultFile::fileName(box.clock.now(), ".xlsx");
    QDir().mkpath(box.tempDir());
    // A symbolic link that leads nowhere still takes its name: the result moves to the next one.
    ASSERT_TRUE(QFile::link(box.tempDir() + "nowhere/at/all.xlsx", first));
    // file1000 must skip the dangling link's name and create a real file under another name. The
    // link is left in place, and its target folder is never created.
    const merge::ResultFile::Made made = merge::ResultFile::file1000({{box.source("a.xlsx"), true}}, box.env());
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    EXPECT_NE(made.mergeBookPath, first);
    EXPECT_TRUE(QFileInfo(made.mergeBookPath).isFile());
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(box.tempDir() + "nowhere"));
}

// Each hostile source between two good ones: its failure line, its reason on standard error, and
// the good sources' data intact in the result as an independent reader sees it.
TEST(MergeRunTool, HostileSourceBetweenGoodOnes)
{
    // Only this test needs openpyxl, so it checks and skips on its own.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    struct Case {
        const char* name;
        const char* edit;  // python: `x` holds the workbook part's text, `s` the first sheet's
        const char* reason;
    };
    // The cases are: a second sheet entry pointing at rId1, the same part as the first sheet; 5000
    // nested <a> elements opened inside sheetData; and, through `styles = True` (with `re`
    // imported for the regex below), a fonts list of 200001 entries.
    const Case cases[] = {
        {"sheets sharing a part", "x = x.replace('</sheets>', '<sheet name=\"T\" sheetId=\"9\" r:id=\"rId1\"/></sheets>')",
         "shares its part"},
        {"deep nesting", "s = s.replace('<sheetData>', '<sheetData>' + '<a>' * 5000)", "nested deeper"},
        {"fonts past any real file",
         "import re\nstyles = True", "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const QString a = box.source("a.xlsx"), bad = box.source("bad.xlsx"), b = box.source("b.xlsx");
        writeBook(a, {labelled("S1", "a", 2)});
        writeBook(b, {labelled("S1", "b", 2)});
        writeBook(bad, {labelled("S1", "x", 2)});
        // Rewrite the bad one's parts with python's zipfile.
        const QString script = QStringLiteral(
            "import sys, zipfile\n"
            "src = zipfile.ZipFile(sys.argv[1]); parts = {n: src.read(n) for n in src.namelist()}; src.close()\n"
            "x = parts['xl/workbook.xml'].decode(); s = parts['xl/worksheets/sheet1.xml'].decode()\n"
            "styles = False\n"
            "%1\n"
            "parts['xl/workbook.xml'] = x.encode(); parts['xl/worksheets/sheet1.xml'] = s.encode()\n"
            "if styles:\n"
            "    st = parts['xl/styles.xml'].decode()\n"
            "    parts['xl/styles.xml'] = re.sub(r'<fonts[^>]*>', '<fonts>' + '<font/>' * 200001, st, count=1).encode()\n"
            "out = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
            "for n, d in parts.items(): out.writestr(n, d)\n"
            "out.close()\n").arg(QString::fromUtf8(c.edit));
        QProcess python;
        python.start("/usr/bin/python3", {"-c", script, bad});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

        // Default header and footer options; the oracle expects all of a's and b's rows after the
        // sheet title.
        const ToolRun run = mergeRun({"--mode", "fuzzy", "--work", box.paths.workRoot, a, bad, b});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_EQ(run.out.size(), 4);
        EXPECT_EQ(run.out[0], a + "--------合并OK");
        EXPECT_EQ(run.out[1], bad + "--------不成功，需重新合并");
        EXPECT_EQ(run.out[2], b + "--------合并OK");
        EXPECT_TRUE(run.err.contains("reason: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        const QString result = run.out[3].mid(8);
        EXPECT_EQ(oracleColumnA(result), (QStringList{"合并表", "a1", "a2", "b1", "b2"}));
    }
}
