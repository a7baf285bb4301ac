/*
 * Tests the sheet model on its own: A1-style addresses, per-format grid limits, and row deletion
 * with its effect on stored rows and shared formulas. It also covers the kept used range and
 * string interning. Each test builds a Workbook over a SharedTables, appends sheets, and reads
 * cells back through the worksheet.
 */
#include "sheet/model/Address.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"

#include <gtest/gtest.h>

using namespace sheet;

// Column letters are bijective base 26, so 0 is A, 25 is Z and 26 is AA. 16383 (XFD) is the last
// column accepted, so XFE and letters followed by digits fail to parse.
TEST(Address, ColumnLettersRoundTrip)
{
    struct Case { ColIndex col; const char* letters; };
    for (const Case& c : {Case{0, "A"}, Case{25, "Z"}, Case{26, "AA"}, Case{255, "IV"}, Case{16383, "XFD"}}) {
        EXPECT_EQ(columnLetters(c.col), c.letters);
        EXPECT_EQ(parseColumnLetters(c.letters), c.col);
    }
    EXPECT_FALSE(parseColumnLetters("XFE"));
    EXPECT_FALSE(parseColumnLetters("A1"));
}

TEST(Address, CellAddresses)
{
    // Indices are zero-based, so $D$120 is row 119, column 3, both absolute. Row 0 in text, a row
    // past 1048576 and a range are all refused.
    auto a = parseCellAddress("$D$120");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->row, 119u);
    EXPECT_EQ(a->col, 3u);
    EXPECT_TRUE(a->absRow && a->absCol);
    EXPECT_EQ(cellAddressText(119, 3, true, true), "$D$120");
    EXPECT_FALSE(parseCellAddress("A0"));
    EXPECT_FALSE(parseCellAddress("A1048577"));
    EXPECT_FALSE(parseCellAddress("A1:B2"));
}

TEST(Worksheet, DeleteRowsInOnePassKeepsOrder)
{
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("Sheet1");
    for (RowIndex r = 0; r < 10; ++r)
        ws.setNumber(r, 0, r);
    // Indices arrive unordered; deleting rows 2, 3, 7 and 9 leaves the values 0, 1, 4, 5, 6 and 8,
    // moved up in order.
    ws.deleteRows({7, 2, 3, 9});
    ASSERT_EQ(ws.rowCount(), 6u);
    const double expected[] = {0, 1, 4, 5, 6, 8};
    for (RowIndex r = 0; r < 6; ++r)
        EXPECT_EQ(ws.cell(r, 0)->v.number, expected[r]);
}

// The xls grid is 65536 rows by 256 columns; its last cell is accepted and one step past either
// edge throws.
TEST(Worksheet, XlsGridRefusesRowsBeyondIt)
{
    SharedTables tables;
    Workbook book(tables, FileFormat::Xls);
    Worksheet& ws = book.appendSheet("Sheet1");
    EXPECT_NO_THROW(ws.setNumber(65535, 255, 1));
    EXPECT_THROW(ws.setNumber(65536, 0, 1), SheetError);
    EXPECT_THROW(ws.setNumber(0, 256, 1), SheetError);
}

// The used range is kept between calls and widened as cells arrive; after any mix of edits it
// must equal what a fresh look at the same cells gives.
TEST(Worksheet, KeptUsedRangeMatchesAFreshOne)
{
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("Sheet1");
    Style filled;
    filled.fill = 1;
    const std::uint32_t style = tables.styles.intern(filled);
    // A fixed-seed linear congruential generator using the high bits makes the 400 random steps
    // repeatable.
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        const RowIndex r = next(40);
        const ColIndex c = next(12);
        // The steps mix numbers, style-only cells, erased cells, row styles, cleared rectangles
        // and two-row deletions, each a way the range can grow or shrink.
        switch (next(7)) {
        case 0: case 1: ws.setNumber(r, c, step); break;
        case 2: {
            Cell formatted;
            formatted.col = c;
            formatted.style = style;
            ws.setCell(r, formatted);
            break;
        }
        case 3: ws.eraseCell(r, c); break;
        case 4: {
            RowData& row = ws.rowForWrite(r);
            row.hasStyle = next(2) == 0;
            row.style = row.hasStyle ? style : 0;
            break;
        }
        case 5: ws.clearRect({r, c, r + next(5), c + next(5)}); break;
        case 6: ws.deleteRows({r, RowIndex(next(40))}); break;
        }
        CellRect kept{}, fresh{};
        const bool keptAny = ws.usedRect(kept);
        // The fresh range comes from a throwaway sheet holding copies of the same rows; it is
        // removed again so the sheet count stays the same.
        Worksheet& copy = book.appendSheet("Check");
        for (RowIndex row = 0; row < ws.rowCount(); ++row)
            copy.rowForWrite(row) = *ws.row(row);
        const bool freshAny = copy.usedRect(fresh);
        book.removeSheet(book.sheetCount() - 1);
        ASSERT_EQ(keptAny, freshAny) << "step " << step;
        if (keptAny) {
            ASSERT_EQ(kept, fresh) << "step " << step;
        }
    }
}

