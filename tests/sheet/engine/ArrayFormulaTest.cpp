// Array formulas filling a block: kept whole by full pastes, row deletes and sheet copies, cut
// into values wherever a block would lose a piece, checked after reading, and left as the file
// held them by the evaluator.
#include "EngineFixture.h"

#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/model/Address.h"

#include <string>
#include <vector>

using namespace sheet;

namespace {

class ArrayFormulaTest : public EngineTest {
protected:
    // Sheet "Data": A1:A4 1..4; C1:C3 {=A1:A3*2} showing 2, 4, 6; E2:F2 {=A1:A2} showing 1, 2.
    Workbook& makeBook()
    {
        Workbook& book = newBook();
        Worksheet& ws = book.worksheets(1);
        ws.setName("Data");
        book.worksheets().Add().setName("Other");
        Worksheet& data = book.worksheets("Data");
        for (RowIndex r = 0; r < 4; ++r)
            data.setNumber(r, 0, r + 1.0);
        putArray(data, {0, 2, 2, 2}, "A1:A3*2", {2, 4, 6});
        putArray(data, {1, 4, 1, 5}, "A1:A2", {1, 2});
        data.checkArrays();
        return book;
    }

    // The anchor gets the formula and the first result, the members the others (row by row);
    // without results the anchor holds none either.
    void putArray(Worksheet& ws, const CellRect& block, const std::string& formula, const std::vector<double>& results)
    {
        if (results.empty())
            ws.setFormula(block.firstRow, block.firstCol, formula, Cell{});
        std::size_t k = 0;
        for (RowIndex r = block.firstRow; r <= block.lastRow && k < results.size(); ++r)
            for (ColIndex c = block.firstCol; c <= block.lastCol && k < results.size(); ++c, ++k) {
                if (k == 0)
                    ws.setFormula(r, c, formula, cachedNumber(results[0]));
                else
                    ws.setNumber(r, c, results[k]);
            }
        Cell anchor = *ws.cell(block.firstRow, block.firstCol);
        anchor.flags |= Cell::kArrayFormula;
        ws.setCell(block.firstRow, anchor);
        ws.addArray(block);
    }

