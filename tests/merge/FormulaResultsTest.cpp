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

// A source whose formulas go through defined names: a workbook name for a range, for a cell, for
// a constant and for a formula of another name, and a sheet's own name hiding the workbook's.
const char* kMakeNamedSource = R"PY(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['项目', '金额', '税', '合计', '份额', '奖金'])
for i in range(3):
    r = i + 2
    ws.append(['item%d' % r, (i + 1) * 100, '=B%d*Rate' % r, '=B%d+C%d' % (r, r), '=ROUND(B%d/SUM(Sales),4)' % r,
               '=Bonus*%d' % (i + 1)])
ws.append(['合计', '=SUM(Sales)', '=SUM(Sales)*Double', '=First+Bonus', '=MAX(Sales)', '=Bonus'])
other = wb.create_sheet('Other')
other.append(['other', '=Bonus', '=First*Double'])
for name, text, local in (('Sales', 'Data!$B$2:$B$4', None), ('Rate', '0.1', None), ('Double', 'Rate*2', None),
                          ('First', 'Data!$B$2', None), ('Bonus', '5', 0), ('Bonus', '7', None)):
    wb.defined_names.append(DefinedName(name, attr_text=text, localSheetId=local))
wb.save(sys.argv[1])
)PY";

// Prints each row gnumeric's recalculation of the source shows that the result lacks, then
// "rows N" (the rows compared).
const char* kCompareRows = R"PY(
import sys, subprocess, openpyxl
source, result = sys.argv[1], sys.argv[2]
recalc = result + '.source.xlsx'
subprocess.run(['ssconvert', '--recalc', source, recalc], capture_output=True)
def text(v):
    if isinstance(v, float) and v == int(v):
        v = int(v)
    if isinstance(v, float):
        v = round(v, 9)
    return '' if v is None else str(v)
def rows(path):
    out = []
    for ws in openpyxl.load_workbook(path, data_only=True).worksheets:
        for row in ws.iter_rows(values_only=True):
            cells = [text(v) for v in row]
            while cells and cells[-1] == '':
                cells.pop()
            out.append('|'.join(cells))
    return out
ours = set(rows(result))
theirs = rows(recalc)
for r in theirs:
    if r not in ours:
        print('missing', r)
print('rows', len(theirs))
)PY";

TEST(FormulaResultsWithNames, ValuesOnlyMergeShowsWhatGnumericComputesThroughNames)
{
    if (!toolsInstalled())
        GTEST_SKIP() << "openpyxl or ssconvert is not installed";
    Sandbox box;
    const QString source = box.source("named.xlsx");
    ASSERT_TRUE(python(kMakeNamedSource, {source}).isEmpty());
    const ToolRun run = mergeRun({"--mode", "fuzzy", "--work", box.paths.workRoot, "--values-only", source});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_FALSE(run.result.isEmpty());
    const QString report = python(kCompareRows, {source, run.result});
    EXPECT_EQ(report.trimmed(), "rows 6") << report.toStdString();
    // Not only equal to gnumeric: the figures a spreadsheet shows.
    const QString rows = python(kColumns, {run.result});
    for (const char* expected : {"item3|200|20|220|0.3333|10", "合计|600|120|105|300|5", "other|7|20"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(expected))) << expected << "\n" << rows.toStdString();
}

} // namespace
