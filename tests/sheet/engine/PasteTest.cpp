// Copy and the three pastes the merges use: everything, values and number formats (12), and
// values added onto the destination (12 with operation 2).
#include "EngineFixture.h"

#include "sheet/engine/PasteAdd.h"
#include "sheet/model/Address.h"

#include <vector>

using namespace sheet;

namespace {

// Extends EngineTest with a shared source workbook and the style ids the paste tests compare; cell
// helpers take 0-based row and column, so show(other, 9, 4) reads E10.
class PasteTest : public EngineTest {
protected:
    // Source block A1:C3 of "Data":
    //   A1 1 (bold, "0.00")   B1 2        C1 =A1+B1 (3)
    //   A2 "x"                B2 TRUE     C2 =Other!A1 (7)
    //   A3:B3 merged, A3 #N/A             C3 =Rate*2 (10)
    Workbook& makeSource()
    {
        Workbook& book = newBook();
        // The new book's first sheet becomes "Data" and a second sheet "Other" is added, so the
        // formula in C2 has a sheet to reach.
        Worksheet& ws = book.worksheets(1);
        ws.setName("Data");
        book.worksheets().Add().setName("Other");
        Worksheet& data = book.worksheets("Data");
        // A1 carries the bold "0.00" style, which lets the pastes show whether the whole style or
        // only its number format arrives.
        data.setNumber(0, 0, 1, twoDecimalsBold());
        data.setNumber(0, 1, 2);
        // Formulas are stored with a cached result; show() prints both, and values pastes turn a
        // formula into that cached number.
        data.setFormula(0, 2, "A1+B1", cachedNumber(3));
        data.setString(1, 0, "x");
        data.setBoolean(1, 1, true);
        data.setFormula(1, 2, "Other!A1", cachedNumber(7));
        data.setError(2, 0, ErrorCode::NA);
        data.setFormula(2, 2, "Rate*2", cachedNumber(10));
        // Merge rectangles are {top, left, bottom, right} in 0-based indexes, so {2, 0, 2, 1} is
        // A3:B3.
        data.merges().push_back({2, 0, 2, 1});
        // Column A gets a width only so the full paste can check that widths stay behind.
        data.columns()[0].width = 33;
        return book;
    }

    // Copies the bold style, swaps in the interned "0.00" number format and interns the result; a
    // paste test compares a pasted cell's id with the id from another call, so equal styles must
    // intern to one id.
    std::uint32_t twoDecimalsBold()
    {
        Style s = app.tables().styles.style(boldStyle());
        s.numFmt = app.tables().styles.internNumFmt("0.00");
        return app.tables().styles.intern(s);
    }

