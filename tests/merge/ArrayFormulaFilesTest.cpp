// Array formulas of openpyxl- and gnumeric-written sources through the headless driver: the
// result is read back by openpyxl (.xlsx: each block's ref and formula, and the stored results)
// or xlrd (.xls), and recalculated by `ssconvert --recalc`. Skipped where openpyxl is missing.
#include "PythonFixtureSuite.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

struct Dump {
    QStringList arrays;   // "C2 C2:C4 =B2:B4*2"
    Rows values;          // stored results as an independent reader sees them
    Rows recalc;          // computed by ssconvert; empty without it
    bool recalculated = false;
    QString complaints;
    QString error;
};

Rows rowsOf(const QJsonValue& v)
{
    Rows out;
    for (const QJsonValue& row : v.toArray()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray())
            cells << c.toString();
        // Trailing empty cells depend on the reader's idea of the sheet's width.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out << cells;
    }
    return out;
}

Dump dump(const QString& path)
{
    Dump d;
    const QJsonObject o = mergetest::scriptJsonDocument("dump_arrays.py", path, &d.error).object();
    for (const QJsonValue& a : o["arrays"].toArray())
        d.arrays << a.toString();
    d.values = rowsOf(o["values"]);
    d.recalculated = !o["recalc"].isNull();
    d.recalc = rowsOf(o["recalc"]);
    d.complaints = o["complaints"].toString();
    return d;
}

QString show(const Rows& rows)
{
    QStringList lines;
    for (const QStringList& r : rows)
        lines << r.join(',');
    return lines.join('\n');
}

class ArrayFormulaFiles : public mergetest::PythonFixtureSuite<ArrayFormulaFiles> {
public:
    static constexpr const char* kScript = "make_array_files.py";
    static constexpr const char* kModules = "openpyxl";
};

// Fuzzy chain, header row 1: the second source lands three rows lower, its blocks and formulas
// moved with it. A block the footer cuts arrives as values; a values-only merge gives values.
TEST_F(ArrayFormulaFiles, BlocksArriveWholeAndMoved)
{
    const QStringList twoSources{"C2 C2:C4 B2:B4*2", "D2 D2:E2 TRANSPOSE(B2:B3)", "C5 C5:C7 B5:B7*2",
                                 "D5 D5:E5 TRANSPOSE(B5:B6)"};
    const Rows twice{{"name", "v"},
                     {"r1", "10", "20", "10", "20"},
                     {"r2", "20", "40"},
                     {"r3", "30", "60"},
                     {"r1", "10", "20", "10", "20"},
                     {"r2", "20", "40"},
                     {"r3", "30", "60"}};
    const QStringList cutArrays{"C2 C2:C3 B2:B3+1", "C5 C5:C6 B5:B6+1", "D7 D7:D8 B7:B8*3"};
    const Rows cutRows{{"name", "v"},        {"r1", "10", "11"}, {"r2", "20", "21"},
                       {"r3", "30", "", "90"}, {"r1", "10", "11"}, {"r2", "20", "21"},
                       {"r3", "30", "", "90"}, {"total", "60", "", "180"}};
    struct Case {
        const char* name;
        QStringList args;
        QStringList files;   // a name missing from the fixtures (no ssconvert) skips the case
        QStringList arrays;  // .xlsx results only
        Rows values;         // stored results; empty: not checked (sources without results)
        Rows recalc;
    };
    const Case cases[] = {
        {"openpyxl, no results stored", {}, {"arr.xlsx", "arr.xlsx"}, twoSources, {}, twice},
        {"gnumeric .xlsx", {}, {"gnumeric.xlsx", "gnumeric.xlsx"}, twoSources, twice, twice},
        {"gnumeric .xls to .xls", {}, {"gnumeric.xls", "gnumeric.xls"}, {}, twice, twice},
        {"values only", {"--values-only"}, {"gnumeric.xlsx", "gnumeric.xlsx"}, {}, twice, twice},
        // The first source's footer is left out, cutting its block D4:D5; the last one keeps it.
        {"footer cuts a block", {"--footer", "1"}, {"cutg.xlsx", "cutg.xlsx"}, cutArrays, cutRows, cutRows},
        // Without a stored result the cut anchor keeps its formula over its own cell.
        {"footer cuts a block without results",
         {"--footer", "1"},
         {"cut.xlsx", "cut.xlsx"},
         {cutArrays[0], "D4 D4 B4:B5*3", cutArrays[1], cutArrays[2]},
         {},
         cutRows},
        // Rows holding nothing but results of a block are not empty.
        {"empty-row pass keeps the rows of a block",
         {"--remove-empty-rows"},
         {"sparseg.xlsx"},
         {"C2 C2:C4 ROW(B2:B4)"},
         {},
         {{"name", "v"}, {"r1", "10", "2"}, {"", "", "3"}, {"", "", "4"}, {"end"}}},
        {"empty-row pass keeps the rows of a block without results",
         {"--remove-empty-rows"},
         {"sparse.xlsx"},
         {"C2 C2:C4 ROW(B2:B4)"},
         {},
         {{"name", "v"}, {"r1", "10", "2"}, {"", "", "3"}, {"", "", "4"}, {"end"}}},
        {"claims the cells do not back", {}, {"claims.xlsx"}, {"C2 C2 B2*2", "D2 D2 B3+1"}, {}, {}},
    };
    for (const Case& c : cases) {
        QStringList files;
        for (const QString& f : c.files)
            files << src(f);
        if (!QFileInfo::exists(files.first())) {
            std::printf("skipped \"%s\": ssconvert is not installed\n", c.name);
            continue;
        }
        QTemporaryDir work;
        const mergetest::ToolRun r =
            mergetest::mergeRun(QStringList{"--mode", "fuzzy", "--header", "1"} + c.args + QStringList{"--work", work.path()} + files);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err.toStdString();
        for (const QString& f : files)
            EXPECT_TRUE(r.out.contains(f + "--------合并OK")) << c.name << ": " << r.out.join('\n').toStdString();
        const Dump d = dump(r.result);
        ASSERT_TRUE(d.error.isEmpty()) << c.name << ": " << d.error.toStdString();
        if (r.result.endsWith(".xlsx")) {
            QStringList arrays;
            for (const QString& a : d.arrays)
                arrays << QString(a).replace(" =", " ");
            EXPECT_EQ(arrays, c.arrays) << c.name << ": " << d.arrays.join('\n').toStdString();
        }
        if (!c.values.isEmpty()) {
            EXPECT_EQ(d.values, c.values) << c.name << ":\n" << show(d.values).toStdString();
        }
        if (d.recalculated && !c.recalc.isEmpty()) {
            EXPECT_EQ(d.recalc, c.recalc) << c.name << ":\n" << show(d.recalc).toStdString();
            EXPECT_TRUE(d.complaints.isEmpty()) << c.name << ": " << d.complaints.toStdString();
        }
    }
}

} // namespace
