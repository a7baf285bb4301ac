// The sheet insert on office files made by openpyxl and xlwt, run through the headless driver as a
// user would, with every sheet of the result read back by openpyxl or xlrd. Skipped where the
// Python modules are missing.
#include "MergeTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using mergetest::mergeRun;
using mergetest::ToolRun;

namespace {

// The interpreter is taken from a fixed path, not looked up on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The script is found through MERGER_SOURCE_DIR; if that variable is unset the path starts at
// /tests.
QString script() { return qEnvironmentVariable("MERGER_SOURCE_DIR") + "/tests/merge/scripts/sheet_insert_files.py"; }

// True only for a normal exit with code 0 within 120 seconds; output and error are read even on
// failure, so a caller can show the script's complaint.
bool python(const QStringList& args, QByteArray* out = nullptr, QString* err = nullptr)
{
    QProcess p;
    p.start(kPython, args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

// SHA-256 of the file's bytes, or an empty array when the file cannot be opened, so a vanished
// source still compares unequal to its earlier hash.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// SetUp skips the test without the Python modules, then has the script make the sources and
// records their hashes; TearDown compares the hashes again, so any test that changes a source
// fails.
class SheetInsertOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!python({"-c", "import openpyxl, xlwt, xlrd"}))
            GTEST_SKIP() << "python3 with openpyxl, xlwt and xlrd is not installed";
        QString err;
        ASSERT_TRUE(python({script(), "make", dir.filePath("src")}, nullptr, &err)) << err.toStdString();
        QDir().mkpath(out());
        // Upper-case names count as .xls for the sheet insert.
        QFile::copy(src("fmt.xlsx"), src("FMT.XLSX"));
        for (const char* name : {"fmt.xlsx", "fmt.xls", "FMT.XLSX"})
            before[name] = hashOf(src(name));
    }
    void TearDown() override
    {
        for (const auto& [name, hash] : before)
            EXPECT_EQ(hashOf(src(QString::fromStdString(name))), hash) << "source changed: " << name;
    }

    QString src(const QString& name) const { return dir.filePath("src/" + name); }
    QString out() const { return dir.filePath("out"); }

    // Source files follow the options, in the order given, which is the order they are merged in.
    ToolRun run(const QStringList& files)
    {
        return mergeRun(QStringList{"--mode", "insert", "--output", out(), "--work", dir.filePath("work")} + files);
    }

    // Every sheet of `path` as the independent reader sees it.
    QJsonArray sheets(const QString& path)
    {
        QByteArray json;
        QString err;
        // The script's dump mode prints the workbook as JSON with a "sheets" array; a failed run
        // gives an empty array after the reported error.
        EXPECT_TRUE(python({script(), "dump", path}, &json, &err)) << err.toStdString();
        return QJsonDocument::fromJson(json).object().value("sheets").toArray();
    }

    static QStringList names(const QJsonArray& sheets)
    {
        QStringList list;
        for (const QJsonValue s : sheets)
            list << s.toObject().value("name").toString();
        return list;
    }

    // The copy of "报表": its widths, heights, hidden rows and columns, merges and formats.
    static void checkReportSheet(const QJsonObject& sheet)
    {
        // Widths are keyed by column letter, heights by the 1-based row number as a string, so row
        // 2 here is the source's second row.
        EXPECT_NEAR(sheet.value("widths").toObject().value("A").toDouble(), 30, 1.0);
        EXPECT_EQ(sheet.value("hiddenCols").toArray(), QJsonArray{"C"});
        EXPECT_NEAR(sheet.value("heights").toObject().value("2").toDouble(), 40, 0.5);
        EXPECT_EQ(sheet.value("hiddenRows").toArray(), QJsonArray{4});
        EXPECT_EQ(sheet.value("merged").toArray(), QJsonArray{"A1:D1"});
        const QJsonObject cells = sheet.value("cells").toObject();
        const QJsonObject a1 = cells.value("A1").toObject();
        EXPECT_EQ(a1.value("v").toString(), "年度汇总");
        EXPECT_TRUE(a1.value("bold").toBool());
        EXPECT_TRUE(a1.value("fill").toBool());
        EXPECT_TRUE(a1.value("border").toBool());
        EXPECT_EQ(cells.value("B3").toObject().value("v").toString(), "2024-05-06");
        EXPECT_EQ(cells.value("B3").toObject().value("fmt").toString(), "yyyy-mm-dd");
        EXPECT_EQ(cells.value("C3").toObject().value("v").toDouble(), 12.5);
        EXPECT_EQ(cells.value("C3").toObject().value("fmt").toString(), "0.00");
        EXPECT_EQ(cells.value("A4").toObject().value("v").toString(), "隐藏行");
    }

    // One temporary folder per test, holding src, out and work.
    QTemporaryDir dir;
    std::map<std::string, QByteArray> before;
};

