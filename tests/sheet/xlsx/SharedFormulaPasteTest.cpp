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

const char* const kFilledDown = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for r in range(1, 41):
    ws.cell(r, 1, r)
    ws.cell(r, 2, 10 * r)
    ws.cell(r, 3, "=A%d*100" % r if r == 20 else "=A%d+B%d" % (r, r))
    ws.cell(r, 4, "=SUM($A$1:A%d)" % r)
wb.save(sys.argv[1])
)PY";

// Columns filled down with one formula, as most sheets hold them, written cell by cell by
// another program: a paste keeps one text per run, and every cell still reads back as its own.
TEST(SharedFormulaPaste, AColumnFilledDownIsPastedAsOneGroupPerRun)
{
    if (!pythonHas("openpyxl"))
        GTEST_SKIP() << "openpyxl is not installed";
    TempDir dir;
    runPython(dir.path(), kFilledDown, {(dir / "source.xlsx").string()});
    SharedTables tables;
    auto source = io::readWorkbook(dir / "source.xlsx", tables);
    Workbook result(tables, FileFormat::Xlsx);
    Worksheet& ws = result.appendSheet("R");
    CopyBuffer buffer;
    buffer.take(source->sheet(0), CellRect{0, 0, 39, 3});
    // Column C: rows 1-19, the odd row 20, rows 21-40; column D: one run.
    EXPECT_EQ(buffer.sharedFormulas().size(), 3u);
    ws.pasteAll(buffer, 10, 0);
    ws.setNumber(0, 0, 0);  // the csv below then starts at row 1
    io::writeWorkbook(result, dir / "result.xlsx");

    const char* const cells = R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in sys.argv[2:]:
    print(ref, ws[ref].value)
)PY";
    EXPECT_EQ(runPython(dir.path(), cells,
                        {(dir / "result.xlsx").string(), "C11", "C29", "C30", "C31", "C50", "D11", "D50"}),
              "C11 =A11+B11\n"
              "C29 =A29+B29\n"
              "C30 =A30*100\n"
              "C31 =A31+B31\n"
              "C50 =A50+B50\n"
              "D11 =SUM($A$1:A11)\n"
              "D50 =SUM($A$1:A50)\n");

    if (!ssconvertAvailable())
        GTEST_SKIP() << "gnumeric's ssconvert is not installed";
    runCommand("ssconvert --recalc '" + (dir / "result.xlsx").string() + "' '" + (dir / "result.csv").string() + "'");
    EXPECT_EQ(runPython(dir.path(), kValues, {(dir / "result.csv").string(), "C11", "C30", "C50", "D50"}),
              "C11 11\n"
              "C30 2000\n"
              "C50 440\n"
              "D50 820\n");
}

// Renaming a sheet rewrites the formulas that name it; a shared formula's one text serves all
// its cells, so the group stays shared and every cell follows the new name.
TEST(SharedFormulaPaste, RenamingASheetKeepsFormulasThatNameItShared)
{
    TempDir dir;
    std::string rows;
    for (int r = 1; r <= 5; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\">"
                + (r == 1 ? sharedCell("B1", 0, "Data!A1*2", "B1:B5") : sharedCell("B" + std::to_string(r), 0)) + "</row>";
    XlsxFixture()
        .sheet("Data", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>")
        .sheet("S", "<sheetData>" + rows + "</sheetData>")
        .write(dir / "named.xlsx");
    SharedTables tables;
    auto book = io::readWorkbook(dir / "named.xlsx", tables);
    book->sheet(0).setName("Renamed");
    const Worksheet& ws = book->sheet(1);
    EXPECT_EQ(ws.sharedFormulaCount(), 1u);
    EXPECT_EQ(ws.formulaOf(*ws.cell(0, 1)), "Renamed!A1*2");
    EXPECT_EQ(ws.formulaOf(*ws.cell(3, 1)), "Renamed!A4*2");
}

} // namespace
