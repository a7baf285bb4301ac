/*
 * Checks the formula evaluator against one fresh workbook per test. recalculate recomputes every
 * formula and returns counts such as computed and circular, while computeMissingResults fills in
 * only formulas that carry no result and counts what stayed unresolved. Formulas are entered with
 * an empty Cell as their cached result, so they start without a value. Values are read back as
 * text: numbers to 15 significant digits, strings prefixed "s:", TRUE or FALSE, the error text,
 * "(none)" when a formula has no value, and an empty string when the cell is missing.
 */
#include "sheet/engine/Application.h"
#include "sheet/engine/CopyBuffer.h"
#include "sheet/formula/eval/WorkbookEvaluator.h"
#include "sheet/model/SharedTables.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace sheet;
namespace eval = sheet::formula::eval;

namespace {

// Members are built in declaration order, so app must come before book, and book before ws,
// because each is taken from the one before.
class Evaluator : public ::testing::Test {
protected:
    Application app;
    Workbook& book = app.newWorkbook(FileFormat::Xlsx);
    Worksheet& ws = book.sheet(0);

    void formula(RowIndex r, ColIndex c, const std::string& text) { ws.setFormula(r, c, text, Cell{}); }

    std::string value(const Worksheet& sheet, RowIndex r, ColIndex c)
    {
        const Cell* cell = sheet.cell(r, c);
        if (!cell)
            return "";
        std::ostringstream os;
        switch (cell->valueType()) {
        case CellType::Number: os.precision(15); os << cell->v.number; return os.str();
        case CellType::String: return "s:" + sheet.stringOf(*cell);
        case CellType::Boolean: return cell->v.boolean ? "TRUE" : "FALSE";
        case CellType::Error: return errorText(cell->error);
        default: return "(none)";
        }
    }
    std::string value(RowIndex r, ColIndex c) { return value(ws, r, c); }
};

// Each case is checked on its own sheet row with the same data above it.
TEST_F(Evaluator, TableOfFormulas)
{
    // A1:A4 numbers, B1:B4 text, C1 boolean, D1 error, A6 blank row for whole-column sums.
    ws.setNumber(0, 0, 1);
    ws.setNumber(1, 0, 2.5);
    ws.setNumber(2, 0, -4);
    ws.setNumber(3, 0, 10);
    ws.setString(0, 1, "apple");
    ws.setString(1, 1, "Banana");
    ws.setString(2, 1, "cherry");
    // B4 holds the text "3". SUM, MAX and COUNT over ranges skip it, yet B4*2 converts it and
    // gives 6.
    ws.setString(3, 1, "3");
    // C1's TRUE is counted by COUNTA but not summed when referenced, while a literal TRUE+1 gives
    // 2.
    ws.setBoolean(0, 2, true);
    // D1's #N/A spreads. SUM(A1:D1) yields it, and in D1+1/0 the left error wins, while 1/0+D1
    // gives #DIV/0!.
    ws.setError(0, 3, ErrorCode::NA);
    // Traced cases: SUMIFS keeps rows with A>0 and B not apple, 2.5 + 10 = 12.5. COUNTIFS needs
    // A>=1 and a five-letter B, so only apple counts. COUNTA counts 4 numbers, 4 texts, TRUE and
    // #N/A, for 10. Month 14 rolls into February 2025. Unary minus binds before ^, so -2^2 is 4,
    // and ^ groups from the left, so 2^3^2 is 64.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SUM(A1:A4)", "9.5"},
        {"SUM(A:A)", "9.5"},
        {"SUM(A1:A4,C1,\"2\")", "11.5"}   /* a referenced TRUE is not summed */,
        {"SUM(A1:D1)", "#N/A"},
        {"SUMIF(A1:A4,\">1\")", "12.5"},
        {"SUMIF(B1:B4,\"b*\",A1:A4)", "2.5"},
        {"SUMIFS(A1:A4,A1:A4,\">0\",B1:B4,\"<>apple\")", "12.5"},
        {"COUNTIF(B1:B4,\"*an*\")", "1"},
        {"COUNTIF(A1:A4,\"<>2.5\")", "3"},
        {"COUNTIFS(A1:A4,\">=1\",B1:B4,\"?????\")", "1"},
        {"COUNT(A1:D4)", "4"},
        {"COUNTA(A1:D4)", "10"},
        {"AVERAGE(A1:A4)", "2.375"},
        {"AVERAGE(B1:B2)", "#DIV/0!"},
        {"IF(A1>0,\"pos\",\"neg\")", "s:pos"},
        {"IF(A3>0,\"pos\")", "FALSE"},
        {"IFERROR(1/0,\"none\")", "s:none"},
        {"IFERROR(D1,7)", "7"},
        {"AND(A1>0,C1)", "TRUE"},
        {"OR(A1<0,A3>0)", "FALSE"},
        {"NOT(0)", "TRUE"},
        {"ROUND(2.675,2)", "2.68"},
        {"ROUND(-2.5,0)", "-3"},
        {"ROUNDUP(1.21,1)", "1.3"},
        {"ROUNDDOWN(-1.29,1)", "-1.2"},
        {"ROUND(1234.5,-2)", "1200"},
        {"INT(-1.5)", "-2"},
        {"VLOOKUP(2.5,A1:B4,2,FALSE)", "s:Banana"},
        {"VLOOKUP(5,A1:B2,2)", "s:Banana"},
        {"VLOOKUP(99,A1:B3,2,FALSE)", "#N/A"},
        {"VLOOKUP(1,A1:B4,3,FALSE)", "#REF!"},
        {"HLOOKUP(\"apple\",B1:C2,2,FALSE)", "s:Banana"},
        {"INDEX(A1:B4,2,2)", "s:Banana"},
        {"MATCH(\"CHERRY\",B1:B4,0)", "3"},
        {"MATCH(3,A1:A2,1)", "2"},
        {"TEXT(1234.5,\"#,##0.00\")", "s:1,234.50"},
        {"TEXT(0.256,\"0.0%\")", "s:25.6%"},
        {"TEXT(DATE(2024,3,5),\"yyyy-mm-dd\")", "s:2024-03-05"},
        {"LEFT(B2,3)&RIGHT(B1,2)", "s:Banle"},
        {"MID(\"合并工作簿\",2,2)", "s:并工"},
        {"LEN(\"合并\")", "2"},
        {"CONCATENATE(B1,\"-\",A2,\"-\",C1)", "s:apple-2.5-TRUE"},
        {"1/3&\"\"", "s:0.333333333333333"},
        {"DATE(2024,14,1)", "45689"},
        {"DATE(1900,3,1)", "61"},
        {"YEAR(45689)&\"/\"&MONTH(45689)&\"/\"&DAY(45689)", "s:2025/2/1"},
        {"DAY(60)", "29"},
        {"ROW()+COLUMN()", ""},   // filled in below
        {"ROW(C7:D9)", "7"},
        {"ABS(-3)+MAX(A1:A4)+MIN(A1:A4)", "9"},
        {"MAX(B1:B4)", "0"},
        {"-2^2", "4"},
        {"2^3^2", "64"},
        {"2*3%", "0.06"},
        {"\"3\"+1", "4"},
        {"\"a\"+1", "#VALUE!"},
        {"B4*2", "6"},
        {"TRUE+1", "2"},
        {"\"abc\"=\"ABC\"", "TRUE"},
        {"\"a\"<1", "FALSE"},
        {"TRUE>\"z\"", "TRUE"},
        {"E1=0", "TRUE"},
        {"E1=\"\"", "TRUE"},
        {"1/0+D1", "#DIV/0!"},
        {"D1+1/0", "#N/A"},
        {"SQRT(-1)", "#NUM!"},
        {"MOD(-3,2)", "1"},
        {"A1:A4", "#VALUE!"},
        {"#REF!+1", "#REF!"},
    };
    // Formulas start at row index 10 in column F, so none of them lies inside the A1:D4 data they
    // read.
    const RowIndex base = 10;
    for (std::size_t i = 0; i < cases.size(); ++i)
        formula(base + RowIndex(i), 5, cases[i].first);
    eval::recalculate(book);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string expected = cases[i].second;
        if (expected.empty())
            expected = std::to_string(base + i + 1 + 6);
        EXPECT_EQ(value(base + RowIndex(i), 5), expected) << "=" << cases[i].first;
    }
}

