/*
 * Checks the XLSX writer against openpyxl. It writes the sample workbook, runs the Python script
 * kOracle over it and compares the printed report with a fixed expected text. The script prints in
 * a fixed order: columns, rows and merges are sorted, so the comparison is exact. The test is
 * skipped when the Python interpreter lacks openpyxl.
 */
#include "PythonOracle.h"
#include "SampleWorkbook.h"
#include "TempDir.h"

#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SharedTables.h"

#include <gtest/gtest.h>


using namespace sheet;
using namespace sheet::testing;

namespace {

// Reads a workbook with openpyxl, an implementation of the format that shares no code with
// ours, and prints what it found: values with their number formats, formulas with their cached
// results, merges, widths, heights, visibility and the active sheet.
const char* const kOracle = R"PY(
import sys, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
print("active", wb.active.title)
for ws in wb.worksheets:
    print("[%s] %s" % (ws.title, ws.sheet_state))
    cached = values[ws.title]
    for key in sorted(ws.column_dimensions):
        d = ws.column_dimensions[key]
        if d.customWidth or d.hidden:
            print("col %s width %s hidden %s" % (key, d.width, d.hidden))
    for key in sorted(ws.row_dimensions):
        d = ws.row_dimensions[key]
        if d.ht is not None or d.hidden:
            print("row %d height %s hidden %s" % (key, d.ht, d.hidden))
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            line = "%s %s %r" % (c.coordinate, c.data_type, c.value)
            if c.data_type == "f":
                line += " = %r" % cached[c.coordinate].value
                attrs = ws.formula_attributes.get(c.coordinate)
                if attrs:
                    line += " " + attrs.get("t", "")
            if c.number_format != "General":
                line += " [%s]" % c.number_format
            print(line)
    for m in sorted(str(r) for r in ws.merged_cells.ranges):
        print("merge", m)
)PY";

// The expected text pins down the contents of makeSampleWorkbook as openpyxl sees them.
TEST(XlsxOracle, OpenpyxlReadsWhatWeWrite)
{
    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    TempDir dir;
    SharedTables tables;
    io::xlsx::writeXlsx(*makeSampleWorkbook(tables), dir / "sample.xlsx");
    // Rows here are 1-based as openpyxl prints them; "H1 ... = None" is a formula with no cached
    // result; "array" comes from the formula's t attribute; A2 and B2 appear as datetime because
    // their number formats are dates.
    const char* const expected =
        "active Third\n"
        "[数据] visible\n"
        "col B width 12.7109375 hidden False\n"
        "col D width 9.140625 hidden True\n"
        "row 3 height 30.0 hidden False\n"
        "row 4 height None hidden True\n"
        "A1 n 1.5 [0.00]\n"
        "B1 s '中文 & <text>'\n"
        "C1 b True\n"
        "D1 e '#N/A'\n"
        "E1 f '=A1*2' = 3\n"
        "F1 f '=\"a\"&\"b\"' = 'ab'\n"
        "G1 f '=1/0' = '#DIV/0!'\n"
        "H1 f '=NOW()' = None\n"
        "I1 f '=SUM(A1:A2*2)' = 5 array\n"
        "A2 d datetime.datetime(2024, 3, 1, 0, 0) [yyyy\"年\"m\"月\"d\"日\"]\n"
        "B2 d datetime.datetime(2024, 3, 1, 12, 0) [mm-dd-yy]\n"
        "A4 n 4\n"
        "A5 s 'merged'\n"
        "merge A5:C6\n"
        "[Hidden] hidden\n"
        "[Third] visible\n"
        "A1 n 3\n";
    // The script runs in the temporary directory with the package path as its only argument.
    EXPECT_EQ(runPython(dir.path(), kOracle, {(dir / "sample.xlsx").string()}), expected);
}

} // namespace
