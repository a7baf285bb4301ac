// Shared formulas through a copy and paste: the pasted cells keep one text per group, the .xlsx
// result writes them as shared formulas, and other readers see every cell's own formula and value.
#include "PythonOracle.h"
#include "TempDir.h"
#include "XlsxFixture.h"

#include "sheet/engine/CopyBuffer.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/io/xlsx/XlsxIO.h"
#include "sheet/model/SharedTables.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheet::testing;

namespace {

std::string numberCell(int row, int value)
{
    return "<c r=\"A" + std::to_string(row) + "\"><v>" + std::to_string(value) + "</v></c>";
}

std::string sharedCell(const std::string& ref, int si, const std::string& anchorText = {}, const std::string& range = {})
{
    if (anchorText.empty())
        return "<c r=\"" + ref + "\"><f t=\"shared\" si=\"" + std::to_string(si) + "\"/><v>0</v></c>";
    return "<c r=\"" + ref + "\"><f t=\"shared\" ref=\"" + range + "\" si=\"" + std::to_string(si) + "\">" + anchorText
           + "</f><v>0</v></c>";
}

// A1:A10 numbers; B1:B10 "A1*2" down the column; C2:D5 "A2+B2+$A$1" over a block; B15:B20 "A11",
// each cell pointing four rows up.
void writeSource(const std::filesystem::path& path)
{
    std::string rows;
    for (int r = 1; r <= 20; ++r) {
        std::string cells;
        if (r <= 10)
            cells += numberCell(r, r);
        if (r <= 10)
            cells += r == 1 ? sharedCell("B1", 0, "A1*2", "B1:B10") : sharedCell("B" + std::to_string(r), 0);
        if (r >= 2 && r <= 5) {
            cells += r == 2 ? sharedCell("C2", 1, "A2+B2+$A$1", "C2:D5") : sharedCell("C" + std::to_string(r), 1);
            cells += sharedCell("D" + std::to_string(r), 1);
        }
        if (r >= 15)
            cells += r == 15 ? sharedCell("B15", 2, "A11", "B15:B20") : sharedCell("B" + std::to_string(r), 2);
        if (!cells.empty())
            rows += "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
    }
    XlsxFixture().sheet("S", "<sheetData>" + rows + "</sheetData>").write(path);
}

const char* const kFormulas = R"PY(
import sys, zipfile, openpyxl
xml = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml").decode()
print("groups", xml.count('t="shared" ref='), "column text", xml.count(">A101*2<"))
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in sys.argv[2:]:
    print(ref, ws[ref].value)
)PY";

const char* const kValues = R"PY(
import csv, sys
rows = list(csv.reader(open(sys.argv[1])))
for ref in sys.argv[2:]:
    col, row = ord(ref[0]) - 65, int(ref[1:]) - 1
    print(ref, rows[row][col] if row < len(rows) and col < len(rows[row]) else "")
)PY";

TEST(SharedFormulaPaste, GroupsStaySharedAndEveryCellReadsBackItsOwnFormula)
{
    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "openpyxl is not installed";
    TempDir dir;
    writeSource(dir / "source.xlsx");
    SharedTables tables;
    auto source = io::readWorkbook(dir / "source.xlsx", tables);
    Workbook result(tables, FileFormat::Xlsx);
    Worksheet& ws = result.appendSheet("R");

    CopyBuffer buffer;
    buffer.take(source->sheet(0), CellRect{0, 0, 9, 3});
    EXPECT_EQ(buffer.sharedFormulas().size(), 2u);
    EXPECT_TRUE(buffer.formulas().size() <= 1u) << "members were given texts of their own";
    ws.pasteAll(buffer, 100, 0);
    // Moved up so far that the upper cells' references leave the sheet: each cell gets its text.
    buffer.take(source->sheet(0), CellRect{14, 0, 19, 1});
    ws.pasteAll(buffer, 0, 0);
    EXPECT_EQ(ws.sharedFormulaCount(), 2u);
    io::writeWorkbook(result, dir / "result.xlsx");

    EXPECT_EQ(runPython(dir.path(), kFormulas,
                        {(dir / "result.xlsx").string(), "B101", "B110", "C102", "D105", "B1", "B4", "B5", "B6"}),
              "groups 2 column text 1\n"
              "B101 =A101*2\n"
              "B110 =A110*2\n"
              "C102 =A102+B102+$A$1\n"
              "D105 =B105+C105+$A$1\n"
              "B1 =#REF!\n"
              "B4 =#REF!\n"
              "B5 =A1\n"
              "B6 =A2\n");

    if (!ssconvertAvailable())
        GTEST_SKIP() << "gnumeric's ssconvert is not installed";
    runCommand("ssconvert --recalc '" + (dir / "result.xlsx").string() + "' '" + (dir / "result.csv").string() + "'");
    EXPECT_EQ(runPython(dir.path(), kValues, {(dir / "result.csv").string(), "B101", "B110", "C102", "C105", "D105"}),
              "B101 2\n"
              "B110 20\n"
              "C102 6\n"
              "C105 15\n"
              "D105 25\n");
}

} // namespace