    // Resolves a cell's style id to its number-format id; it dereferences the cell, so the cell
    // must exist.
    std::uint32_t numFmtOf(const Worksheet& ws, RowIndex r, ColIndex c)
    {
        return app.tables().styles.style(ws.cell(r, c)->style).numFmt;
    }
};

// Copy Data!A1:C3 and paste it at E10 of Other in the same book, an offset of 9 rows and 4
// columns: C1's A1+B1 becomes E10+F10 in G10, and the merge A3:B3 becomes E12:F12.
TEST_F(PasteTest, PasteAllInTheSameWorkbookMovesFormulasAndKeepsFormats)
{
    Workbook& book = makeSource();
    Worksheet& data = book.worksheets("Data");
    Worksheet& other = book.worksheets("Other");
    data.Range("A1:C3").Copy();
    // Paste writes at the selection, so Other is activated and E10 selected first.
    other.Activate();
    other.Range("E10").Select();
    other.Paste();
    EXPECT_EQ(show(other, 9, 4), "n:1");
    EXPECT_EQ(other.cell(9, 4)->style, twoDecimalsBold());
    EXPECT_EQ(show(other, 9, 6), "f:E10+F10=3");
    // The sheet-qualified Other!A1 is still reachable inside the same book, so it stays a formula
    // and moves to Other!E10; the name Rate is left as written.
    EXPECT_EQ(show(other, 10, 6), "f:Other!E10=7");  // same workbook: kept, moved
    EXPECT_EQ(show(other, 11, 6), "f:Rate*2=10");
    EXPECT_EQ(show(other, 11, 4), "e:#N/A");
    ASSERT_EQ(other.merges().size(), 1u);
    EXPECT_EQ(other.merges()[0], (CellRect{11, 4, 11, 5}));
    EXPECT_EQ(other.columns().count(4), 0u);  // widths are not carried
    EXPECT_EQ(other.UsedRange().Address(), "$E$10:$G$12");
}

// Pasting into another workbook at A2 (one row down): references within the copied sheet are kept
// and shifted, while formulas reaching another sheet, a defined name, an external book or INDIRECT
// arrive as their cached values.
TEST_F(PasteTest, FormulasReachingBeyondTheirSheetArriveAsValuesInAnotherWorkbook)
{
    Workbook& source = makeSource();
    Worksheet& data = source.worksheets("Data");
    // C4 refers to an external book, C5 sums cells on its own sheet, C6 uses INDIRECT; each case
    // lands one row lower in the target.
    data.setFormula(3, 2, "[1]Prices!B2", cachedNumber(4));
    data.setFormula(4, 2, "SUM(A1:B1)", cachedNumber(3));
    data.setFormula(5, 2, "INDIRECT(\"A1\")", cachedNumber(1));
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    data.Range("A1:C6").Copy();
    target.Range("A2").Select();
    target.Paste();
    EXPECT_EQ(show(target, 1, 2), "f:A2+B2=3");
    EXPECT_EQ(show(target, 2, 2), "n:7");
    EXPECT_EQ(show(target, 3, 2), "n:10");
    EXPECT_EQ(show(target, 4, 2), "n:4");
    EXPECT_EQ(show(target, 5, 2), "f:SUM(A2:B2)=3");
    EXPECT_EQ(show(target, 6, 2), "n:1");
}

// Copy takes a snapshot: the source is closed without saving before the paste, and the paste still
// brings B2's value and D2's moved formula.
TEST_F(PasteTest, CopyIsASnapshotThatOutlivesItsSource)
{
    Workbook& source = makeSource();
    Workbook& result = newBook();
    source.worksheets("Data").Range("A1:C3").Copy();
    source.Close(false);
    Worksheet& target = result.worksheets(1);
    target.Range("B2").Select();
    target.Paste();
    EXPECT_EQ(show(target, 1, 1), "n:1");
    EXPECT_EQ(show(target, 1, 3), "f:B2+C2=3");

    // With cut-copy mode switched off there is nothing left to paste, and Paste reports
    // InvalidArgument through kindOf.
    app.setCutCopyMode(false);
    EXPECT_EQ(kindOf([&] { target.Paste(); }), ErrorKind::InvalidArgument);
}

// Copy A2:B3 (x, TRUE, and the merged A3:B3 holding #N/A) onto A1 of Other: only A1:B2 is
// replaced, and F1 outside the block keeps its value.
TEST_F(PasteTest, PasteReplacesTheDestinationBlockOnly)
{
    Workbook& book = makeSource();
    Worksheet& other = book.worksheets("Other");
    other.setString(0, 0, "old");
    other.setString(0, 5, "kept");
    // A merge on A1:B1 in the destination; it must give way to the pasted A2:B2 merge, leaving one
    // merge.
    other.merges().push_back({0, 0, 0, 1});
    // B2 holds a style but no value; the matching source cell B3 is blank inside the merge, so the
    // paste removes the cell entirely.
    Cell formatted;
    formatted.col = 1;
    formatted.style = filledStyle();
    other.setCell(1, formatted);
    book.worksheets("Data").Range("A2:B3").Copy();  // rows 2-3 of the source
    other.Range("A1").Select();
    other.Paste();
    EXPECT_EQ(show(other, 0, 0), "s:x");
    EXPECT_EQ(show(other, 0, 1), "b:1");
    EXPECT_EQ(show(other, 0, 5), "s:kept");
    EXPECT_EQ(other.cell(1, 1), nullptr);  // a blank source cell takes the destination's format away
    EXPECT_EQ(show(other, 1, 0), "e:#N/A");
    ASSERT_EQ(other.merges().size(), 1u);
    EXPECT_EQ(other.merges()[0], (CellRect{1, 0, 1, 1}));
}

// Values and number formats: A1:C3 of the target is first filled with a fill-only style, then the
// pasted cells must keep that fill, take the source's "0.00" number format but not its bold font,
// and get no merges.
TEST_F(PasteTest, ValuesAndNumberFormatsKeepTheDestinationsOtherFormatting)
{
    Workbook& source = makeSource();
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    const std::uint32_t fill = filledStyle();
    // Every cell of the destination block gets the fill style so the check can tell what the paste
    // changed.
    for (ColIndex c = 0; c < 3; ++c)
        for (RowIndex r = 0; r < 3; ++r) {
            Cell f;
            f.col = c;
            f.style = fill;
            target.setCell(r, f);
        }
    source.worksheets("Data").Range("A1:C3").Copy();
    target.Range("A1").PasteSpecial(xlPasteValuesAndNumberFormats);
    EXPECT_EQ(show(target, 0, 0), "n:1");
    EXPECT_EQ(show(target, 0, 2), "n:3");   // formulas become their values
    EXPECT_EQ(show(target, 1, 2), "n:7");
    EXPECT_EQ(show(target, 2, 0), "e:#N/A");
    const Style& a1 = app.tables().styles.style(target.cell(0, 0)->style);
    EXPECT_EQ(app.tables().styles.numFmt(a1.numFmt), "0.00");
    EXPECT_EQ(a1.fill, app.tables().styles.style(fill).fill);  // the fill stays
    EXPECT_EQ(a1.font, 0u);                                    // the bold font is not pasted
    EXPECT_TRUE(target.merges().empty());
    // B3 is blank in the source, so its value is cleared, yet the cell stays with its fill style.
    EXPECT_EQ(show(target, 2, 1), "");                          // a blank source clears
    EXPECT_EQ(target.cell(2, 1)->style, fill);
}

// Pasting values onto the block just copied turns each formula into its cached value in place,
// here C1 into 3 and C3 into 10, while A1 keeps "0.00".
TEST_F(PasteTest, ValuesPasteOntoItselfTurnsFormulasIntoValues)
{
    Workbook& source = makeSource();
    Worksheet& data = source.worksheets("Data");
    data.Range("A1:C3").Copy();
    data.Range("A1").Select();
    data.Range("A1").PasteSpecial(xlPasteValuesAndNumberFormats);
    EXPECT_EQ(show(data, 0, 2), "n:3");
    EXPECT_EQ(show(data, 2, 2), "n:10");
    EXPECT_EQ(numFmtOf(data, 0, 0), app.tables().styles.internNumFmt("0.00"));
}

// The Add operation, one case per row of the rule table.
TEST(PasteAdd, CombinesValuesByTheTable)
{
    using Kind = AddResult::Kind;
    // Each builder makes an operand of one cell type; formula() only flags an operand as a formula
    // and keeps its cached value and type.
    const auto num = [](double v) { AddOperand o; o.type = CellType::Number; o.number = v; return o; };
    const auto text = [](std::string_view t) { AddOperand o; o.type = CellType::String; o.text = t; return o; };
    const auto boolean = [] { AddOperand o; o.type = CellType::Boolean; o.boolean = true; return o; };
    const auto error = [] { AddOperand o; o.type = CellType::Error; o.error = ErrorCode::NA; return o; };
    const auto formula = [](AddOperand o) { o.isFormula = true; return o; };
    // A default-constructed operand is the blank cell.
    const AddOperand blank;
    struct Case {
        const char* name;
        AddOperand src;
        AddOperand dst;
        Kind kind;
        // Only checked when the expected kind is Number.
        double number;
    };
    // Text that reads as a number counts as one: 2 onto " 123 " gives 125 and a blank onto "123"
    // gives 123, while 1e308 plus 1e308 overflows to an error.
    const Case cases[] = {
        {"numberOntoNumber", num(2), num(3), Kind::Number, 5},
        {"numberOntoBlank", num(2), blank, Kind::Number, 2},
        {"blankOntoNumber", blank, num(3), Kind::Keep, 0},
        {"blankOntoBlank", blank, blank, Kind::Keep, 0},
        {"numberOntoText", num(2), text("abc"), Kind::Keep, 0},
        {"numberOntoNumberText", num(2), text(" 123 "), Kind::Number, 125},
        {"blankOntoNumberText", blank, text("123"), Kind::Number, 123},
        {"textOntoNumber", text("abc"), num(3), Kind::Keep, 0},
        {"textOntoBlank", text("abc"), blank, Kind::TakeSource, 0},
        {"booleanOntoNumber", boolean(), num(3), Kind::Keep, 0},
        {"booleanOntoBlank", boolean(), blank, Kind::TakeSource, 0},
        {"errorOntoNumber", error(), num(3), Kind::Error, 0},
        {"errorOntoBlank", error(), blank, Kind::Error, 0},
        {"errorOntoNumberText", error(), text("12"), Kind::Error, 0},
        {"errorOntoText", error(), text("abc"), Kind::Keep, 0},
        {"errorOntoBoolean", error(), boolean(), Kind::Keep, 0},
        {"errorOntoError", error(), error(), Kind::Keep, 0},
        {"errorOntoFormula", error(), formula(num(3)), Kind::Error, 0},
        {"errorOntoErrorFormula", error(), formula(error()), Kind::Keep, 0},
        {"overflow", num(1e308), num(1e308), Kind::Error, 0},
        {"overflowOntoNumberText", num(-1e308), text("-1e308"), Kind::Error, 0},
        {"numberOntoError", num(2), error(), Kind::Keep, 0},
        {"numberOntoBoolean", num(2), boolean(), Kind::Keep, 0},
        {"numberOntoFormula", num(2), formula(num(3)), Kind::Number, 5},
        {"numberOntoTextFormula", num(2), formula(text("total")), Kind::Keep, 0},
        {"blankOntoFormula", blank, formula(num(3)), Kind::Keep, 0},
        {"textOntoFormula", text("a"), formula(num(3)), Kind::Keep, 0},
        {"dates", num(1), num(45000), Kind::Number, 45001},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output.
        SCOPED_TRACE(c.name);
        const AddResult r = addOnto(c.src, c.dst);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == Kind::Number) {
            EXPECT_EQ(r.number, c.number);
        }
    }
    // Compared exactly, so the sum must be the plain double 0.1 + 0.2 with no rounding.
    EXPECT_EQ(addOnto(num(0.1), num(0.2)).number, 0.1 + 0.2);  // plain double addition
    EXPECT_EQ(addOnto(error(), num(3)).error, ErrorCode::NA);
    // Overflow reports #NUM!, even when the destination is a formula.
    EXPECT_EQ(addOnto(num(1e308), num(1e308)).error, ErrorCode::Num);
    EXPECT_EQ(addOnto(num(1e308), formula(num(1e308))).error, ErrorCode::Num);
}

