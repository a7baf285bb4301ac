// Workbooks and worksheets as the application hands them out: names, Add, Copy, Activate,
// Close, Quit.
#include "EngineFixture.h"

#include "sheet/model/SheetName.h"

#include <filesystem>
#include <vector>

#include <unistd.h>

using namespace sheet;

namespace {

// Collects sheet names in tab order. The worksheets collection is indexed from 1 to count;
// positions 0 and count + 1 are refused further down.
std::vector<std::string> names(Workbook& book)
{
    std::vector<std::string> out;
    for (long i = 1; i <= book.worksheets().count(); ++i)
        out.push_back(book.worksheets(i).Name());
    return out;
}

// Each case renames the same sheet in turn, so a case sees the name left by the one before it. An
// accepted name must be stored exactly as given. A refused one must raise the listed kind and keep
// the previous name. Length is counted in characters, not bytes: the 31 Chinese characters take 93
// bytes in UTF-8 and are still accepted, while 32 are refused, just as 32 ASCII letters are.
TEST_F(EngineTest, RenamesFollowTheNamingRules)
{
    Workbook& book = newBook();
    // Sheet2 exists so that "sheet2" at the end clashes with it in another letter case and fails
    // as a duplicate rather than as an invalid name.
    book.worksheets().Add().setName("Sheet2");
    Worksheet& ws = book.worksheets("Sheet1");
    struct Case {
        std::string name;
        bool ok;
        ErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"汇总", true, {}},
        {"Sam's Sheet", true, {}},
        {std::string(31, 'a'), true, {}},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", true, {}},  // 31 characters
        {"SHEET1", true, {}},  // itself in other letters
        {"", false, ErrorKind::InvalidName},
        {std::string(32, 'a'), false, ErrorKind::InvalidName},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二", false, ErrorKind::InvalidName},
        {"a:b", false, ErrorKind::InvalidName},
        {"a\\b", false, ErrorKind::InvalidName},
        {"a/b", false, ErrorKind::InvalidName},
        {"a?b", false, ErrorKind::InvalidName},
        {"a*b", false, ErrorKind::InvalidName},
        {"[ab", false, ErrorKind::InvalidName},
        {"ab]", false, ErrorKind::InvalidName},
        {"'ab", false, ErrorKind::InvalidName},
        {"ab'", false, ErrorKind::InvalidName},
        {"History", false, ErrorKind::InvalidName},
        {"history", false, ErrorKind::InvalidName},
        {"sheet2", false, ErrorKind::DuplicateName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ok) {
            EXPECT_NO_THROW(ws.setName(c.name));
            EXPECT_EQ(ws.Name(), c.name);
        } else {
            const std::string before = ws.Name();
            EXPECT_EQ(kindOf([&] { ws.setName(c.name); }), c.kind);
            EXPECT_EQ(ws.Name(), before);
        }
    }
    // utf16Length counts UTF-16 code units, so a character outside the basic plane, such as this
    // emoji, counts as two.
    EXPECT_EQ(utf16Length("😀"), 2u);
    // Name comparison folds letter case beyond ASCII, for accented and full-width letters alike. A
    // name with one more character is still a different name.
    EXPECT_TRUE(sameSheetName("ÄRGER", "ärger"));
    EXPECT_TRUE(sameSheetName("Ｓｈｅｅｔ", "ｓｈｅｅｔ"));
    EXPECT_FALSE(sameSheetName("汇总", "汇总1"));
}

