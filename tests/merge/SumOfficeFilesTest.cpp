// The sum by sheet name through the headless driver, on workbooks written by openpyxl and xlwt,
// with every result read back by openpyxl or xlrd and, where formulas matter, recalculated by
// ssconvert. Skipped where the Python modules are missing.
#include "MergeTestSupport.h"
#include "PythonFixtureSuite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using mergetest::mergeRun;
using mergetest::ToolRun;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString script(const char* name)
{
    return qEnvironmentVariable("MERGER_SOURCE_DIR") + "/tests/merge/scripts/" + name;
}

// {"sheets": [...], "cells": {"Data!A1": {...}}, "widths": {...}}, or the recalculated texts.
QJsonObject readBack(const QStringList& args, QString* problem)
{
    QProcess p;
    p.start(kPython, QStringList{script("dump_sum_result.py")} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *problem = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class SumOfficeFiles : public mergetest::PythonFixtureSuite<SumOfficeFiles> {
public:
    static constexpr const char* kScript = "make_sum_files.py";
    static constexpr const char* kModules = "openpyxl, xlwt, xlrd";

protected:
    void SetUp() override
    {
        PythonFixtureSuite::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString& name : QDir(src("")).entryList(QDir::Files))
            m_before[name] = hashOf(src(name));
    }
    void TearDown() override
    {
        for (const auto& [name, hash] : m_before)
            EXPECT_EQ(hashOf(src(name)), hash) << "source changed: " << name.toStdString();
    }

    // Runs the sum of `names` over `files` (names in src/), untick given, and reads the result.
    ToolRun sum(const QStringList& names, const QStringList& files, const QStringList& extra = {})
    {
        QStringList args{"--mode", "sum"};
        for (const QString& n : names)
            args << "--sum-sheet" << n;
        args << extra << "--work" << m_work.path();
        for (const QString& f : files)
            args << src(f);
        ToolRun r = mergeRun(args);
        if (!r.out.isEmpty() && r.out.last().startsWith("result: "))
            r.out.removeLast();
        return r;
    }
    QJsonObject dump(const QString& path)
    {
        QString problem;
        const QJsonObject d = readBack({path}, &problem);
        EXPECT_FALSE(d.isEmpty()) << problem.toStdString();
        return d;
    }
    static QJsonObject cell(const QJsonObject& d, const QString& ref)
    {
        return d.value("cells").toObject().value(ref).toObject();
    }
    static QStringList sheets(const QJsonObject& d) { return d.value("sheets").toVariant().toStringList(); }
    static QString ok(const QString& name) { return src(name) + "--------合并OK"; }
    static QString failed(const QString& name) { return src(name) + "--------不成功，需重新合并"; }

private:
    static QByteArray hashOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

    QTemporaryDir m_work;
    std::map<QString, QByteArray> m_before;
};

// 1 + 2 + 3 = 6 with the first source's formats; later blocks add values and number formats, text
// stays where it stood, errors propagate, a larger later block reaches beyond the first, and
// values right of column J count. A sheet named "data" is not "Data".
TEST_F(SumOfficeFiles, AddsSameNamedSheetsCellByCell)
{
    const ToolRun r = sum({"Data", "Extra"}, {"s1.xlsx", "s2.xlsx", "s3.xlsx", "s4.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{ok("s1.xlsx"), ok("s2.xlsx"), ok("s3.xlsx"), ok("s4.xlsx")}));
    ASSERT_TRUE(r.result.endsWith(".xlsx"));

    const QJsonObject d = dump(r.result);
    // One new sheet per sheet of the first book, in its order, before the template's own.
    EXPECT_EQ(sheets(d), (QStringList{"Data", "Extra", "Sheet1"}));

    const QJsonObject a1 = cell(d, "Data!A1");
    EXPECT_EQ(a1.value("v").toDouble(), 6);
    EXPECT_EQ(a1.value("fmt").toString(), "0.00");
    EXPECT_TRUE(a1.value("bold").toBool());
    EXPECT_TRUE(a1.value("fill").toBool());
    EXPECT_GT(d.value("widths").toObject().value("Data!A").toDouble(), 0) << "columns are fitted";

    struct Expect {
        const char* ref;
        QVariant value;
        const char* format;
    };
    for (const Expect& e : {
             Expect{"Data!A2", 60, "General"},   // a formula added to holds the total of the shown values
             Expect{"Data!B1", "label", nullptr}, // numbers and other text leave a label alone
             Expect{"Data!D1", "only2", nullptr}, // text lands where nothing stood
             Expect{"Data!C3", 21, "#,##0"},      // the last added block's number format
             Expect{"Data!F1", "#DIV/0!", nullptr},
             Expect{"Data!K10", 4, "General"},    // beyond the first block, right of column J
             Expect{"Extra!A1", 300, nullptr},    // s3 has no Extra: it adds nothing there
         }) {
        const QJsonObject c = cell(d, e.ref);
        EXPECT_EQ(c.value("v").toVariant(), e.value) << e.ref;
        if (e.format) {
            EXPECT_EQ(c.value("fmt").toString(), e.format) << e.ref;
        }
    }
    EXPECT_TRUE(cell(d, "Data!A2").value("formula").isNull());
}

// Row 0 unticked, and row 0 that cannot be opened: nothing is pasted whole, so the result holds
// the sums of values with their number formats only, and no formulas.
TEST_F(SumOfficeFiles, WithoutAFirstRowOnlyValuesArrive)
{
    for (const QString& first : {QStringLiteral("s1.xlsx"), QStringLiteral("damaged.xlsx")}) {
        SCOPED_TRACE(first.toStdString());
        const bool unticked = first == QLatin1String("s1.xlsx");
        const ToolRun r = sum({"Data"}, {first, "s2.xlsx", "s3.xlsx"},
                              unticked ? QStringList{"--untick", "0"} : QStringList{});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList expectedLines = unticked
                                              ? QStringList{ok("s2.xlsx"), ok("s3.xlsx")}
                                              : QStringList{failed("damaged.xlsx"), ok("s2.xlsx"), ok("s3.xlsx")};
        EXPECT_EQ(r.out, expectedLines);
        const QJsonObject d = dump(r.result);
        EXPECT_TRUE(sheets(d).contains("Data"));
        EXPECT_EQ(cell(d, "Data!A1").value("v").toDouble(), 5);
        EXPECT_EQ(cell(d, "Data!A1").value("fmt").toString(), "0.00");
        EXPECT_FALSE(cell(d, "Data!A1").value("bold").toBool());
        EXPECT_EQ(cell(d, "Data!A2").value("v").toDouble(), 50);
        EXPECT_EQ(cell(d, "Data!C3").value("v").toDouble(), 16);
        EXPECT_EQ(cell(d, "Data!B1").value("v").toString(), "其他");  // 5 does not overwrite a label
        const QJsonObject cells = d.value("cells").toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // The current .xlsx writer can store an error value only as a formula of that error.
            const QJsonObject c = it.value().toObject();
            if (c.value("v").toString().startsWith('#'))
                continue;
            EXPECT_TRUE(c.value("formula").isNull()) << it.key().toStdString();
        }
    }
}

// A list of one row: its block is pasted whole, formulas included, and they still compute.
TEST_F(SumOfficeFiles, OneRowIsPastedWhole)
{
    const ToolRun r = sum({"Data"}, {"s1.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject d = dump(r.result);
    EXPECT_EQ(cell(d, "Data!A2").value("formula").toString(), "=A1*10");
    EXPECT_EQ(cell(d, "Data!A2").value("v").toDouble(), 10);
    EXPECT_TRUE(cell(d, "Data!A1").value("bold").toBool());

    if (QStandardPaths::findExecutable("ssconvert").isEmpty())
        GTEST_SKIP() << "ssconvert is not installed";
    QString problem;
    const QJsonObject shown = readBack({"--recalc", r.result}, &problem);
    ASSERT_FALSE(shown.isEmpty()) << problem.toStdString();
    EXPECT_EQ(shown.value("Data!A2").toString(), "10");
    EXPECT_EQ(shown.value("Data!B4").toString(), "5");
}

// Recalculated by another program, the sums stand as they were written: no added formula counts
// a value twice.
TEST_F(SumOfficeFiles, RecalculationKeepsTheTotals)
{
    if (QStandardPaths::findExecutable("ssconvert").isEmpty())
        GTEST_SKIP() << "ssconvert is not installed";
    const ToolRun r = sum({"Data"}, {"s1.xlsx", "s2.xlsx", "s3.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString problem;
    const QJsonObject shown = readBack({"--recalc", r.result}, &problem);
    ASSERT_FALSE(shown.isEmpty()) << problem.toStdString();
    EXPECT_EQ(shown.value("Data!A1").toString(), "6");
    EXPECT_EQ(shown.value("Data!A2").toString(), "60");
    EXPECT_EQ(shown.value("Data!C3").toString(), "21");
    EXPECT_EQ(shown.value("Data!F1").toString(), "#DIV/0!");
    // A formula of the first block that no later block adds onto stays live over the totals.
    EXPECT_EQ(shown.value("Data!B4").toString(), "21");
}

// .xls sources give an .xls result, read back by xlrd; the stored doubles are the exact sums.
TEST_F(SumOfficeFiles, LegacySourcesSumExactly)
{
    const ToolRun r = sum({"Data", "汇总"}, {"x1.xls", "x2.xls", "x3.xls"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{ok("x1.xls"), ok("x2.xls"), ok("x3.xls")}));
    ASSERT_TRUE(r.result.endsWith(".xls"));
    const QJsonObject d = dump(r.result);
    EXPECT_EQ(sheets(d), (QStringList{"Data", "汇总", "Sheet1"}));
    EXPECT_EQ(cell(d, "Data!A1").value("v").toDouble(), 1.5 + 2.25 + 4);
    EXPECT_EQ(cell(d, "Data!A1").value("fmt").toString(), "0.00");
    EXPECT_TRUE(cell(d, "Data!A1").value("bold").toBool());
    EXPECT_EQ(cell(d, "Data!B2").value("v").toString(), "text");
    EXPECT_EQ(cell(d, "Data!C3").value("v").toDouble(), 30);
    EXPECT_EQ(cell(d, "汇总!A1").value("v").toDouble(), 7.75);
    EXPECT_EQ(cell(d, "Data!D1").value("v").toDouble(), 0.1 + 0.2);  // 0.30000000000000004, not 0.3
}

// A sum beyond the double range is the error a spreadsheet shows, not an infinity.
TEST_F(SumOfficeFiles, OverflowBecomesNumError)
{
    const ToolRun r = sum({"Data"}, {"big1.xlsx", "big2.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cell(dump(r.result), "Data!A1").value("v").toString(), "#NUM!");
}

// No chosen name: every source is opened and reported, and the new sheets stay empty.
TEST_F(SumOfficeFiles, NoChosenNameGivesEmptySheets)
{
    const ToolRun r = sum({}, {"s1.xlsx", "s2.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{ok("s1.xlsx"), ok("s2.xlsx")}));
    const QJsonObject d = dump(r.result);
    EXPECT_EQ(sheets(d), (QStringList{"Data", "Extra", "Sheet1"}));
    EXPECT_TRUE(d.value("cells").toObject().isEmpty());
}

} // namespace