// Two sources holding 2 and 3 are added onto a target with 1 in A1, a formula showing 2 in A2 and
// text in A3: A1 ends at 1+2+3 = 6, A2 at 2+2+3 = 7, the text is kept, and B4 starts blank and
// sums to 5.
TEST_F(PasteTest, AddSumsBlocksOfSeveralSources)
{
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    target.setFormula(1, 0, "A1*2", cachedNumber(2));
    target.setString(2, 0, "label");
    // A1 is bold, so the check can show that Add takes the source's number format but keeps the
    // destination's font.
    target.setNumber(0, 0, 1, boldStyle());
    for (double v : {2.0, 3.0}) {
        Workbook& source = newBook();
        Worksheet& ws = source.worksheets(1);
        ws.setNumber(0, 0, v, styleWithNumFmt("0.0"));
        ws.setNumber(1, 0, v);
        ws.setNumber(2, 0, v);
        ws.setNumber(3, 1, v);  // beyond the first block: lands on blanks
        ws.Range("A1:B4").Copy();
        // Paste kind 12 with the Add operation; the two trailing false arguments, in the VBA
        // PasteSpecial order, leave skip-blanks and transpose off.
        target.Range("A1").PasteSpecial(xlPasteValuesAndNumberFormats, xlPasteSpecialOperationAdd, false, false);
        // Each source is closed after its paste; the target must not depend on it afterwards.
        source.Close(false);
    }
    EXPECT_EQ(show(target, 0, 0), "n:6");
    EXPECT_EQ(show(target, 1, 0), "n:7");  // the formula's shown 2, plus 2 and 3
    EXPECT_EQ(show(target, 2, 0), "s:label");
    EXPECT_EQ(show(target, 3, 1), "n:5");
    const Style& a1 = app.tables().styles.style(target.cell(0, 0)->style);
    EXPECT_EQ(app.tables().styles.numFmt(a1.numFmt), "0.0");
    EXPECT_EQ(a1.font, app.tables().styles.style(boldStyle()).font);
}