// The book starts as [A]. insertSheet takes a 0-based position, so B lands at 1 and sheet3 at 2.
// With B active, Add inserts before it and the new sheet becomes active, so each later Add lands
// before the previous one: Sheet1, then Sheet2, then Sheet4. Default names skip any name already
// present in any letter case, which is why "sheet3" pushes the third one to Sheet4.
TEST_F(EngineTest, AddPutsTheNewSheetBeforeTheActiveOne)
{
    Workbook& book = newBook();
    book.worksheets(1).setName("A");
    Worksheet& b = book.insertSheet(1, "B");
    book.insertSheet(2, "sheet3");
    b.Activate();
    Worksheet& added = book.worksheets().Add();
    EXPECT_EQ(names(book), (std::vector<std::string>{"A", "Sheet1", "B", "sheet3"}));
    // activeSheet counts from 0 while worksheets() counts from 1, hence the + 1.
    EXPECT_EQ(&book.worksheets(book.activeSheet + 1), &added);
    book.worksheets().Add();
    book.worksheets().Add();
    EXPECT_EQ(names(book), (std::vector<std::string>{"A", "Sheet4", "Sheet2", "Sheet1", "B", "sheet3"}));
    EXPECT_EQ(book.worksheets().count(), 6);
    // Lookups by a position outside 1..count, or by an unknown name, fail with InvalidArgument.
    // Lookup by name ignores letter case, so "SHEET4" finds Sheet4.
    EXPECT_EQ(kindOf([&] { book.worksheets(7); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(kindOf([&] { book.worksheets(0); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(kindOf([&] { book.worksheets("nope"); }), ErrorKind::InvalidArgument);
    EXPECT_EQ(&book.worksheets("SHEET4"), &book.worksheets(2));
}

// A new workbook becomes the active one. Activating a sheet of another workbook switches the
// active workbook to it and records the sheet's 0-based position there: 1 for Extra, inserted
// after Sheet1.
TEST_F(EngineTest, ActivateMakesTheSheetAndItsWorkbookActive)
{
    Workbook& first = newBook();
    Workbook& second = newBook();
    EXPECT_EQ(app.activeWorkbook(), &second);
    Worksheet& extra = first.insertSheet(1, "Extra");
    extra.Activate();
    EXPECT_EQ(app.activeWorkbook(), &first);
    EXPECT_EQ(first.activeSheet, 1u);
    second.Activate();
    EXPECT_EQ(app.activeWorkbook(), &second);
}

// Fills the book's first sheet with one of each kind of content the copy tests look for: a styled
// number, a formula on its own sheet, a formula into a sheet named Other, a column width, a hidden
// column, a row height, a hidden row and a merge.
class SheetCopyTest : public EngineTest {
protected:
    Worksheet& makeSheet(Workbook& book, const std::string& name)
    {
        Worksheet& ws = book.worksheets(1);
        ws.setName(name);
        ws.setNumber(0, 0, 5, boldStyle());
        // B1 caches 10 from A1 = 5. C1 points at Other!A1 with a cached 3, which lets the tests
        // tell a kept formula from one replaced by its value.
        ws.setFormula(0, 1, "A1*2", cachedNumber(10));
        ws.setFormula(0, 2, "Other!A1", cachedNumber(3));
        ws.columns()[0].width = 21;
        ws.columns()[1].hidden = true;
        ws.rowForWrite(3).height = 30;
        ws.rowForWrite(4).hidden = true;
        ws.merges().push_back({5, 0, 6, 2});
        return ws;
    }
};

// Copy places the new sheet after the sheet it is given, here the last one, so the copy becomes
// sheet 2. Cells, styles, column and row settings and merges all travel. A formula whose target
// sheet is absent from the destination is replaced by its cached value, while one on its own sheet
// stays a formula. The destination becomes active with the copy as its active sheet, index 1
// counted from 0.
TEST_F(SheetCopyTest, CopyIntoAnotherWorkbookBringsTheWholeSheet)
{
    Workbook& source = newBook();
    Worksheet& data = makeSheet(source, "Data");
    Workbook& result = newBook();
    result.worksheets(1).setName("后面是合并的表");
    data.Copy(result.worksheets(result.worksheets().count()));
    ASSERT_EQ(result.worksheets().count(), 2);
    Worksheet& copy = result.worksheets(2);
    EXPECT_EQ(copy.Name(), "Data");
    EXPECT_EQ(show(copy, 0, 0), "n:5");
    EXPECT_EQ(copy.cell(0, 0)->style, boldStyle());
    EXPECT_EQ(show(copy, 0, 1), "f:A1*2=10");
    EXPECT_EQ(show(copy, 0, 2), "n:3");  // its sheet is not in this workbook
    EXPECT_EQ(copy.columns().at(0).width, 21);
    EXPECT_TRUE(copy.columns().at(1).hidden);
    EXPECT_EQ(copy.row(3)->height, 30);
    EXPECT_TRUE(copy.row(4)->hidden);
    EXPECT_EQ(copy.merges(), (std::vector<CellRect>{{5, 0, 6, 2}}));
    EXPECT_EQ(app.activeWorkbook(), &result);
    EXPECT_EQ(result.activeSheet, 1u);
    // The source is untouched.
    EXPECT_EQ(show(data, 0, 2), "f:Other!A1=3");
}

// Each round copies a sheet named "data" and one with a 31-letter name into the same book. "data"
// clashes with "Data" regardless of case, so its copies are numbered from (2) upward in arrival
// order. The long name fits once; later copies cut it to 27 letters, so adding the four characters
// " (2)" keeps the total at 31.
TEST_F(SheetCopyTest, ClashingNamesAreNumbered)
{
    Workbook& result = newBook();
    result.worksheets(1).setName("Data");
    const std::string longName(31, 'L');
    for (int i = 0; i < 3; ++i) {
        Workbook& source = newBook();
        makeSheet(source, "data");
        source.worksheets(1).Copy(result.worksheets(result.worksheets().count()));
        Workbook& other = newBook();
        makeSheet(other, longName);
        other.worksheets(1).Copy(result.worksheets(result.worksheets().count()));
    }
    EXPECT_EQ(names(result), (std::vector<std::string>{"Data", "data (2)", longName, "data (3)",
                                                        std::string(27, 'L') + " (2)", "data (4)",
                                                        std::string(27, 'L') + " (3)"}));
}

// Copying a sheet onto itself inserts the copy right after it, before Other. Because Other exists
// in this book, the cross-sheet formula stays a formula.
TEST_F(SheetCopyTest, CopyWithinTheWorkbookKeepsFormulasAndLandsAfterTheGivenSheet)
{
    Workbook& book = newBook();
    Worksheet& data = makeSheet(book, "Data");
    book.insertSheet(1, "Other");
    data.Copy(data);
    EXPECT_EQ(names(book), (std::vector<std::string>{"Data", "Data (2)", "Other"}));
    EXPECT_EQ(show(book.worksheets(2), 0, 2), "f:Other!A1=3");
}

// Row 70000 and column KO lie past the .xls grid, so each copy is refused and no sheet is left
// behind in the destination. Once only a formula points past the grid, the copy goes through. The
// reference turns into #REF! with the cached 5 kept, and notes on empty cells past the grid are
// dropped.
TEST_F(SheetCopyTest, ASheetLargerThanTheDestinationGridIsRefused)
{
    Workbook& source = newBook();
    Worksheet& big = makeSheet(source, "Big");
    big.setNumber(69999, 0, 1);
    Workbook& xls = newBook(FileFormat::Xls);
    EXPECT_EQ(kindOf([&] { big.Copy(xls.worksheets(1)); }), ErrorKind::OutsideGrid);
    EXPECT_EQ(xls.worksheets().count(), 1);

    // Range takes 1-based A1 notation, so A70000 is the cell set at row index 69999 above.
    big.Range("A70000").Clear();
    big.setNumber(0, 300, 1);  // column KO
    EXPECT_EQ(kindOf([&] { big.Copy(xls.worksheets(1)); }), ErrorKind::OutsideGrid);

    big.Range("KO1").Clear();
    big.setFormula(1, 0, "$A$70000+A1", cachedNumber(5));
    // Notes of empty cells past the destination grid are left out, the others kept.
    big.comments().push_back({69999, 0, "a", "past the last row"});
    big.comments().push_back({0, 300, "b", "past the last column"});
    big.comments().push_back({1, 0, "c", "kept"});
    EXPECT_NO_THROW(big.Copy(xls.worksheets(1)));
    EXPECT_EQ(show(xls.worksheets(2), 1, 0), "f:#REF!+A1=5");
    ASSERT_EQ(xls.worksheets(2).comments().size(), 1u);
    EXPECT_EQ(xls.worksheets(2).comments()[0].text, "kept");
}

// Formatting alone does not make a sheet too large. Column styles across the whole .xlsx width,
// and a styled empty cell at row index 70000, still pass fitsGrid for .xls, and the copy leaves
// them out. A merge reaching column index 260 makes fitsGrid fail and report that column through
// reach, so the copy is refused, though the sheet still fits .xlsx.
TEST_F(SheetCopyTest, FormatsPastTheDestinationGridAreLeftOutButMergesCount)
{
    Workbook& source = newBook();
    Worksheet& wide = makeSheet(source, "Wide");
    // A whole-sheet format, as a spreadsheet program saves it, and a bordered empty cell far out.
    for (ColIndex c = 0; c < kXlsxGrid.cols; c += 100) {
        wide.columns()[c].style = boldStyle();
        wide.columns()[c].hasStyle = true;
    }
    Cell bordered;
    bordered.col = 400;
    bordered.style = boldStyle();
    wide.setCell(70000, bordered);
    EXPECT_TRUE(wide.fitsGrid(kXlsGrid));
    Workbook& xls = newBook(FileFormat::Xls);
    ASSERT_NO_THROW(wide.Copy(xls.worksheets(1)));
    Worksheet& copy = xls.worksheets(2);
    EXPECT_EQ(show(copy, 0, 0), "n:5");
    EXPECT_EQ(copy.rowCount(), 5u);  // up to the hidden row; nothing kept from row 70000
    // columns() is ordered by column index, so its last key is the highest column kept.
    EXPECT_LT(copy.columns().rbegin()->first, kXlsGrid.cols);

    wide.merges().push_back({10, 250, 10, 260});
    CellRect reach;
    EXPECT_FALSE(wide.fitsGrid(kXlsGrid, &reach));
    EXPECT_EQ(reach.lastCol, 260u);
    EXPECT_EQ(kindOf([&] { wide.Copy(xls.worksheets(1)); }), ErrorKind::OutsideGrid);
    EXPECT_TRUE(wide.fitsGrid(kXlsxGrid));
}

// After Close(false), the book leaves the Workbooks list and the other book becomes active. The
// Range, Worksheet and Workbook references taken earlier still accept calls, but each listed call
// fails with NotOpen, including a second Close and copying the closed sheet elsewhere. The index
// in the message tells which call did not.
TEST_F(EngineTest, ClosedWorkbooksRefuseEveryMember)
{
    Workbook& keep = newBook();
    Workbook& book = newBook();
    Worksheet& ws = book.worksheets(1);
    ws.setNumber(0, 0, 1);
    const Range a1 = ws.Range("A1");
    EXPECT_EQ(app.Workbooks().count(), 2);
    book.Close(false);
    EXPECT_FALSE(book.isOpen());
    EXPECT_EQ(app.Workbooks().count(), 1);
    EXPECT_EQ(app.activeWorkbook(), &keep);
    const std::vector<std::function<void()>> calls = {
        [&] { a1.Copy(); },
        [&] { a1.End(xlUp); },
        [&] { app.CountA(a1); },
        [&] { ws.Range("B2"); },
        [&] { ws.UsedRange(); },
        [&] { ws.setName("x"); },
        [&] { ws.Activate(); },
        [&] { book.worksheets(1); },
        [&] { book.worksheets().count(); },
        [&] { book.Close(false); },
        [&] { ws.Copy(keep.worksheets(1)); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(kindOf(calls[i]), ErrorKind::NotOpen) << "call " << i;
}

// After Quit, Open fails with NotOpen rather than the NotFound a missing path otherwise gives.
TEST_F(EngineTest, QuitClosesEverythingWithoutSaving)
{
    newBook();
    newBook();
    app.Quit();
    EXPECT_EQ(app.Workbooks().count(), 0);
    EXPECT_EQ(app.activeWorkbook(), nullptr);
    EXPECT_EQ(kindOf([&] { app.Workbooks().Open("/nonexistent.xlsx"); }), ErrorKind::NotOpen);
}

// A failed Open adds no workbook.
TEST_F(EngineTest, OpeningAMissingFileFailsWithATypedError)
{
    EXPECT_EQ(kindOf([&] { app.Workbooks().Open("/nonexistent/folder/book.xlsx"); }), ErrorKind::NotFound);
    EXPECT_EQ(app.Workbooks().count(), 0);
}

} // namespace

namespace {

// Renaming rewrites references to the sheet in formulas on it and on other sheets, leaving cached
// results alone. A Chinese name appears without quotes in the rewritten text.
TEST_F(EngineTest, FormulasFollowARenamedSheet)
{
    Workbook& book = newBook();
    Worksheet& data = book.worksheets(1);
    data.setName("Data");
    data.setFormula(0, 0, "Data!B1+B1", cachedNumber(0));
    Worksheet& other = book.insertSheet(1, "Other");
    other.setFormula(0, 0, "SUM(Data!A1:A3)", cachedNumber(0));
    data.setName("合并表");
    EXPECT_EQ(show(data, 0, 0), "f:合并表!B1+B1=0");
    EXPECT_EQ(show(other, 0, 0), "f:SUM(合并表!A1:A3)=0");
}

} // namespace

namespace {

// Open and saveAs go through the file readers and writers; the engine's part is the workbook
// it hands back: active, on its path, with the application's tables.
TEST_F(EngineTest, SavedWorkbooksOpenAgain)
{
    // The process id keeps test runs started at the same time from sharing a folder. Each pass
    // writes one format, chosen by the extension, closes the book and opens the file again.
    // "book.xlsx" does not end with ".xls", so only the second pass is Xls.
    const auto dir = std::filesystem::temp_directory_path() / ("engine-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"book.xlsx", "book.xls"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        Workbook& made = newBook(std::string(name).ends_with(".xls") ? FileFormat::Xls : FileFormat::Xlsx);
        made.worksheets(1).setName("汇总");
        made.worksheets(1).setNumber(2, 1, 42);
        made.worksheets(1).setFormula(2, 2, "B3*2", cachedNumber(84));
        made.saveAs(path);
        made.Close(false);

        Workbook& opened = app.Workbooks().Open(path, false);
        EXPECT_EQ(app.activeWorkbook(), &opened);
        EXPECT_EQ(opened.path(), path);
        EXPECT_EQ(opened.worksheets().count(), 1);
        Worksheet& ws = opened.worksheets("汇总");
        EXPECT_EQ(show(ws, 2, 1), "n:42");
        EXPECT_EQ(show(ws, 2, 2), "f:B3*2=84");
        // The used range starts at the first filled cell, not at A1: row index 2 with columns 1
        // and 2 gives $B$3:$C$3.
        EXPECT_EQ(ws.UsedRange().Address(), "$B$3:$C$3");
        opened.Close(false);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
