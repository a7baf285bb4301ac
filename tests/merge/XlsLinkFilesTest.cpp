// Hyperlinks and notes of .xls sources (written by gnumeric) through the headless driver into an .xls
// result, read back by xlrd. Skipped where python3-xlrd, openpyxl or ssconvert is missing.
#include "MergeTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList linksAndNotes(const QString& path, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {mergetest::scriptPath("dump_xls_links.py"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Each block's links and notes land on the cells the block landed on, in an .xls result too.
TEST(XlsLinkFiles, FuzzyChainCarriesLinksAndNotesWithTheBlock)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
        GTEST_SKIP() << "ssconvert missing";
    QTemporaryDir dir, work;
    bool missing = false;
    const QString problem = mergetest::makePythonFixtures("make_xls_link_files.py", dir.path(), "openpyxl, xlrd", &missing);
    if (missing)
        GTEST_SKIP() << problem.toStdString();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    const QStringList files{dir.filePath("links1.xls"), dir.filePath("links2.xls")};
    const mergetest::ToolRun r =
        mergetest::mergeRun(QStringList{"--mode", "fuzzy", "--header", "0", "--work", work.path()} + files);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString& f : files)
        EXPECT_TRUE(r.out.contains(f + "--------合并OK")) << r.out.join('\n').toStdString();
    ASSERT_TRUE(r.result.endsWith(".xls")) << r.result.toStdString();
    QString error;
    QStringList got = linksAndNotes(r.result, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString sheet = QStringLiteral("合并表");
    const QStringList expected{
        "link " + sheet + "!A2 https://example.com/q?n=1||tip 1",
        "link " + sheet + "!B3 |S!A1|",
        "link " + sheet + "!A5 https://example.com/q?n=2||tip 2",
        "link " + sheet + "!B6 |S!A2|",
        "note " + sheet + "!A1 Au 1|note 1",
        "note " + sheet + "!A4 Au 2|note 2",
    };
    EXPECT_EQ(got, expected);
}

} // namespace