// An xls grid ends at row 65536 and column IV, so a 3×3 block at A65535 or IU1 overhangs it by one
// row or one column and is refused before anything is written.
TEST_F(PasteTest, BlocksThatDoNotFitTheGridAreRefusedWhole)
{
    Workbook& source = makeSource();
    Workbook& xls = newBook(FileFormat::Xls);
    Worksheet& target = xls.worksheets(1);
    // A value at A65535 shows that a refused paste leaves the destination untouched.
    target.setNumber(65534, 0, 99);
    source.worksheets("Data").Range("A1:C3").Copy();
    target.Range("A65535").Select();
    EXPECT_EQ(kindOf([&] { target.Paste(); }), ErrorKind::OutsideGrid);
    EXPECT_EQ(kindOf([&] { target.Range("A65535").PasteSpecial(12); }), ErrorKind::OutsideGrid);
    EXPECT_EQ(kindOf([&] { target.Range("IU1").PasteSpecial(12, 2, false, false); }), ErrorKind::OutsideGrid);
    EXPECT_EQ(show(target, 65534, 0), "n:99");
    EXPECT_EQ(show(target, 65534, 1), "");

    // The whole xlsx sheet has 1048576 rows, so it cannot fit even at A1.
    source.worksheets("Data").cells().Copy();  // a whole xlsx sheet is larger than any xls grid
    target.Range("A1").Select();
    EXPECT_EQ(kindOf([&] { target.Paste(); }), ErrorKind::OutsideGrid);

    // At A65534 the block ends exactly on row 65536 and is accepted; source row 2 ("x") lands on
    // A65535.
    target.Range("A65534").Select();
    source.worksheets("Data").Range("A1:C3").Copy();
    EXPECT_NO_THROW(target.Paste());
    EXPECT_EQ(show(target, 65534, 0), "s:x");
}

