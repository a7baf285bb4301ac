// Row deletion: one row at a time from the bottom up (the empty-row pass), ranges of rows, and
// the batch form; cells, merges, links, notes and formulas move with their rows.
#include "EngineFixture.h"

#include <vector>

using namespace sheet;

namespace {

class DeleteRowsTest : public EngineTest {
protected:
    // Column A holds 1..n; B1 sums it; Summary!A1 points at the last value.
    Worksheet& makeData(Workbook& book, RowIndex n)
    {
        Worksheet& ws = book.worksheets(1);
        ws.setName("Data");
        for (RowIndex r = 0; r < n; ++r)
            ws.setNumber(r, 0, r + 1);
        ws.setFormula(0, 1, "SUM(A1:A" + std::to_string(n) + ")", cachedNumber(0));
        Worksheet& summary = book.insertSheet(1, "Summary");
        summary.setFormula(0, 0, "Data!A" + std::to_string(n) + "*2", cachedNumber(0));
        return ws;
    }

    static std::vector<double> columnA(const Worksheet& ws)
    {
        std::vector<double> out;
        for (RowIndex r = 0; r < ws.rowCount(); ++r)
            if (const Cell* c = ws.cell(r, 0))
                out.push_back(c->v.number);
        return out;
    }
};

TEST_F(DeleteRowsTest, BottomUpPassDeletesRowsAndMovesFormulas)
{
    Workbook& book = newBook();
    Worksheet& ws = makeData(book, 10);
    ws.merges().push_back({2, 3, 4, 4});   // D3:E5, row 4 goes
    ws.merges().push_back({6, 3, 6, 4});   // D7:E7, goes whole
    ws.hyperlinks().push_back({{2, 3, 4, 4}, "https://a/", "", "", ""});   // shrinks like D3:E5
    ws.hyperlinks().push_back({{6, 5, 6, 5}, "https://b/", "", "", ""});   // F7 goes
    ws.hyperlinks().push_back({{9, 5, 9, 5}, "", "Summary!A1", "", ""});   // F10 moves up to F6
    ws.comments().push_back({3, 6, "a", "on a deleted row"});   // G4 goes
    ws.comments().push_back({9, 6, "b", "moves"});              // G10 moves up to G6
    ws.comments().push_back({0, 6, "c", "stays"});
    ws.setFormula(11, 2, "A4+A10", cachedNumber(0));
    // Rows 9, 7, 4 and 2 are deleted the way the empty-row pass does it, reading as it goes.
    for (long r = 12; r >= 1; --r) {
        EXPECT_GE(app.CountA(ws.Rows(r)), 0);
        if (r == 9 || r == 7 || r == 4 || r == 2)
            ws.Rows(r).Delete();
    }
    EXPECT_EQ(columnA(ws), (std::vector<double>{1, 3, 5, 6, 8, 10}));
    EXPECT_EQ(show(ws, 0, 1), "f:SUM(A1:A6)=0");
    EXPECT_EQ(show(ws, 7, 2), "f:#REF!+A6=0");
    EXPECT_EQ(show(book.worksheets("Summary"), 0, 0), "f:Data!A6*2=0");
    EXPECT_EQ(ws.merges(), (std::vector<CellRect>{{1, 3, 2, 4}}));
    ASSERT_EQ(ws.hyperlinks().size(), 2u);
    EXPECT_EQ(ws.hyperlinks()[0].rect, (CellRect{1, 3, 2, 4}));
    EXPECT_EQ(ws.hyperlinks()[1].rect, (CellRect{5, 5, 5, 5}));
    EXPECT_EQ(ws.hyperlinks()[1].location, "Summary!A1");
    ASSERT_EQ(ws.comments().size(), 2u);
    EXPECT_EQ(ws.comments()[0].row, 5u);
    EXPECT_EQ(ws.comments()[0].text, "moves");
    EXPECT_EQ(ws.comments()[1].row, 0u);
    EXPECT_EQ(ws.comments()[1].col, 6u);
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1:$C$8");
}

TEST_F(DeleteRowsTest, ReadsBelowAQueuedDeletionSeeTheRowsMoved)
{
    Workbook& book = newBook();
    Worksheet& ws = makeData(book, 6);
    ws.Rows(5).Delete();
    EXPECT_EQ(show(ws, 4, 0), "n:6");   // row 6 moved up already
    ws.Rows(5).Delete();                // queued again, then read from above
    EXPECT_EQ(app.CountA(ws.Rows(4)), 1);
    ws.Rows(2).Delete();
    EXPECT_EQ(ws.rowCount(), 3u);
    EXPECT_EQ(columnA(ws), (std::vector<double>{1, 3, 4}));
    // Another sheet reading the workbook's formulas sees them already moved.
    EXPECT_EQ(show(book.worksheets("Summary"), 0, 0), "f:Data!#REF!*2=0");
}

TEST_F(DeleteRowsTest, RangeDeleteAndBatchDeleteGiveTheSameResult)
{
    Workbook& a = newBook();
    Worksheet& wa = makeData(a, 8);
    wa.Range("3:5").Delete();
    wa.Rows(1).Delete();

    Workbook& b = newBook();
    Worksheet& wb = makeData(b, 8);
    wb.deleteRows({4, 0, 2, 3});

    EXPECT_EQ(columnA(wa), (std::vector<double>{2, 6, 7, 8}));
    EXPECT_EQ(columnA(wb), columnA(wa));
    EXPECT_EQ(show(wb, 0, 1), "");  // B1 held the sum and went with row 1
    EXPECT_EQ(show(b.worksheets("Summary"), 0, 0), "f:Data!A4*2=0");
    EXPECT_EQ(show(a.worksheets("Summary"), 0, 0), "f:Data!A4*2=0");
}

TEST_F(DeleteRowsTest, DeletingBeyondTheStoredRowsStillMovesReferences)
{
    Workbook& book = newBook();
    Worksheet& ws = book.worksheets(1);
    ws.setFormula(0, 0, "A100", cachedNumber(0));
    ws.Rows(50).Delete();
    EXPECT_EQ(show(ws, 0, 0), "f:A99=0");
    EXPECT_EQ(kindOf([&] { ws.deleteRows({1048576}); }), ErrorKind::OutsideGrid);
}

} // namespace