// Formulas point right, below and to another sheet, yet one recalculate orders them by dependency.
// C2 = 2 and C5 = C2*10 = 20, so SUM(C:C) = 1 + 2 + 20 = 23. Then B1 = 23 + 5 = 28 and A1 = 56,
// with five formulas computed.
TEST_F(Evaluator, ChainsAcrossSheetsAndOutOfOrder)
{
    Worksheet& data = book.appendSheet("My Data");
    data.setNumber(0, 0, 5);
    formula(0, 0, "B1*2");                      // reads a formula further right and below
    formula(0, 1, "A3+'My Data'!A1");
    formula(2, 0, "SUM(C:C)");
    ws.setNumber(0, 2, 1);
    formula(1, 2, "C1+1");
    formula(4, 2, "C2*10");                     // column sum reads formulas below the one asking
    const auto counts = eval::recalculate(book);
    EXPECT_EQ(value(2, 0), "23");
    EXPECT_EQ(value(0, 1), "28");
    EXPECT_EQ(value(0, 0), "56");
    EXPECT_EQ(counts.computed, 5u);
    EXPECT_EQ(counts.circular, 0u);
}

// A1 and B1 refer to each other, and A2 sums a range holding itself. These three and A3, which
// reads the cycle, all end as #VALUE! and the cycle cells are flagged for recalculation. D1 = A4*2
// = 8 is computed normally and not flagged.
TEST_F(Evaluator, CircularReferencesEndInAnError)
{
    formula(0, 0, "B1+1");
    formula(0, 1, "A1+1");
    formula(1, 0, "SUM(A1:A5)");   // includes itself
    formula(2, 0, "A1*2");         // depends on the cycle
    ws.setNumber(3, 0, 4);
    formula(0, 3, "A4*2");         // untouched by it
    const auto counts = eval::recalculate(book);
    EXPECT_EQ(value(0, 0), "#VALUE!");
    EXPECT_EQ(value(0, 1), "#VALUE!");
    EXPECT_EQ(value(1, 0), "#VALUE!");
    EXPECT_EQ(value(2, 0), "#VALUE!");
    EXPECT_EQ(value(0, 3), "8");
    EXPECT_GE(counts.circular, 2u);
    EXPECT_TRUE(ws.cell(0, 0)->flags & Cell::kRecalculate);
    EXPECT_FALSE(ws.cell(0, 3)->flags & Cell::kRecalculate);
}