// B5's A1+B5 copied three rows up to B2 would need A1 at row -2, so that reference becomes #REF!
// while B5 moves to B2.
TEST_F(PasteTest, PastedFormulasPushedOffTheGridBecomeRefErrors)
{
    Workbook& source = newBook();
    Worksheet& ws = source.worksheets(1);
    ws.setFormula(4, 1, "A1+B5", cachedNumber(0));
    ws.Range("B5").Copy();
    ws.Range("B2").Select();
    ws.Paste();
    EXPECT_EQ(show(ws, 1, 1), "f:#REF!+B2=0");
}

// Only kind 12 and operation 2 are accepted by Range.PasteSpecial: another paste kind, another
// operation, or transpose set are all refused as InvalidArgument.
TEST_F(PasteTest, OtherPasteKindsAreRefused)
{
    Workbook& source = makeSource();
    Worksheet& data = source.worksheets("Data");
    data.Range("A1").Copy();
    EXPECT_EQ(kindOf([&] { data.Range("E1").PasteSpecial(-4163); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(kindOf([&] { data.Range("E1").PasteSpecial(12, 4); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(kindOf([&] { data.Range("E1").PasteSpecial(12, -4142, false, true); }), ErrorKind::InvalidArgument);
    // The worksheet-level PasteSpecial does not throw and leaves E1 empty.
    EXPECT_NO_THROW(data.PasteSpecial(12));  // the worksheet-level form does nothing
    EXPECT_EQ(show(data, 0, 4), "");
}

} // namespace

namespace {

// A1:A4 holds 1 to 4 and is pasted one row down over itself; the cells come from the copy, so
// A2:A5 read 1 to 4 instead of 1 repeated.
TEST_F(EngineTest, PasteOverlappingItsOwnSourceUsesTheCopiedCells)
{
    Worksheet& ws = newBook().worksheets(1);
    for (RowIndex r = 0; r < 4; ++r)
        ws.setNumber(r, 0, r + 1);
    ws.Range("A1:A4").Copy();
    ws.Range("A2").Select();
    ws.Paste();
    EXPECT_EQ(show(ws, 0, 0), "n:1");
    EXPECT_EQ(show(ws, 1, 0), "n:1");
    EXPECT_EQ(show(ws, 2, 0), "n:2");
    EXPECT_EQ(show(ws, 4, 0), "n:4");
}

// Links touching the copied block go with it, clipped to the block and moved with it; links on
// the block pasted over give way; a values paste carries none.
TEST_F(PasteTest, PasteAllCarriesLinksClippedToTheBlock)
{
    Workbook& source = makeSource();
    Worksheet& data = source.worksheets("Data");
    // Link fields in order: rect, target, location, display, tooltip.
    data.hyperlinks().push_back({{0, 0, 0, 0}, "https://example.com/", "", "shown", "tip"});
    // B2:F6 is clipped to B2:C3 and moved by 9 rows and 3 columns to E11:F12, i.e. {10, 4, 11, 5}.
    data.hyperlinks().push_back({{1, 1, 5, 5}, "", "Other!A1", "", ""});   // reaches past the block
    data.hyperlinks().push_back({{7, 0, 7, 0}, "https://outside/", "", "", ""});
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    // D11 lies under the pasted block D10:F12 and gives way; the A1 link lies outside and is kept,
    // ahead of the pasted links, which follow in source order.
    target.hyperlinks().push_back({{10, 3, 10, 3}, "https://replaced/", "", "", ""});
    target.hyperlinks().push_back({{0, 0, 0, 0}, "https://kept/", "", "", ""});
    data.Range("A1:C3").Copy();
    target.Range("D10").Select();
    target.Paste();
    ASSERT_EQ(target.hyperlinks().size(), 3u);
    EXPECT_EQ(target.hyperlinks()[0].target, "https://kept/");
    EXPECT_EQ(target.hyperlinks()[1].rect, (CellRect{9, 3, 9, 3}));
    EXPECT_EQ(target.hyperlinks()[1].target, "https://example.com/");
    EXPECT_EQ(target.hyperlinks()[1].display, "shown");
    EXPECT_EQ(target.hyperlinks()[1].tooltip, "tip");
    EXPECT_EQ(target.hyperlinks()[2].rect, (CellRect{10, 4, 11, 5}));
    EXPECT_EQ(target.hyperlinks()[2].location, "Other!A1");

    Worksheet& values = result.worksheets().Add();
    data.Range("A1:C3").Copy();
    values.Range("A1").PasteSpecial(xlPasteValuesAndNumberFormats);
    EXPECT_TRUE(values.hyperlinks().empty());
}

// Notes inside the copied block go with it; a note outside stays behind. Notes on the block
// pasted over give way, whether or not the block brings one for their cell; a values paste
// carries none and leaves the destination's notes alone.
TEST_F(PasteTest, PasteAllCarriesNotesInsideTheBlock)
{
    // Comments are {row, col, author, text}; the result lists kept notes first, then pasted ones
    // in source order.
    Workbook& source = makeSource();
    Worksheet& data = source.worksheets("Data");
    data.comments().push_back({0, 0, "Ann", "first"});
    data.comments().push_back({2, 2, "", "corner"});
    data.comments().push_back({3, 0, "Bob", "outside"});
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    target.comments().push_back({9, 3, "old", "replaced"});    // D10, under the block's A1 note
    target.comments().push_back({10, 4, "old", "removed"});    // E11, the block has no note there
    target.comments().push_back({12, 3, "old", "kept"});       // D13, just below the block
    data.Range("A1:C3").Copy();
    target.Range("D10").Select();
    target.Paste();
    std::vector<std::string> got;
    for (const Comment& n : target.comments())
        got.push_back(cellAddressText(n.row, n.col) + " " + n.author + "|" + n.text);
    // cellAddressText gives relative addresses such as "D13".
    EXPECT_EQ(got, (std::vector<std::string>{"D13 old|kept", "D10 Ann|first", "F12 |corner"}));

    Worksheet& values = result.worksheets().Add();
    values.comments().push_back({0, 0, "mine", "stays"});
    data.Range("A1:C3").Copy();
    values.Range("A1").PasteSpecial(xlPasteValuesAndNumberFormats);
    ASSERT_EQ(values.comments().size(), 1u);
    EXPECT_EQ(values.comments()[0].text, "stays");
}

} // namespace
