// Range members and the worksheet members that hand out ranges: addresses, End(xlUp),
// UsedRange, CountA, Clear.
#include "EngineFixture.h"

#include <vector>

using namespace sheet;

namespace {

// Range normalises an address to absolute form with corners ordered (b2:a1 becomes $A$1:$B$2);
// whole columns and rows span the xlsx grid of 1048576 rows and 16384 columns, and each Address
// parses back to the same rectangle.
TEST_F(EngineTest, AddressesGiveRangesBack)
{
    Worksheet& ws = newBook().worksheets(1);
    struct Case {
        const char* input;
        const char* address;
        long rows;
        long cols;
    };
    const Case cases[] = {
        {"A1", "$A$1", 1, 1},
        {"$D$120", "$D$120", 1, 1},
        {"A1:$F$118", "$A$1:$F$118", 118, 6},
        {"A5:$J$20", "$A$5:$J$20", 16, 10},
        {"b2:a1", "$A$1:$B$2", 2, 2},
        {"A:Z", "$A:$Z", 1048576, 26},
        {"3:3", "$3:$3", 1, 16384},
        {"$2:$4", "$2:$4", 3, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Range r = ws.Range(c.input);
        EXPECT_EQ(r.Address(), c.address);
        EXPECT_EQ(r.Rows().count(), c.rows);
        EXPECT_EQ(r.Columns().count(), c.cols);
        EXPECT_EQ(ws.Range(r.Address()).rect(), r.rect());  // Address is accepted back
    }
    // cells takes 1-based row and column, so cells(120, 4) is D120.
    EXPECT_EQ(ws.cells(120, 4).Address(), "$D$120");
    EXPECT_EQ(ws.cells(120, 4).Row(), 120);
    EXPECT_EQ(ws.cells(120, 4).Column(), 4);
    EXPECT_EQ(ws.Rows(7).Address(), "$7:$7");
    EXPECT_EQ(ws.Columns("A:Z").count(), 26);
    // The whole sheet prints as all its rows.
    EXPECT_EQ(ws.cells().Address(), "$1:$1048576");
}

// Text that is not an address, or a call the engine does not handle, fails as InvalidArgument; a
// well-formed address beyond the xls grid of 65536 rows and 256 columns fails as OutsideGrid.
TEST_F(EngineTest, BadAddressesAreTypedErrors)
{
    Worksheet& xlsx = newBook().worksheets(1);
    Worksheet& xls = newBook(FileFormat::Xls).worksheets(1);
    struct Case {
        Worksheet* ws;
        std::function<void()> call;
        ErrorKind kind;
    };
    const std::vector<Case> cases = {
        {&xlsx, [&] { xlsx.Range(""); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.Range("A0"); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.Range("Sheet1!A1"); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.Range("A1 "); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.Range("hello"); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.cells(0, 1); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.Columns("A1"); }, ErrorKind::InvalidArgument},
        {&xls, [&] { xls.Range("A1048576"); }, ErrorKind::OutsideGrid},
        {&xls, [&] { xls.Range("IW1"); }, ErrorKind::OutsideGrid},
        {&xls, [&] { xls.cells(65537, 1); }, ErrorKind::OutsideGrid},
        {&xls, [&] { xls.Rows(65537); }, ErrorKind::OutsideGrid},
        {&xlsx, [&] { xlsx.Range("A1").End(-4121); }, ErrorKind::InvalidArgument},
        {&xlsx, [&] { xlsx.Range("A1:B2").Delete(); }, ErrorKind::InvalidArgument},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(kindOf(cases[i].call), cases[i].kind) << "case " << i;
    // Row 65536 is the last valid xls row and is still accepted.
    EXPECT_EQ(xls.Range("A65536").Address(), "$A$65536");
}

// Ctrl+Up from a column's bottom cell, as the last-data-row scan uses it.
TEST_F(EngineTest, EndUpLandsWhereCtrlUpDoes)
{
    // From a filled bottom cell End(xlUp) goes to the top of its run, or to the next filled cell
    // above if it stands alone; from a blank cell, to the first filled cell above; with nothing
    // above, row 1.
    struct Case {
        const char* name;
        FileFormat format;
        std::vector<RowIndex> filled;  // 1-based rows holding a value in column A
        long from;
        long expected;
    };
    const Case cases[] = {
        {"emptyColumn", FileFormat::Xlsx, {}, 1048576, 1},
        {"lastOfData", FileFormat::Xlsx, {1, 2, 3, 4, 5, 8}, 1048576, 8},
        {"onlyRowOne", FileFormat::Xls, {1}, 65536, 1},
        {"onlyBottomCell", FileFormat::Xls, {65536}, 65536, 1},
        {"filledBottomRun", FileFormat::Xls, {3, 65535, 65536}, 65536, 65535},
        {"filledBottomAlone", FileFormat::Xls, {3, 65536}, 65536, 3},
        {"insideRun", FileFormat::Xlsx, {2, 3, 4, 5}, 5, 2},
        {"runStartsAtTop", FileFormat::Xlsx, {1, 2, 3}, 3, 1},
        {"fromRowOne", FileFormat::Xlsx, {1, 2}, 1, 1},
        {"fromBlankMiddle", FileFormat::Xlsx, {2, 9}, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook& book = newBook(c.format);
        Worksheet& ws = book.worksheets(1);
        for (RowIndex r : c.filled)
            ws.setNumber(r - 1, 0, 1);
        EXPECT_EQ(ws.Range("A" + std::to_string(c.from)).End(xlUp).Row(), c.expected);
        // Each case is closed so it does not leave its book behind.
        book.Close(false);
    }
}

// A formula showing "" and a single space both stop the scan; a cell with only a style does not,
// so column A lands on A5, skipping the formatted A10.
TEST_F(EngineTest, EndUpStopsOnFormulasAndTextButNotOnFormats)
{
    Worksheet& ws = newBook(FileFormat::Xls).worksheets(1);
    ws.setNumber(0, 0, 1);
    ws.setFormula(4, 0, "\"\"", cachedString(""));   // A5: a formula showing ""
    ws.setString(6, 1, " ");                          // B7: a space
    ws.setNumber(1, 1, 2);
    Cell formatted;
    formatted.col = 0;
    formatted.style = filledStyle();
    ws.setCell(9, formatted);                         // A10: formatted only
    EXPECT_EQ(ws.Range("A65536").End(xlUp).Row(), 5);
    EXPECT_EQ(ws.Range("B65536").End(xlUp).Row(), 7);
    EXPECT_EQ(ws.Range("C65536").End(xlUp).Row(), 1);
}

// UsedRange is the bounding box of cells with a value or a style, widened by styled rows in rows
// and by styled columns in columns; an empty sheet reports $A$1.
TEST_F(EngineTest, UsedRangeCoversValuesAndFormats)
{
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> fill;
        const char* address;
        long rows;
        long cols;
    };
    const std::vector<Case> cases = {
        {"emptySheet", [](Worksheet&) {}, "$A$1", 1, 1},
        {"oneValue", [](Worksheet& ws) { ws.setNumber(2, 1, 5); }, "$B$3", 1, 1},
        {"valuesSpan", [](Worksheet& ws) { ws.setNumber(2, 1, 5); ws.setString(5, 3, "x"); }, "$B$3:$D$6", 4, 3},
        {"formattedOnlyCell",
         [this](Worksheet& ws) {
             ws.setNumber(2, 1, 5);
             Cell c;
             c.col = 5;
             c.style = filledStyle();
             ws.setCell(9, c);
         },
         "$B$3:$F$10", 8, 5},
        {"formattedRow",
         [this](Worksheet& ws) {
             ws.setNumber(2, 1, 5);
             // A styled row 20 stretches the rows to 20 but not the columns, giving B3:B20.
             RowData& row = ws.rowForWrite(19);
             row.hasStyle = true;
             row.style = filledStyle();
         },
         "$B$3:$B$20", 18, 1},
        {"formattedColumn",
         [this](Worksheet& ws) {
             ws.setNumber(2, 1, 5);
             // A column entry carrying a style stretches the columns to H but not the rows.
             ws.columns()[7] = ColumnInfo{-1.0, filledStyle(), false, true};
         },
         "$B$3:$H$3", 1, 7},
        {"widthOnlyIsNotUse", [](Worksheet& ws) { ws.columns()[7].width = 20; }, "$A$1", 1, 1},
        {"emptyFormulaResultCounts", [this](Worksheet& ws) { ws.setFormula(3, 2, "\"\"", cachedString("")); }, "$C$4", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook& book = newBook();
        Worksheet& ws = book.worksheets(1);
        c.fill(ws);
        const Range used = ws.UsedRange();
        EXPECT_EQ(used.Address(), c.address);
        EXPECT_EQ(used.Rows().count(), c.rows);
        EXPECT_EQ(used.Columns().count(), c.cols);
        book.Close(false);
    }
}

TEST_F(EngineTest, UsedRangeFollowsChanges)
{
    Worksheet& ws = newBook().worksheets(1);
    EXPECT_TRUE(ws.isBlank());
    ws.setNumber(0, 0, 1);
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1");
    EXPECT_FALSE(ws.isBlank());
    ws.setNumber(9, 3, 1);
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1:$D$10");
    // Clearing the only far cell shrinks the range back to A1; once every cell is cleared the
    // sheet is blank and UsedRange falls back to $A$1.
    ws.Range("D10").Clear();
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1");
    ws.cells().Clear();
    EXPECT_TRUE(ws.isBlank());
    EXPECT_EQ(ws.UsedRange().Address(), "$A$1");
}

// CountA counts 0, a formula showing "", an error and a space, so row 1 gives 4; a style-only cell
// counts for nothing, so row 2 gives 0.
TEST_F(EngineTest, CountACountsWhatIsNotBlank)
{
    Worksheet& ws = newBook().worksheets(1);
    ws.setNumber(0, 0, 0);
    ws.setFormula(0, 2, "\"\"", cachedString(""));
    ws.setError(0, 4, ErrorCode::NA);
    ws.setString(0, 6, " ");
    Cell formatted;
    formatted.col = 8;
    formatted.style = filledStyle();
    ws.setCell(0, formatted);
    ws.setCell(1, formatted);
    EXPECT_EQ(app.CountA(ws.Rows(1)), 4);
    EXPECT_EQ(app.CountA(ws.Rows(2)), 0);
    EXPECT_EQ(app.CountA(ws.Rows(3)), 0);
    EXPECT_EQ(app.CountA(ws.Range("A1:C1")), 2);
}

// Clear removes cells, merges and the notes inside the range but keeps column widths and row
// heights.
TEST_F(EngineTest, ClearRemovesContentsFormatsAndMergesButKeepsWidths)
{
    Worksheet& ws = newBook().worksheets(1);
    ws.setNumber(0, 0, 1, boldStyle());
    ws.setNumber(4, 4, 1);
    ws.merges().push_back({0, 0, 1, 1});
    ws.columns()[0].width = 30;
    ws.rowForWrite(2).height = 40;
    ws.cells().Clear();
    EXPECT_EQ(ws.cell(0, 0), nullptr);
    EXPECT_EQ(ws.cell(4, 4), nullptr);
    EXPECT_TRUE(ws.merges().empty());
    EXPECT_EQ(ws.columns().at(0).width, 30);
    EXPECT_EQ(ws.row(2)->height, 40);

    ws.comments().push_back({0, 0, "", "inside"});
    // A3 is outside A1:B2, so this note survives the second Clear.
    ws.comments().push_back({2, 0, "", "outside"});
    ws.Range("A1:B2").Clear();
    ASSERT_EQ(ws.comments().size(), 1u);
    EXPECT_EQ(ws.comments()[0].text, "outside");
}

} // namespace