// A chain far deeper than any call stack could take, built bottom-up so each cell waits on the next.
TEST_F(Evaluator, DeepChainNeedsNoCallDepth)
{
    // recalculate must finish without one nested call per link. A1 = A2+1 continues down to
    // A300000 = 0, so A1 = 299999. B1 wraps A1 in nested parentheses and adds +-+-1, where the two
    // minus signs cancel, giving 300000.
    const RowIndex n = 300000;
    for (RowIndex r = 0; r + 1 < n; ++r)
        formula(r, 0, "A" + std::to_string(r + 2) + "+1");
    ws.setNumber(n - 1, 0, 0);
    formula(0, 1, "(((((((((((((((((((((((((((((((A1)))))))))))))))))))))))))))))))+-+-1");
    eval::recalculate(book);
    EXPECT_EQ(value(0, 0), std::to_string(n - 1));
    EXPECT_EQ(value(0, 1), std::to_string(n));
}

// A1 keeps its cached 42 despite the unknown function, and A3 = 42 + 1 = 43 builds on it. The
// external reference in A2, A4 reading A2, and the undefined name in A5 stay without a value;
// these are the three unresolved. TODAY() gets a serial but stays flagged, as A2 does.
TEST_F(Evaluator, UncomputableFormulasKeepTheirResultOrStayForRecalculation)
{
    Cell cached;
    cached.type = CellType::Number;
    cached.v.number = 42;
    ws.setFormula(0, 0, "NOSUCHFUNCTION(1)", cached);
    ws.setFormula(1, 0, "[1]Sheet1!A1", Cell{});
    ws.setFormula(2, 0, "A1+1", Cell{});            // reads a kept result
    ws.setFormula(3, 0, "A2+1", Cell{});            // reads no result: cannot be computed either
    ws.setFormula(4, 0, "MyName*2", Cell{});
    ws.setFormula(5, 0, "TODAY()", Cell{});
    const auto counts = eval::computeMissingResults(book);
    EXPECT_EQ(value(0, 0), "42");
    EXPECT_EQ(value(1, 0), "(none)");
    EXPECT_EQ(value(2, 0), "43");
    EXPECT_EQ(value(3, 0), "(none)");
    EXPECT_EQ(value(4, 0), "(none)");
    EXPECT_GT(std::stod(value(5, 0)), 45000.0);
    EXPECT_TRUE(ws.cell(5, 0)->flags & Cell::kRecalculate);
    EXPECT_TRUE(ws.cell(1, 0)->flags & Cell::kRecalculate);
    EXPECT_FALSE(ws.cell(2, 0)->flags & Cell::kRecalculate);
    EXPECT_EQ(counts.unresolved, 3u);
    EXPECT_EQ(counts.kept, 0u);   // A1 already had its result and was not asked for
}