TEST_F(SheetInsertOffice, XlsxResultKeepsEverySheetWhole)
{
    const ToolRun r = run({src("fmt.xlsx"), src("fmt.xls")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only the first two output lines are the per-source report lines.
    EXPECT_EQ(r.out.mid(0, 2), (QStringList{src("fmt.xlsx") + "--------合并OK", src("fmt.xls") + "--------合并OK"}));
    ASSERT_TRUE(r.result.startsWith(QDir::toNativeSeparators(out()) + QDir::separator()));
    ASSERT_TRUE(r.result.endsWith(".xlsx"));

    const QJsonArray s = sheets(r.result);
    EXPECT_EQ(names(s), (QStringList{"后面是合并的表", "报表", "Sheet1", "报表 (2)", "Sheet1 (2)"}));
    ASSERT_EQ(s.size(), 5);
    checkReportSheet(s[1].toObject());
    checkReportSheet(s[3].toObject());
    // A formula on its own sheet stays a formula; one reaching into another sheet arrives as its value.
    const QJsonObject d3 = s[1].toObject().value("cells").toObject().value("D3").toObject();
    EXPECT_EQ(d3.value("formula").toString(), "=C3*2");
    EXPECT_EQ(d3.value("v").toDouble(), 25);
    const QJsonObject cells = s[2].toObject().value("cells").toObject();
    EXPECT_EQ(cells.value("A1").toObject().value("v").toDouble(), 13.5);
    EXPECT_TRUE(cells.value("A1").toObject().value("formula").isNull());
    EXPECT_EQ(cells.value("B1").toObject().value("formula").toString(), "=A1*2");
}

TEST_F(SheetInsertOffice, XlsResultFromUpperCaseAndXlsSourcesPassesAStrictReader)
{
    // The upper-case copy makes every source count as .xls, so the result is an .xls file checked
    // by the stricter reader.
    const ToolRun r = run({src("FMT.XLSX"), src("fmt.xls")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.result.endsWith(".xls")) << r.result.toStdString();
    const QJsonArray s = sheets(r.result);
    EXPECT_EQ(names(s), (QStringList{"后面是合并的表", "报表", "Sheet1", "报表 (2)", "Sheet1 (2)"}));
    ASSERT_EQ(s.size(), 5);
    checkReportSheet(s[1].toObject());
    checkReportSheet(s[3].toObject());
}

TEST_F(SheetInsertOffice, StopAt254AnswersNo)
{
    // 300 one-sheet sources and a one-sheet template: No after the 253rd copy ends the run there.
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << src("fmt.xls");
    // Position 1 takes one sheet from each source, and --stop-at-254 answers No to the sheet-count
    // warning.
    ToolRun r = mergeRun(QStringList{"--mode", "insert", "--positions", "1", "--stop-at-254", "--output", out(),
                                     "--work", dir.filePath("work")}
                         + files);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 253 report lines, one per copied source, plus the result line.
    EXPECT_EQ(r.out.size(), 253 + 1);
    const QJsonArray s = sheets(r.result);
    EXPECT_EQ(s.size(), 254);
    // The first copy keeps the name "报表", the next ones get " (2)" up to " (253)", so the last of
    // 253 copies is "报表 (253)".
    EXPECT_EQ(s.last().toObject().value("name").toString(), "报表 (253)");
}

} // namespace

namespace {

// The driver's own options: --output is required, --untick and --positions work as on the page.
TEST(SheetInsertDriver, OptionsAsThePageHasThem)
{
    mergetest::Sandbox box;
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx"), c = box.source("c.xls");
    mergetest::writeBook(a, {{"a1", {{"a"}}}, {"a2", {{"a"}}}});
    mergetest::writeBook(b, {{"b1", {{"b"}}}});
    mergetest::writeBook(c, {{"c1", {{"c"}}}, {"c2", {{"c"}}}, {"c3", {{"c"}}}});

    // Without --output the driver exits with code 2 and names the missing option.
    ToolRun r = mergeRun({"--mode", "insert", "--work", box.paths.workRoot, a});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--output")) << r.err.toStdString();

    const QString out = box.paths.workRoot + "/chosen";
    QDir().mkpath(out);
    // --untick 1 counts rows from zero, so b, the second file, is left out; --positions 2,3 counts
    // sheets from one, taking a2 from a and c2, c3 from c.
    r = mergeRun({"--mode", "insert", "--positions", "2,3", "--untick", "1", "--output", out, "--work",
                  box.paths.workRoot, a, b, c});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The last output line gives the result path, which lies in the chosen folder.
    EXPECT_EQ(r.out, (QStringList{a + "--------合并OK", c + "--------合并OK", "result: " + r.result}));
    EXPECT_EQ(QFileInfo(r.result).absolutePath(), QDir(out).absolutePath());
    auto read = mergetest::readBook(r.result);
    QStringList names;
    for (std::size_t s = 0; s < read->book->sheetCount(); ++s)
        names << QString::fromStdString(read->book->sheet(s).name());
    EXPECT_EQ(names, (QStringList{"后面是合并的表", "a2", "c2", "c3"}));
}

} // namespace
