// Values we compute for script-written workbooks (no cached results) against gnumeric's own
// recalculation of the same file.
#include "PythonOracle.h"
#include "TempDir.h"

#include "sheet/engine/Application.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

using namespace sheet;
using sheet::testing::TempDir;

namespace {

// Builds the source: data on "Data" and "数据", a formula per row in column A of "Calc".
const char* kMakeSource = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
if sys.argv[2] == '1904':
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
calc = wb.active
calc.title = 'Calc'
data = wb.create_sheet('Data')
rows = [(1, 'apple', 3.5), (2, 'Banana', -2), (3, 'cherry', 10), (4, 'apple', 0.25), (5, '', 7)]
for i, (n, t, x) in enumerate(rows, start=1):
    data.cell(i, 1, n); data.cell(i, 3, x)
    if t: data.cell(i, 2, t)
data['E1'] = datetime.date(2024, 2, 29)
data['E2'] = datetime.datetime(2023, 12, 31, 18, 0)
other = wb.create_sheet('数据')
other['A1'] = 100
other['B1'] = 'x'
wb.defined_names.append(openpyxl.workbook.defined_name.DefinedName('Total', attr_text='Data!$C$1:$C$5'))
formulas = [l for l in sys.argv[3].split('\n') if l]
for i, f in enumerate(formulas, start=1):
    calc.cell(i, 1, '=' + f)
    calc.cell(i, 2, i)
wb.save(sys.argv[1])
)PY";

// Prints "row<TAB>kind<TAB>value" for column A of "Calc", kinds n s b e.
const char* kDump = R"PY(
import sys, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws = wb['Calc']
for row in ws.iter_rows(min_col=1, max_col=1):
    c = row[0]
    v = c.value
    if v is None: k, v = '-', ''
    elif isinstance(v, bool): k, v = 'b', int(v)
    elif isinstance(v, (int, float)): k = 'n'
    elif isinstance(v, datetime.datetime):
        epoch = datetime.datetime(1904, 1, 1) if wb.epoch.year == 1904 else datetime.datetime(1899, 12, 30)
        k, v = 'n', (v - epoch).total_seconds() / 86400 + (1462 if wb.epoch.year == 1904 else 0)
    elif isinstance(v, str) and v.startswith('#'): k = 'e'
    else: k = 's'
    print('%d\t%s\t%s' % (c.row, k, v))
)PY";

const char* kFormulas = R"(SUM(Data!A1:A5)
SUM(Data!C:C)
SUMIF(Data!B1:B5,"apple",Data!C1:C5)
SUMIFS(Data!C1:C5,Data!A1:A5,">=2",Data!B1:B5,"<>apple")
COUNTIF(Data!B1:B5,"a*")
COUNTIFS(Data!A1:A5,">1",Data!C1:C5,"<5")
COUNT(Data!A1:C5)
COUNTA(Data!A1:C5)
AVERAGE(Data!C1:C5)
IF(Data!C2<0,"neg","pos")
IFERROR(Data!C1/0,"div")
AND(Data!A1>0,Data!C2>0)
OR(Data!A1>0,Data!C2>0)
NOT(Data!A1)
ROUND(Data!C1*1.005,2)
ROUNDUP(-2.341,2)
ROUNDDOWN(2.349,1)
INT(-3.2)
VLOOKUP(3,Data!A1:C5,2,FALSE)
VLOOKUP(3.7,Data!A1:C5,3)
HLOOKUP(2,Data!A1:C2,2,FALSE)
INDEX(Data!A1:C5,4,3)
MATCH("cherry",Data!B1:B5,0)
TEXT(Data!C1,"0.00")
TEXT(1234567.891,"#,##0.0")
TEXT(Data!E1,"yyyy-mm-dd")
LEFT(Data!B2,3)
RIGHT("合并工作簿",2)
MID(Data!B3,2,3)
LEN(Data!B2)
CONCATENATE(Data!B1," ",Data!A1)
Data!B1&"-"&Data!C1&"-"&(Data!A1>0)
DATE(2024,2,29)+1
YEAR(Data!E1)*10000+MONTH(Data!E1)*100+DAY(Data!E1)
Data!E2+1
ROW()
COLUMN(Data!C7)
ABS(Data!C2)+MAX(Data!C1:C5)-MIN(Data!C1:C5)
'数据'!A1*2
SUM(Total)
B1+B2*2
A38+1
"5"+2
"x"*2
1/0
Data!B1>Data!A1
-2^2
10-2-3
5%*2
(1+2)*3)";

// One row of the dump: the kind letter written by the script (n, s, b, e, or '-' for an empty
// cell) and the value as printed.
struct Cellv {
    char kind;
    std::string text;
};

// Splits each line at its first two tabs and skips lines with fewer. The 1-based sheet row becomes
// the key, so a repeated row keeps the last line seen.
std::map<int, Cellv> parseDump(const std::string& out)
{
    std::map<int, Cellv> cells;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos)
            continue;
        cells[std::stoi(line.substr(0, t1))] = {line[t1 + 1], line.substr(t2 + 1)};
    }
    return cells;
}

// The parameter is passed to the build script as its date system, "1900" or "1904".
class EvaluatorOracle : public ::testing::TestWithParam<const char*> {};