// Names resolve as a spreadsheet application does, and what could loop or depend on the using
// cell is not guessed at.
TEST_F(Evaluator, DefinedNames)
{
    // A1 = 2 and A2 = 20, so Cells sums to 22. Names ignore letter case, so RATE*4 = 2 and Twice =
    // 0.5*2 + 22 = 23. Loop and Again refer to each other and give #NAME?. On Other, its own rate
    // of 9 hides the workbook's, so Rate + SUM(Cells) gives 9 + 22 = 31.
    Worksheet& other = book.appendSheet("Other");
    ws.setNumber(0, 0, 2);
    formula(1, 0, "A1*10");   // read through a name before it is computed
    book.definedNames = {
        {"Cells", "Sheet1!$A$1:$A$2", nullptr},
        {"Rate", "0.5", nullptr},
        {"rate", "9", &other},                    // Other's own, hides the workbook's there
        {"Twice", "Rate*2+SUM(Cells)", nullptr},
        {"Loop", "Again+1", nullptr},
        {"Again", "Loop", nullptr},
        {"Moving", "Sheet1!A1", nullptr},          // relative: means another cell wherever it is used
        {"NoSheet", "$A$1", nullptr},
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SUM(Cells)", "22"}, {"RATE*4", "2"}, {"Twice", "23"}, {"Loop", "#NAME?"},
        {"Moving", "(none)"}, {"NoSheet", "(none)"}, {"Unknown+1", "(none)"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        formula(RowIndex(2 + i), 1, cases[i].first);
    other.setFormula(0, 0, "Rate+SUM(Cells)", Cell{});
    eval::computeMissingResults(book);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(value(RowIndex(2 + i), 1), cases[i].second) << cases[i].first;
    EXPECT_EQ(value(other, 0, 0), "31");
    // Once Other is removed, every remaining name has workbook scope.
    book.removeSheet(1);
    for (const DefinedName& n : book.definedNames)
        EXPECT_EQ(n.scope, nullptr) << n.name;
}

// computeMissingResults keeps the cached 100 in A2 and builds A3 = 101 on it. recalculate ignores
// cached results, giving A2 = 1 + 1 = 2 and A3 = 3.
TEST_F(Evaluator, MissingResultsOnlyComputeWhatLacksOne)
{
    Cell stale;
    stale.type = CellType::Number;
    stale.v.number = 100;
    ws.setNumber(0, 0, 1);
    ws.setFormula(1, 0, "A1+1", stale);      // a result the file carries is trusted on opening
    ws.setFormula(2, 0, "A2+1", Cell{});
    eval::computeMissingResults(book);
    EXPECT_EQ(value(1, 0), "100");
    EXPECT_EQ(value(2, 0), "101");
    eval::recalculate(book);
    EXPECT_EQ(value(1, 0), "2");
    EXPECT_EQ(value(2, 0), "3");
}

// Pasted blocks shift their formulas; the values then follow the formulas where they now stand.
TEST_F(Evaluator, ShiftedRunningTotalsFollowTheirNewPlace)
{
    // The source holds 1, 2, 3 in A, running totals SUM($A$1:An) in B and ROW() in C. Pasted one
    // row down under A1 = 100, the absolute start stays at A1 while the relative end moves. So B2
    // becomes SUM($A$1:A2) = 101, B4 = 100 + 1 + 2 + 3 = 106, and C4 gives 4.
    Workbook& src = app.newWorkbook(FileFormat::Xlsx);
    Worksheet& s = src.sheet(0);
    for (RowIndex r = 0; r < 3; ++r) {
        s.setNumber(r, 0, double(r + 1));
        s.setFormula(r, 1, "SUM($A$1:A" + std::to_string(r + 1) + ")", Cell{});
        s.setFormula(r, 2, "ROW()", Cell{});
    }
    eval::computeMissingResults(src);
    EXPECT_EQ(value(s, 2, 1), "6");
    ws.setNumber(0, 0, 100);
    app.copyBuffer().take(s, CellRect{0, 0, 2, 2});
    ws.pasteAll(app.copyBuffer(), 1, 0);
    EXPECT_EQ(value(ws, 3, 1), "6");   // the source's result, until recalculated
    eval::recalculate(book);
    EXPECT_EQ(value(ws, 1, 1), "101");
    EXPECT_EQ(value(ws, 3, 1), "106");
    EXPECT_EQ(value(ws, 3, 2), "4");
}

} // namespace

namespace {

// Pastes read cached results; a formula no one could compute must not turn into a blank.
TEST_F(Evaluator, PastesKeepFormulasThatHaveNoResult)
{
    // The undefined name leaves A1, and A2 = A1+1, without a result, while B1 = 2 and B2 = 2*3 =
    // 6. Pasting values turns B1 and B2 into numbers. The two formulas without a result stay
    // formulas, shifted with the paste, so A1+1 becomes A6+1.
    Workbook& src = app.newWorkbook(FileFormat::Xlsx);
    Worksheet& s = src.sheet(0);
    s.setFormula(0, 0, "MyName*2", Cell{});
    s.setFormula(1, 0, "A1+1", Cell{});
    s.setFormula(0, 1, "1+1", Cell{});
    s.setFormula(1, 1, "Sheet1!B1*3", Cell{});
    eval::computeMissingResults(src);
    app.copyBuffer().take(s, CellRect{0, 0, 1, 1});

    ws.pasteValues(app.copyBuffer(), 5, 0, false, false);
    const Cell* kept = ws.cell(5, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->type, CellType::Formula);
    EXPECT_EQ(ws.formulaOf(*kept), "MyName*2");
    EXPECT_TRUE(kept->flags & Cell::kRecalculate);
    EXPECT_EQ(ws.formulaOf(*ws.cell(6, 0)), "A6+1");
    EXPECT_EQ(value(5, 1), "2");
    EXPECT_EQ(ws.cell(5, 1)->type, CellType::Number);
    EXPECT_EQ(value(6, 1), "6");
    EXPECT_EQ(ws.cell(6, 1)->type, CellType::Number);

    Worksheet& other = book.appendSheet("Other");
    other.pasteAll(app.copyBuffer(), 0, 0);
    EXPECT_EQ(other.cell(0, 0)->type, CellType::Formula);   // a name: kept, having no value
    EXPECT_EQ(other.cell(1, 1)->type, CellType::Number);    // another sheet: its value
    EXPECT_EQ(value(other, 1, 1), "6");
}

} // namespace