    // Every block as "C1:C3 A1:A3*2" (its anchor's formula), in anchor order.
    static std::vector<std::string> blocks(const Worksheet& ws)
    {
        std::vector<std::string> out;
        for (const CellRect& b : ws.arrays().blocks()) {
            const Cell* anchor = ws.cell(b.firstRow, b.firstCol);
            const bool sound = anchor && anchor->type == CellType::Formula && (anchor->flags & Cell::kArrayFormula);
            out.push_back(cellAddressText(b.firstRow, b.firstCol) + ":" + cellAddressText(b.lastRow, b.lastCol) + " "
                          + (sound ? ws.formulaOf(*anchor) : std::string("(no anchor)")));
        }
        return out;
    }
    static std::vector<std::string> column(const Worksheet& ws, ColIndex c, RowIndex from, RowIndex count)
    {
        std::vector<std::string> out;
        for (RowIndex r = from; r < from + count; ++r)
            out.push_back(show(ws, r, c));
        return out;
    }
};

// A paste carries a block it holds whole, moved with its formula; a block it cuts arrives as
// the values it showed (never a block with a piece missing); a values paste gives values.
TEST_F(ArrayFormulaTest, PastesCarryWholeBlocksAndCutOthersIntoValues)
{
    struct Case {
        const char* name;
        const char* copied;
        bool valuesOnly;
        std::vector<std::string> blocks;   // on "Other", pasted at A11
        std::vector<std::string> columnC;  // C11:C13
    };
    const Case cases[] = {
        {"whole block", "A1:F4", false, {"C11:C13 A11:A13*2", "E12:F12 A11:A12"}, {"f:A11:A13*2=2", "n:4", "n:6"}},
        {"cut below the anchor", "A1:F2", false, {"E12:F12 A11:A12"}, {"n:2", "n:4", ""}},
        {"cut above, anchor left out", "A2:F4", false, {"E11:F11 A10:A11"}, {"n:4", "n:6", ""}},
        {"cut at the side", "A1:E4", false, {"C11:C13 A11:A13*2"}, {"f:A11:A13*2=2", "n:4", "n:6"}},
        {"values only", "A1:F4", true, {}, {"n:2", "n:4", "n:6"}},
    };
    for (const Case& c : cases) {
        Workbook& book = makeBook();
        Worksheet& other = book.worksheets("Other");
        book.worksheets("Data").Range(c.copied).Copy();
        other.Activate();
        if (c.valuesOnly) {
            other.Range("A11").PasteSpecial(xlPasteValuesAndNumberFormats);
        } else {
            other.Range("A11").Select();
            other.Paste();
        }
        EXPECT_EQ(blocks(other), c.blocks) << c.name;
        EXPECT_EQ(column(other, 2, 10, 3), c.columnC) << c.name;
    }
}

// Pasting over part of a block leaves the rest of it as values; over all of it, replaces it.
TEST_F(ArrayFormulaTest, PasteOverABlockNeverLeavesAPieceOfIt)
{
    struct Case {
        const char* name;
        const char* at;
        std::vector<std::string> blocks;
        std::vector<std::string> columnC;   // C1:C3 of "Data"
    };
    const Case cases[] = {
        {"over a member", "C3", {"E2:F2 A1:A2"}, {"n:2", "n:4", "s:x"}},
        {"over the anchor", "C1", {"E2:F2 A1:A2"}, {"s:x", "n:4", "n:6"}},
        {"over everything", "E2", {"C1:C3 A1:A3*2"}, {"f:A1:A3*2=2", "n:4", "n:6"}},
    };
    for (const Case& c : cases) {
        Workbook& book = makeBook();
        Worksheet& data = book.worksheets("Data");
        Worksheet& other = book.worksheets("Other");
        other.setString(0, 0, "x");
        other.setString(0, 1, "y");
        other.Range("A1:B1").Copy();
        data.Range(c.at).Select();
        data.Paste();
        EXPECT_EQ(blocks(data), c.blocks) << c.name;
        EXPECT_EQ(column(data, 2, 0, 3), c.columnC) << c.name;
    }
}

// Deleting a row inside a block turns the array into its values; rows elsewhere move it.
TEST_F(ArrayFormulaTest, RowDeletesMoveBlocksOrTurnThemIntoValues)
{
    struct Case {
        std::vector<RowIndex> rows;
        std::vector<std::string> blocks;
        std::vector<std::string> columnC;   // C1:C3 after the delete
    };
    const Case cases[] = {
        {{3}, {"C1:C3 A1:A3*2", "E2:F2 A1:A2"}, {"f:A1:A3*2=2", "n:4", "n:6"}},
        {{1}, {}, {"n:2", "n:6", ""}},
        {{0}, {"E1:F1 A1:A1"}, {"n:4", "n:6", ""}},
        {{5, 9}, {"C1:C3 A1:A3*2", "E2:F2 A1:A2"}, {"f:A1:A3*2=2", "n:4", "n:6"}},
    };
    for (const Case& c : cases) {
        Workbook& book = makeBook();
        Worksheet& data = book.worksheets("Data");
        data.Range("A10:A11").Copy();   // something below, so the deletes have rows to move
        data.deleteRows(c.rows);
        EXPECT_EQ(blocks(data), c.blocks) << c.rows.front();
        EXPECT_EQ(column(data, 2, 0, 3), c.columnC) << c.rows.front();
    }
    // Rows above a block move it up, its formula with it.
    Workbook& book = makeBook();
    Worksheet& data = book.worksheets("Data");
    putArray(data, {6, 2, 7, 2}, "A1:A2", {1, 2});
    data.checkArrays();
    data.deleteRows({4});
    EXPECT_EQ(blocks(data).back(), "C6:C7 A1:A2");
}

// The members of a block count as filled, results stored or not: the empty-row pass keeps them.
// Formulas reading results the file did not store are left for the spreadsheet application.
TEST_F(ArrayFormulaTest, MembersWithoutStoredResultsCountAsFilled)
{
    Workbook& book = makeBook();
    Worksheet& data = book.worksheets("Data");
    putArray(data, {5, 2, 7, 3}, "A1:B3", {});   // no results stored
    data.checkArrays();
    EXPECT_EQ(app.CountA(data.Range("A7:Z7")), 2);
    EXPECT_EQ(app.CountA(data.Range("A9:Z9")), 0);
    EXPECT_EQ(app.CountA(data.Range("A1:Z8")), 4 + 3 + 2 + 6);
    EXPECT_EQ(data.UsedRange().Address(), "$A$1:$F$8");

    data.setFormula(10, 0, "SUM(D7:D8)", Cell{});
    data.setFormula(11, 0, "D8", Cell{});
    data.setFormula(12, 0, "SUM(C1:C3)", Cell{});   // results stored: computed
    formula::eval::computeMissingResults(book);
    EXPECT_EQ(show(data, 10, 0), "f:SUM(D7:D8)=");
    EXPECT_EQ(show(data, 11, 0), "f:D8=");
    EXPECT_EQ(show(data, 12, 0), "f:SUM(C1:C3)=12");
}

// A block the cells do not back costs only its own array.
TEST_F(ArrayFormulaTest, BlocksTheCellsDoNotBackAreRefused)
{
    struct Case {
        const char* name;
        CellRect block;
        bool anchorFormula;                 // the anchor still holds its formula
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"overlapping one anchored before it", {1, 1, 2, 2}, false, {"C1:C3 A1:A3*2", "E2:F2 A1:A2"}},
        {"holding a formula", {8, 0, 9, 0}, false, {"C1:C3 A1:A3*2", "E2:F2 A1:A2"}},
        {"reaching past the grid", {8, 16383, 8, 16384}, true, {"C1:C3 A1:A3*2", "E2:F2 A1:A2"}},
        {"far more cells than the sheet holds", {8, 10, 1048575, 16383}, true, {"C1:C3 A1:A3*2", "E2:F2 A1:A2"}},
        {"sound", {8, 10, 9, 11}, true, {"C1:C3 A1:A3*2", "E2:F2 A1:A2", "K9:L10 A1"}},
    };
    for (const Case& c : cases) {
        Workbook& book = makeBook();
        Worksheet& data = book.worksheets("Data");
        data.setFormula(9, 0, "1+1", cachedNumber(2));
        putArray(data, c.block, "A1", {1});
        data.checkArrays();
        EXPECT_EQ(blocks(data), c.blocks) << c.name;
        const Cell* anchor = data.cell(c.block.firstRow, c.block.firstCol);
        ASSERT_NE(anchor, nullptr) << c.name;
        EXPECT_EQ(anchor->type == CellType::Formula, c.anchorFormula) << c.name;
        EXPECT_EQ(anchor->valueType(), CellType::Number) << c.name;
    }
}

// A sheet copy carries its blocks; the evaluator leaves array results as they were.
TEST_F(ArrayFormulaTest, SheetCopiesCarryBlocksAndRecalculationKeepsTheirResults)
{
    Workbook& book = makeBook();
    Worksheet& data = book.worksheets("Data");
    // One cell holding a whole-array sum: computed cell by cell it would read otherwise.
    putArray(data, {5, 0, 5, 0}, "SUM(A1:A3*A1:A3)", {14});
    data.Copy(book.worksheets("Other"));
    Worksheet& copy = book.worksheets(3);
    EXPECT_EQ(blocks(copy), blocks(data));
    formula::eval::recalculate(book);
    for (const Worksheet* ws : {&data, &copy}) {
        EXPECT_EQ(column(*ws, 2, 0, 3), (std::vector<std::string>{"f:A1:A3*2=2", "n:4", "n:6"}));
        EXPECT_EQ(show(*ws, 5, 0), "f:SUM(A1:A3*A1:A3)=14");
    }
}

} // namespace