TEST(StringPool, EqualTextsShareOneIdThroughGrowth)
{
    StringPool pool;
    // Empty text is id 0. The final size of 5004 counts the empty text, the 5000 numbered texts,
    // the two NUL texts and 'Text 1'.
    EXPECT_EQ(pool.intern(""), 0u);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 5000; ++i)
        ids.push_back(pool.intern("text " + std::to_string(i)));
    // Texts that differ only after a NUL, or in case, are different texts.
    const std::uint32_t withNul = pool.intern(std::string_view("a\0b", 3));
    EXPECT_NE(withNul, pool.intern(std::string_view("a\0c", 3)));
    EXPECT_NE(pool.intern("Text 1"), ids[1]);
    for (int i = 0; i < 5000; ++i) {
        const std::string text = "text " + std::to_string(i);
        ASSERT_EQ(pool.intern(text), ids[std::size_t(i)]);
        ASSERT_EQ(pool.text(ids[std::size_t(i)]), text);
    }
    EXPECT_EQ(pool.text(withNul), std::string_view("a\0b", 3));
    EXPECT_EQ(pool.size(), 5000u + 4);
}

// Rows are stored only where something was put: a thousand sheets each touching the last row
// stay small, and rows written backwards or deleted read back in order.
TEST(Worksheet, RowStoreIsSparseAndOrdered)
{
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    for (int s = 0; s < 1000; ++s)
        book.appendSheet("S" + std::to_string(s)).setNumber(kXlsxGrid.rows - 1, 0, s);
    EXPECT_EQ(book.sheet(999).rowCount(), kXlsxGrid.rows);
    EXPECT_EQ(book.sheet(999).cell(kXlsxGrid.rows - 1, 0)->v.number, 999);
    EXPECT_EQ(book.sheet(999).row(5)->cells.size(), 0u);  // an absent row reads as an empty one

    Worksheet& ws = book.sheet(0);
    // Writes 200 values, at rows 200000 down to 1000 in steps of 1000, going backwards.
    for (RowIndex r = 200000; r > 0; r -= 1000)
        ws.setNumber(r, 1, r);
    ws.rowForWrite(70000).height = 30;
    // Rows 7, 1000 and 70000 are deleted. A row past two of them moves up by two, so 2000 becomes
    // 1998, and a row past all three moves up by three, so 71000 becomes 70997.
    ws.deleteRows({1000, 70000, 7});
    struct Case { RowIndex row; double value; };
    for (const Case& c : {Case{2000 - 2, 2000}, Case{3000 - 2, 3000}, Case{69000 - 2, 69000}, Case{71000 - 3, 71000}}) {
        const Cell* cell = ws.cell(c.row, 1);
        ASSERT_NE(cell, nullptr) << c.row;
        EXPECT_EQ(cell->v.number, c.value) << c.row;
    }
    EXPECT_EQ(ws.rowCount(), kXlsxGrid.rows - 3);
    // Row 69998 now holds the old row 70001, so its height is the default -1 rather than the 30
    // given to the deleted row.
    EXPECT_EQ(ws.row(70000 - 2)->height, -1.0);  // the high row went with row 70001
    // Of the 200 values, the ones at 1000 and 70000 went with their rows; the +1 is this sheet's
    // own value in column 0 of the former last row, now three rows higher.
    EXPECT_EQ(ws.countNonBlank({0, 0, kXlsxGrid.rows - 1, 1}), 200u - 2 + 1);
}

// A shared formula keeps one text; each member's text is made from it, and changes that rewrite
// formulas give members their own texts first.
TEST(Worksheet, SharedFormulaMembersReadTheirOwnText)
{
    SharedTables tables;
    Workbook book(tables, FileFormat::Xlsx);
    Worksheet& ws = book.appendSheet("S");
    // The group text belongs to its anchor at row 0, column 1. A member's text shifts relative
    // references by its offset and leaves $A$1 alone, so the member at row 4, column 3 reads
    // C5*2+$A$1.
    const std::uint32_t group = ws.addSharedFormula("A1*2+$A$1", 0, 1);
    struct Member { RowIndex row; ColIndex col; const char* text; };
    const Member members[] = {{0, 2, "B1*2+$A$1"}, {2, 1, "A3*2+$A$1"}, {4, 3, "C5*2+$A$1"}};
    for (const Member& m : members) {
        Cell c;
        c.col = m.col;
        c.cachedType = CellType::Number;
        ws.shareFormula(c, m.row, group);
        ws.setCell(m.row, c);
    }
    for (const Member& m : members)
        EXPECT_EQ(ws.formulaOf(*ws.cell(m.row, m.col)), m.text);
    EXPECT_EQ(ws.sharedFormulaCount(), 1u);

    // Deleting row 1 rewrites formulas, so members first get their own texts and the group is
    // dissolved with its flags cleared. References below the deleted row then move up by one.
    ws.deleteRows({1});
    EXPECT_EQ(ws.formulaOf(*ws.cell(0, 2)), "B1*2+$A$1");
    EXPECT_EQ(ws.formulaOf(*ws.cell(1, 1)), "A2*2+$A$1");
    EXPECT_EQ(ws.formulaOf(*ws.cell(3, 3)), "C4*2+$A$1");
    EXPECT_FALSE(ws.cell(1, 1)->flags & Cell::kSharedFormula);
    EXPECT_EQ(ws.sharedFormulaCount(), 0u);
}
