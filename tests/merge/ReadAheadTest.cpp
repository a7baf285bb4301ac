// Sources read ahead on several threads: the report keeps row order with a failing source in the
// middle, every good source's texts and formats arrive as openpyxl reads them in the sources
// (each source was read into tables of its own), and one thread or eight give the same bytes.
#include "MergeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

using namespace mergetest;

namespace {

const char* kScript = "read_ahead_files.py";

// Runs the fixture script with `args`; its standard output, or nullopt when it failed.
std::optional<QString> script(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{scriptPath(kScript)} + args);
    if (!p.waitForFinished(300000))
        return std::nullopt;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (exitCode)
        *exitCode = p.exitCode();
    else if (p.exitCode() != 0)
        return std::nullopt;
    return out;
}

class ReadAhead : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcess p;
        p.start("/usr/bin/python3", {"-c", "import openpyxl, xlwt"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            GTEST_SKIP() << "python3 with openpyxl and xlwt is not installed";
        ASSERT_TRUE(script({"make", m_box.source("")}).has_value());
    }

    QStringList sources(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& n : names)
            paths << m_box.source(n);
        return paths;
    }

    // One run with `threads` threads into a work folder of its own.
    ToolRun run(const QStringList& modeArgs, const QStringList& files, int threads)
    {
        const QString work = m_box.source(QString("work%1").arg(m_runs++));
        QDir().mkpath(work + "/OUT");
        QStringList args = modeArgs;
        for (QString& a : args)
            a.replace("{out}", work + "/OUT");
        return mergeRun(args + QStringList{"--threads", QString::number(threads), "--work", work} + files);
    }

    Sandbox m_box;
    int m_runs = 0;
};

QStringList reportLines(const ToolRun& r)
{
    QStringList lines = r.out;
    if (!lines.isEmpty() && lines.last().startsWith("result: "))
        lines.removeLast();
    return lines;
}

TEST_F(ReadAhead, FailingSourceInTheMiddleGetsItsLineAtItsTurn)
{
    const QStringList names = {"good0.xlsx", "good1.xlsx", "broken.xlsx", "good2.xlsx", "good3.xlsx", "good4.xlsx",
                               "good5.xlsx"};
    const QStringList files = sources(names);
    QStringList expected;
    for (const QString& f : files)
        expected << f + (f.endsWith("broken.xlsx") ? "--------不成功，需重新合并" : "--------合并OK");

    for (int threads : {8, 1}) {
        SCOPED_TRACE(threads);
        const ToolRun r = run({"--mode", "fuzzy"}, files, threads);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(reportLines(r), expected);
        // The reason follows the failure line, once, naming the file.
        EXPECT_EQ(r.err.count("reason: "), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("broken.xlsx")) << r.err.toStdString();

        // Every cell of the good sources, one below the other, as openpyxl reads the sources:
        // value, moved formula, number format, bold, italic, font and fill colours.
        QStringList good = files;
        good.removeAt(2);
        int status = -1;
        const auto out = script(QStringList{"check", r.result} + good, &status);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(status, 0) << out->toStdString();
    }
}

TEST_F(ReadAhead, OneThreadAndEightGiveTheSameResult)
{
    struct Case {
        const char* name;
        QStringList modeArgs;
        QStringList files;
    };
    const QStringList xlsx = {"good0.xlsx", "good2.xlsx", "broken.xlsx", "good4.xlsx", "good1.xlsx", "good3.xlsx"};
    const QStringList xls = {"x0.xls", "x1.xls", "x2.xls", "x3.xls"};
    const Case cases[] = {
        {"fuzzy xlsx", {"--mode", "fuzzy", "--header", "1", "--footer", "1"}, xlsx},
        {"fuzzy xls", {"--mode", "fuzzy", "--values-only"}, xls},
        {"chain xlsx", {"--mode", "chain", "--sheet", "Sheet1:1:0", "--sheet", "Sheet2:0:1"}, xlsx},
        {"sum xls", {"--mode", "sum", "--sum-sheet", "S1", "--sum-sheet", "S2"}, xls},
        {"insert xlsx", {"--mode", "insert", "--output", "{out}"}, xlsx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun one = run(c.modeArgs, sources(c.files), 1);
        const ToolRun eight = run(c.modeArgs, sources(c.files), 8);
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        ASSERT_EQ(eight.exitCode, 0) << eight.err.toStdString();
        EXPECT_EQ(reportLines(one), reportLines(eight));
        if (one.result.endsWith(".xlsx")) {
            // Member by member: every sheet, the shared texts and the formats.
            const auto a = script({"members", one.result});
            const auto b = script({"members", eight.result});
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(a->contains("xl/worksheets/sheet1.xml"));
            EXPECT_EQ(*a, *b);
        } else {
            QFile fa(one.result), fb(eight.result);
            ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
            const QByteArray ba = fa.readAll();
            EXPECT_GT(ba.size(), 0);
            EXPECT_TRUE(ba == fb.readAll());
        }
    }
}

} // namespace