// openpyxl writes formulas without cached results. gnumeric's recalculated copy supplies the
// expected values, while our Open of the untouched source must compute them itself. Disagreements
// are gathered and printed together instead of stopping at the first.
TEST_P(EvaluatorOracle, MatchesGnumericRecalculation)
{
    if (!sheet::testing::pythonHas("openpyxl") || !sheet::testing::ssconvertAvailable())
        GTEST_SKIP() << "openpyxl or ssconvert is not installed";
    TempDir dir;
    const auto source = dir / "source.xlsx";
    const auto recalculated = dir / "gnumeric.xlsx";
    const std::string made = sheet::testing::runPython(dir.path(), kMakeSource, {source.string(), GetParam(), kFormulas});
    ASSERT_TRUE(std::filesystem::exists(source)) << made;
    // The paths are wrapped in single quotes for the shell. Success is judged by the output file
    // existing, not by the command's status.
    sheet::testing::runCommand("ssconvert --recalc '" + source.string() + "' '" + recalculated.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(recalculated));
    const auto expected = parseDump(sheet::testing::runPython(dir.path(), kDump, {recalculated.string()}));

    Application app;
    Workbook& book = app.Workbooks().Open(source);
    const Worksheet& calc = book.worksheets("Calc");
    std::size_t rows = 0, agree = 0;
    std::ostringstream disagreements;
    for (const auto& [row, want] : expected) {
        ++rows;
        const Cell* cell = calc.cell(RowIndex(row - 1), 0);
        ASSERT_NE(cell, nullptr);
        const std::string text = calc.formulaOf(*cell);
        std::string got;
        bool same = false;
        switch (cell->valueType()) {
        case CellType::Number: {
            std::ostringstream os;
            // Fifteen significant digits only shape the message text; the comparison uses the
            // double itself.
            os.precision(15);
            os << cell->v.number;
            got = "n " + os.str();
            // Numbers agree within a relative 1e-9, with an absolute floor for small values. For
            // 14 the allowed gap is 1.4e-8; for 0.25 it stays 1e-9.
            same = want.kind == 'n' && std::fabs(std::stod(want.text) - cell->v.number) <= 1e-9 * std::max(1.0, std::fabs(cell->v.number));
            break;
        }
        case CellType::String:
            got = "s " + calc.stringOf(*cell);
            same = want.kind == 's' && want.text == calc.stringOf(*cell);
            break;
        case CellType::Boolean:
            got = std::string("b ") + (cell->v.boolean ? "1" : "0");
            same = want.kind == 'b' && want.text == (cell->v.boolean ? "1" : "0");
            break;
        case CellType::Error:
            got = std::string("e ") + errorText(cell->error);
            same = want.kind == 'e' && want.text == errorText(cell->error);
            break;
        default:
            // Left for recalculation (a defined name): allowed, never a wrong value.
            got = "(left for recalculation)";
            same = (cell->flags & Cell::kRecalculate) != 0;
            break;
        }
        if (same)
            ++agree;
        else
            disagreements << "row " << row << " =" << text << ": gnumeric " << want.kind << " " << want.text << ", we "
                          << got << "\n";
    }
    // A list with no trailing newline has one newline fewer than it has lines, hence the + 1.
    // Fifty formulas give forty-nine newlines, and the dump must report exactly fifty rows.
    EXPECT_EQ(rows, std::size_t(std::count(kFormulas, kFormulas + std::strlen(kFormulas), '\n') + 1));
    EXPECT_EQ(agree, rows) << disagreements.str();
}

// Each formula is checked under both date systems; the script switches the workbook epoch when
// given "1904".
INSTANTIATE_TEST_SUITE_P(DateSystems, EvaluatorOracle, ::testing::Values("1900", "1904"));

} // namespace

namespace {

// A volatile or uncomputed formula asks the application opening the result to recalculate.
TEST(EvaluatorResultFile, StaleResultsAskForRecalculationOnOpening)
{
    // Each pass saves a single formula and inspects the workbook part of the written package. Only
    // the volatile TODAY() must set fullCalcOnLoad. In both passes, writing leaves a number cached
    // in the in-memory cell.
    if (!sheet::testing::pythonHas("zipfile"))
        GTEST_SKIP() << "python is not installed";
    // Prints xl/workbook.xml from the saved zip package.
    const char* readWorkbookXml = "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode())\n";
    TempDir dir;
    for (const bool isVolatile : {false, true}) {
        Application app;
        Workbook& book = app.newWorkbook(FileFormat::Xlsx);
        book.sheet(0).setFormula(0, 0, isVolatile ? "TODAY()" : "1+1", Cell{});
        const auto path = dir / (isVolatile ? "volatile.xlsx" : "plain.xlsx");
        sheet::io::writeWorkbook(book, path);
        const std::string xml = sheet::testing::runPython(dir.path(), readWorkbookXml, {path.string()});
        EXPECT_EQ(xml.find("fullCalcOnLoad=\"1\"") != std::string::npos, isVolatile) << xml;
        EXPECT_EQ(book.sheet(0).cell(0, 0)->cachedType, CellType::Number);
    }
}

} // namespace
