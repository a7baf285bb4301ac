// Merges of script-written sources (formulas without cached results), read back by openpyxl and
// checked against gnumeric's recalculation of the result.
#include "MergeTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace mergetest;

namespace {

bool toolsInstalled()
{
    return QProcess::execute("/usr/bin/python3", {"-c", "import openpyxl"}) == 0
        && QProcess::execute("sh", {"-c", "command -v ssconvert >/dev/null"}) == 0;
}

QString python(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    if (!p.waitForFinished(120000))
        return "python did not finish";
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0)
        out += QString::fromUtf8(p.readAllStandardError());
    return out;
}

// Two sources: quantities, a running total, a share of the column sum, a row number, a value
// from another sheet, a text built from cells, a footer sum; Sheet2 holds the rate.
const char* kMakeSources = R"PY(
import sys, openpyxl
for path, base in ((sys.argv[1], 1), (sys.argv[2], 10)):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'S1'
    ws.append(['名称', '数量', '累计', '占比', '行', '折算', '说明'])
    for i in range(3):
        r = i + 2
        ws.append(['item%d' % r, base * (i + 1), '=SUM($B$2:B%d)' % r, '=ROUND(B%d/SUM(B:B),4)' % r,
                   '=ROW()', '=B%d*Sheet2!$A$1' % r, '=A%d&"-"&TEXT(B%d,"0.0")' % (r, r)])
    ws.append(['合计', '=SUM(B2:B4)', '=C4', '', '', '=SUM(F2:F4)', '=IF(B5>10,"大","小")'])
    wb.create_sheet('Sheet2')['A1'] = 2.5
    wb.save(path)
)PY";

// Compares every cell of the result with gnumeric's recalculation; prints one line per
// difference, one per formula cell without a value, then "checked N".
const char* kCompare = R"PY(
import sys, subprocess, os, openpyxl
result, recalc = sys.argv[1], sys.argv[1] + '.gnumeric.xlsx'
subprocess.run(['ssconvert', '--recalc', result, recalc], capture_output=True)
ours = openpyxl.load_workbook(result, data_only=True).worksheets[0]
text = openpyxl.load_workbook(result).worksheets[0]
theirs = openpyxl.load_workbook(recalc, data_only=True).worksheets[0]
checked = 0
for row in text.iter_rows():
    for c in row:
        v = ours[c.coordinate].value
        if isinstance(c.value, str) and c.value.startswith('='):
            if sys.argv[2] == 'values':
                print('formula left in a values-only result', c.coordinate, c.value)
            if v is None:
                print('no value', c.coordinate, c.value)
        g = theirs[c.coordinate].value
        if v is None and g is None:
            continue
        checked += 1
        same = v == g or (isinstance(v, (int, float)) and isinstance(g, (int, float)) and abs(v - g) <= 1e-9 * max(1, abs(g)))
        if not same:
            print('differs', c.coordinate, c.value, 'ours', repr(v), 'gnumeric', repr(g))
print('checked', checked)
)PY";

// Every row of the result as text, cells joined by "|".
const char* kColumns = R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)PY";

class FormulaResults : public ::testing::TestWithParam<bool> {};

TEST_P(FormulaResults, EveryFormulaCarriesTheValueGnumericComputes)
{
    if (!toolsInstalled())
        GTEST_SKIP() << "openpyxl or ssconvert is not installed";
    const bool valuesOnly = GetParam();
    Sandbox box;
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx");
    python(kMakeSources, {a, b});
    QStringList args = {"--mode", "fuzzy", "--work", box.paths.workRoot};
    if (valuesOnly)
        args << "--values-only";
    const ToolRun run = mergeRun(args << a << b);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_FALSE(run.result.isEmpty());

    const QString report = python(kCompare, {run.result, valuesOnly ? "values" : "formulas"});
    EXPECT_TRUE(report.startsWith("checked ")) << report.toStdString();
    EXPECT_GE(report.section(' ', 1).trimmed().toInt(), 60) << report.toStdString();

    if (valuesOnly) {
        // The values the sources showed, computed on opening: running totals and the rate.
        const QString rows = python(kColumns, {run.result});
        for (const char* expected : {"item2|1|1|0.0833|2|2.5|item2-1.0", "item4|30|60|0.25|4|75|item4-30.0",
                                     "合计|6|6|||15|小", "合计|60|60|||150|大"})
            EXPECT_TRUE(rows.contains(QString::fromUtf8(expected))) << expected << "\n" << rows.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FormulaResults, ::testing::Values(false, true));

} // namespace
