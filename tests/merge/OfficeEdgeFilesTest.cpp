// Sources at the edges of what a result can hold, and sources in the 1904 date system, merged
// through the headless driver and read back by openpyxl and xlrd. Skipped where those Python
// modules are missing.
#include "MergeTestSupport.h"
#include "PythonFixtureSuite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one of tests/merge/scripts prints about `path`, as JSON.
QJsonDocument pythonJson(const char* script, const QString& path, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {mergetest::scriptPath(script), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// Column `col` ("A", "B") of the first sheet as the independent reader sees it, top to bottom.
QStringList column(const QString& path, const QString& col, QString* error)
{
    const QJsonObject cells = pythonJson("dump_workbook.py", path, error).object().value("cells").toObject();
    int last = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (!it.value().toObject().value("v").isNull() && it.key().startsWith(col))
            last = std::max(last, it.key().mid(col.size()).toInt());
    QStringList out;
    for (int r = 1; r <= last; ++r)
        out << cells.value(col + QString::number(r)).toObject().value("v").toVariant().toString();
    return out;
}

class OfficeEdgeFiles : public mergetest::PythonFixtureSuite<OfficeEdgeFiles> {
public:
    static constexpr const char* kScript = "make_edge_files.py";
    static constexpr const char* kModules = "openpyxl, xlwt, xlrd";

protected:
    mergetest::ToolRun run(const QString& mode, QStringList args, const QStringList& files)
    {
        args = QStringList{"--mode", mode} + args + QStringList{"--work", m_work.path()} + files;
        mergetest::ToolRun r = mergetest::mergeRun(args);
        if (!r.out.isEmpty() && r.out.last().startsWith("result: "))
            r.out.removeLast();
        return r;
    }
    static QString ok(const QString& path) { return path + "--------合并OK"; }
    static QString failed(const QString& path) { return path + "--------不成功，需重新合并"; }

    QTemporaryDir m_work;
};

// A source holding something the result's format cannot store is refused before its blocks are
// pasted; the sources around it arrive whole and the result is written, in every merge mode.
TEST_F(OfficeEdgeFiles, WhatTheResultCannotHoldIsRefusedBeforeThePaste)
{
    struct Case {
        const char* name;
        QString mode;
        QStringList args;
        QString bad;
        bool badOk;           // a values-only paste leaves an over-long formula behind
        QString resultSuffix;
        QString col;          // the column that shows what arrived
        QStringList expected;
    };
    const QStringList both{"g1-1", "g1-2", "g2-1", "g2-2"};
    const QStringList withFormula{"g1-1", "g1-2", "F-1", "g2-1", "g2-2"};
    const Case cases[] = {
        {"fuzzy, long text", "fuzzy", {}, "long.xlsx", false, ".xlsx", "A", both},
        {"fuzzy, long text, values only", "fuzzy", {"--values-only"}, "long.xlsx", false, ".xlsx", "A", both},
        {"fuzzy, long csv text, .xls result", "fuzzy", {}, "long.csv", false, ".xls", "A", both},
        {"fuzzy, long formula", "fuzzy", {}, "longf.xlsx", false, ".xlsx", "A", both},
        {"fuzzy, long formula, values only", "fuzzy", {"--values-only"}, "longf.xlsx", true, ".xlsx", "A",
         withFormula},
        {"chain, long text", "chain", {"--sheet", "S:0:0"}, "long.xlsx", false, ".xlsx", "A", both},
        {"chain, long formula", "chain", {"--sheet", "S:0:0"}, "longf.xlsx", false, ".xlsx", "A", both},
        {"sum, long text", "sum", {"--sum-sheet", "S"}, "long.xlsx", false, ".xlsx", "B", {"4", "6"}},
    };
    for (const Case& c : cases) {
        const QString ext = c.resultSuffix == ".xls" ? "xls" : "xlsx";
        const QString a = src("good1." + ext), bad = src(c.bad), b = src("good2." + ext);
        const mergetest::ToolRun r = run(c.mode, c.args, {a, bad, b});
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, (QStringList{ok(a), c.badOk ? ok(bad) : failed(bad), ok(b)})) << c.name;
        ASSERT_TRUE(r.result.endsWith(c.resultSuffix)) << c.name << ": " << r.result.toStdString();
        QString error;
        EXPECT_EQ(column(r.result, c.col, &error), c.expected) << c.name << ": " << error.toStdString();
    }
}

// The sheet insert refuses the same source whole: none of its sheets go in, the others' do.
TEST_F(OfficeEdgeFiles, SheetInsertRefusesWhatTheResultCannotHold)
{
    const QString a = src("good1.xlsx"), bad = src("long.xlsx"), b = src("good2.xlsx");
    QTemporaryDir out;
    const mergetest::ToolRun r = run("insert", {"--output", out.path()}, {a, bad, b});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{ok(a), failed(bad), ok(b)}));
    QString error;
    const QJsonArray sheets = pythonJson("dump_sheet_columns.py", r.result, &error).array();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList firstColumns;
    for (const QJsonValue& sheet : sheets) {
        QStringList column;
        for (const QJsonValue& cell : sheet.toArray().at(1).toArray())
            column << cell.toString();
        firstColumns << column.join(',');
    }
    // The template's sheet, then one copy from each good source.
    EXPECT_EQ(firstColumns, (QStringList{"", "g1-1,g1-2", "g2-1,g2-2"}));
}

// 1904 sources: dates keep their calendar day, times of day and durations keep their value.
TEST_F(OfficeEdgeFiles, Date1904MovesOnlyDates)
{
    struct Expected {
        double serial;
        const char* format;
        const char* day;
    };
    const Expected expected[] = {
        {1.5, "[h]:mm", ""},      {0.75, "h:mm", ""},
        {0.0012, "mm:ss.0", ""},  {1.25, "[h]:mm:ss", ""},
        {45352, "yyyy-mm-dd", "2024-03-01"}, {45352.5, "yyyy-mm-dd hh:mm", "2024-03-01"},
        {45352, "mmm", "2024-03-01"},
        // formulas on the first and fifth rows (.xlsx source only): their cached results
        {1.5, "[h]:mm", ""},      {45352, "yyyy-mm-dd", "2024-03-01"},
    };
    for (const auto& [name, rowCount] : {std::pair{"d1904.xlsx", 9}, std::pair{"d1904.xls", 7}}) {
        for (const bool valuesOnly : {false, true}) {
            const QString source = src(name);
            const mergetest::ToolRun r = run("fuzzy", valuesOnly ? QStringList{"--values-only"} : QStringList{}, {source});
            ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err.toStdString();
            EXPECT_EQ(r.out, QStringList{ok(source)}) << name;
            QString error;
            const QJsonArray rows = pythonJson("dump_serials.py", r.result, &error).array();
            ASSERT_EQ(rows.size(), rowCount) << name << ": " << error.toStdString();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const Expected& e = expected[i];
                const QJsonArray row = rows[i].toArray();
                EXPECT_NEAR(row[0].toDouble(), e.serial, 1e-9) << name << " " << e.format;
                EXPECT_EQ(row[1].toString(), e.format) << name;
                EXPECT_EQ(row[2].toString(), e.day) << name << " " << e.format;
            }
        }
    }
}

} // namespace
