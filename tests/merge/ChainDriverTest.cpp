// The chain by sheet name through the headless driver, on workbooks that openpyxl and xlwt wrote,
// read back by openpyxl and xlrd. Skipped where those Python modules are missing.
#include "ChainTestSupport.h"
#include "MergeTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using chaintest::SheetColumns;
using chaintest::Texts;
using mergetest::mergeRun;
using mergetest::ToolRun;

namespace {

QByteArray fingerprint(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class ChainDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!chaintest::oracleAvailable())
            GTEST_SKIP() << "python3 with openpyxl, xlwt and xlrd is not installed";
        QProcess p;
        p.start("/usr/bin/python3",
                {qEnvironmentVariable("MERGER_SOURCE_DIR") + "/tests/merge/scripts/make_chain_files.py", src("")});
        ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
        for (const QString& name : QDir(src("")).entryList(QDir::Files))
            m_before[src(name)] = fingerprint(src(name));
    }
    void TearDown() override
    {
        // Sources are only ever read.
        for (const auto& [path, print] : m_before)
            EXPECT_EQ(fingerprint(path), print) << path.toStdString();
    }

    QString src(const QString& name) const { return m_dir.filePath("src/" + name); }
    ToolRun run(QStringList args, const QStringList& files)
    {
        args = QStringList{"--mode", "chain"} + args + QStringList{"--work", m_dir.filePath("work")} + files;
        return mergeRun(args);
    }
    static QString ok(const QString& path) { return path + "--------合并OK"; }

    QTemporaryDir m_dir;
    std::map<QString, QByteArray> m_before;
};

TEST_F(ChainDriver, MixedSourcesFillTheSameNamedSheets)
{
    const QString a = src("a.xlsx"), b = src("b.xls"), c = src("c.xlsx"), d = src("d.xls");
    const ToolRun r = run({"--sheet", "汇总:1:1", "--sheet", "明细:1:0"}, {a, b, c, d});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.mid(0, 4), (QStringList{ok(a), ok(b), ok(c), ok(d)}));
    ASSERT_TRUE(r.result.endsWith(".xlsx"));
    // The first book's three names get sheets; the template's sheet follows. 汇总: a keeps its
    // header, d its total; 明细 keeps every total (F = 0) and nothing comes from c's 明细表.
    EXPECT_EQ(chaintest::oracleSheets(r.result),
              (SheetColumns{{"汇总",
                             {"姓名", "a-汇总-1", "a-汇总-2", "a-汇总-3", "b-汇总-1", "b-汇总-2", "c-汇总-1",
                              "c-汇总-2", "d-汇总-1", "", "d-汇总-2", "合计"}},
                            {"明细", {"姓名", "a-明细-1", "a-明细-2", "合计", "b-明细-1", "b-明细-2", "合计"}},
                            {"备注", {}},
                            {"Sheet1", {}}}));
}

TEST_F(ChainDriver, XlsSourcesGiveAnXlsResultThatAStrictReaderAccepts)
{
    const QString b = src("b.xls"), d = src("d.xls");
    const ToolRun r = run({"--sheet", "汇总:1:1", "--values-only", "--remove-empty-rows"}, {b, d});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.mid(0, 2), (QStringList{ok(b), ok(d)}));
    ASSERT_TRUE(r.result.endsWith(".xls"));
    // b's sheets in its own order; the empty row of d is gone from the chosen sheet only.
    EXPECT_EQ(chaintest::oracleSheets(r.result),
              (SheetColumns{{"明细", {}},
                            {"汇总", {"姓名", "b-汇总-1", "b-汇总-2", "d-汇总-1", "d-汇总-2", "合计"}},
                            {"Sheet1", {}}}));
}

TEST_F(ChainDriver, UntickedRowsAndMistakes)
{
    const QString a = src("a.xlsx"), b = src("b.xls"), c = src("c.xlsx");
    // Row 2 unticked: nobody keeps the footer; the first book is still row 0's.
    const ToolRun r = run({"--sheet", "汇总:1:1", "--untick", "2"}, {a, b, c});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.mid(0, 2), (QStringList{ok(a), ok(b)}));
    EXPECT_EQ(chaintest::oracleSheets(r.result).front(),
              (std::pair<std::string, Texts>{"汇总", {"姓名", "a-汇总-1", "a-汇总-2", "a-汇总-3", "b-汇总-1", "b-汇总-2"}}));

    const ToolRun badCount = run({"--sheet", "汇总:1:x"}, {a});
    EXPECT_EQ(badCount.exitCode, 1);
    EXPECT_TRUE(badCount.out.isEmpty());
    EXPECT_TRUE(badCount.err.contains("工作表“汇总”的表尾行数“x”")) << badCount.err.toStdString();

    for (const QString& sheet : {QString("汇总"), QString("汇总:1"), QString(":1:1")}) {
        const ToolRun bad = run({"--sheet", sheet}, {a});
        EXPECT_EQ(bad.exitCode, 2) << sheet.toStdString();
        EXPECT_TRUE(bad.err.contains("usage:"));
    }
}
