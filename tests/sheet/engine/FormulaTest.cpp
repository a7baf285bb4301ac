/*
 * Tests the formula text tools on their own, with no workbook involved. shiftFormula moves
 * relative references by a row and column offset and stays inside given grid limits. tokenize
 * splits a formula into tokens that join back to the input. formulaScope reports which sheets,
 * workbooks and names a formula reaches. deleteRowsInFormula and renameSheetInFormula rewrite
 * references after a row delete or a sheet rename. Every test walks a table of cases and compares
 * text or flags, so covering a new case means adding one row.
 */
#include "sheet/formula/FormulaLexer.h"
#include "sheet/formula/FormulaScope.h"
#include "sheet/formula/FormulaShift.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sheet;
using namespace sheet::formula;

namespace {

struct ShiftCase {
    const char* name;
    const char* formula;
    long dRow;
    long dCol;
    const char* expected;
    // Defaults to the xlsx limits; cases that pass kXlsGrid check the smaller grid's last row and
    // column instead.
    GridLimits grid = kXlsxGrid;
};

class ShiftFormula : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftFormula, MovesRelativeParts)
{
    const ShiftCase& c = GetParam();
    EXPECT_EQ(shiftFormula(c.formula, c.dRow, c.dCol, c.grid), c.expected);
}

// Each case's name becomes its test name through the lambda at the instantiation, so names must be
// unique and use only letters, digits or underscores.
const ShiftCase kShiftCases[] = {
    // B2 pasted to C5: the four kinds of anchoring.
    {"relative", "A1", 3, 1, "B4"},
    {"absoluteColumn", "$A1", 3, 1, "$A4"},
    {"absoluteRow", "A$1", 3, 1, "B$1"},
    {"absolute", "$A$1", 3, 1, "$A$1"},
    {"lowerCaseInput", "a1+b2", 1, 0, "A2+B3"},
    // Ranges are normalised after the move, the "$" flags travel with their coordinates.
    {"normalisedRange", "SUM($B$1:B3)", 0, -1, "SUM(A$1:$B3)"},
    {"normalisedRows", "SUM(B5:$B$3)", -4, 0, "SUM(B1:$B$3)"},
    {"areaMoves", "SUM(A1:B2)*2", 10, 2, "SUM(C11:D12)*2"},
    {"wholeColumns", "SUM(A:C)", 5, 1, "SUM(B:D)"},
    {"wholeColumnsAbsolute", "SUM($A:C)", 5, 1, "SUM($A:D)"},
    {"wholeRows", "SUM(1:3)", 2, 4, "SUM(3:5)"},
    {"wholeRowsAbsolute", "SUM($1:3)", 2, 4, "SUM($1:5)"},
    // Sheet-qualified references move too; the sheet part stays as written.
    {"sheetQualified", "Sheet1!A1+'My Sheet'!B2:C3", 1, 1, "Sheet1!B2+'My Sheet'!C3:D4"},
    {"quotedSheetWithQuote", "'Sam''s'!A1", 1, 0, "'Sam''s'!A2"},
    {"chineseSheet", "汇总!A1*2", 1, 0, "汇总!A2*2"},
    {"threeD", "SUM(Sheet1:Sheet3!A1)", 1, 0, "SUM(Sheet1:Sheet3!A2)"},
    // Off the grid: #REF!.
    {"aboveRowOne", "A1+1", -1, 0, "#REF!+1"},
    {"leftOfColumnA", "B1+A1", 0, -1, "A1+#REF!"},
    {"rangeHalfOff", "SUM(A1:A5)", -1, 0, "SUM(#REF!)"},
    {"qualifiedOff", "Sheet2!A1", 0, -1, "Sheet2!#REF!"},
    {"pastXlsBottom", "A65536", 1, 0, "#REF!", kXlsGrid},
    {"pastXlsRight", "IV1", 0, 1, "#REF!", kXlsGrid},
    {"absoluteOutsideXls", "$A$70000", 0, 0, "#REF!", kXlsGrid},
    {"pastXlsxBottom", "A1048576", 1, 0, "#REF!"},
    {"rowsPastGrid", "SUM(1:65536)", 1, 0, "SUM(#REF!)", kXlsGrid},
    // Left alone: literals, external references, names, functions, errors.
    {"stringLiteral", "\"A1\"&A1", 1, 0, "\"A1\"&A2"},
    {"doubledQuote", "\"say \"\"B2\"\"\"&B2", 1, 0, "\"say \"\"B2\"\"\"&B3"},
    {"externalRef", "[1]Sheet1!A1+A1", 1, 0, "[1]Sheet1!A1+A2"},
    {"externalQuoted", "'[2]My Sheet'!A1", 1, 0, "'[2]My Sheet'!A1"},
    {"definedName", "Rate*A1", 1, 0, "Rate*A2"},
    {"nameLikeCell", "A1B+A1", 1, 0, "A1B+A2"},
    {"functionLikeCell", "LOG10(A1)", 1, 0, "LOG10(A2)"},
    {"booleans", "IF(TRUE,A1,FALSE)", 1, 0, "IF(TRUE,A2,FALSE)"},
    {"errorLiteral", "IFERROR(A1,#N/A)", 1, 0, "IFERROR(A2,#N/A)"},
    {"existingRefError", "#REF!+A1", 1, 0, "#REF!+A2"},
    {"numbers", "1.5E+3+A1*2", 1, 0, "1.5E+3+A2*2"},
    {"tableReference", "SUM(Table1[Amount])+A1", 1, 0, "SUM(Table1[Amount])+A2"},
    {"spacesKept", "SUM( A1 , B1 )", 1, 0, "SUM( A2 , B2 )"},
    {"arrayConstant", "SUM({1,2;3,4})+A1", 1, 0, "SUM({1,2;3,4})+A2"},
    {"zeroMoveStillNormalises", "SUM(b1:a3)", 0, 0, "SUM(A1:B3)"},
    {"xlfnFunction", "_xlfn.STDEV.S(A1:A3)", 1, 0, "_xlfn.STDEV.S(A2:A4)"},
    {"unterminatedString", "A1&\"abc", 1, 0, "A2&\"abc"},
    {"empty", "", 3, 3, ""},
};

// googletest rejects parameter names that repeat or contain other characters, so the name field is
// used exactly as written.
INSTANTIATE_TEST_SUITE_P(Cases, ShiftFormula, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Joining the token texts must give back the exact input, malformed cases included (an
// unterminated quote, doubled "$" and "::"), so the lexer may not drop or merge away any
// character.
TEST(FormulaLexer, TokensGiveTheTextBack)
{
    const char* formulas[] = {
        "SUM('My Sheet'!A1:B2,[1]Sheet1!$C$3)*-2%",
        "IF(A1<>\"\",A1&\"x\",#DIV/0!)",
        "'unterminated",
        "{1,\"a\";TRUE,#N/A}",
        "Table1[[#This Row],[Col]]+1",
        "=$$A1::",
    };
    for (const char* f : formulas) {
        std::string joined;
        for (const Token& t : tokenize(f))
            joined += t.text;
        EXPECT_EQ(joined, f);
    }
}

TEST(FormulaLexer, KindsOfOperands)
{
    // The sheet-qualified area and the whole-row range "1:3" should each come out as one Reference
    // token, and Rate as a Name rather than a Function.
    const auto tokens = tokenize("SUM(Sheet1!A1:B2,1:3,Rate,TRUE)");
    std::vector<TokenKind> kinds;
    for (const Token& t : tokens)
        kinds.push_back(t.kind);
    const std::vector<TokenKind> expected = {
        TokenKind::Function,  TokenKind::OpenParen, TokenKind::Reference, TokenKind::Separator,
        TokenKind::Reference, TokenKind::Separator, TokenKind::Name,      TokenKind::Separator,
        TokenKind::Boolean,   TokenKind::CloseParen,
    };
    EXPECT_EQ(kinds, expected);
}

// staysOnItsSheet is checked through a method of FormulaScope; the other three expectations are
// fields on it.
struct ScopeCase {
    const char* formula;
    bool staysOnItsSheet;
    bool otherSheet;
    bool otherWorkbook;
    bool definedName;
};

TEST(FormulaScope, TellsWhatAFormulaReaches)
{
    // A reference inside a string literal does not count, and INDIRECT("A1") is expected to set
    // every flag false, including staysOnItsSheet.
    const ScopeCase cases[] = {
        {"SUM(A1:B2)*2", true, false, false, false},
        {"\"Sheet2!A1\"&A1", true, false, false, false},
        {"Sheet2!A1+1", false, true, false, false},
        {"'My Sheet'!A1", false, true, false, false},
        {"[1]Sheet1!A1", false, false, true, false},
        {"'C:\\dir\\[Book.xlsx]Data'!A1", false, false, true, false},
        {"Rate*A1", false, false, false, true},
        {"[1]!Rate", false, false, true, true},
        {"SUM(Table1[Amount])", false, false, false, true},
        {"INDIRECT(\"A1\")", false, false, false, false},
        {"IF(TRUE,1,#N/A)", true, false, false, false},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.formula);
        const FormulaScope s = formulaScope(c.formula);
        EXPECT_EQ(s.staysOnItsSheet(), c.staysOnItsSheet);
        EXPECT_EQ(s.otherSheet, c.otherSheet);
        EXPECT_EQ(s.otherWorkbook, c.otherWorkbook);
        EXPECT_EQ(s.definedName, c.definedName);
    }
}

// The deleted rows are 0-based and sorted; onSheet says the formula lives on Data, and only then
// do unqualified references move. Example: A7 has rows 3 and 5 above it, so it becomes A5, and
// SUM(A3:A5) keeps only row 4, which becomes A3:A3.
TEST(FormulaRowDelete, ReferencesFollowTheirRows)
{
    // Rows 3 and 5 (0-based 2 and 4) of Data are deleted.
    const std::vector<RowIndex> deleted = {2, 4};
    struct Case {
        const char* formula;
        bool onSheet;
        const char* expected;
    };
    // The sheet name is matched regardless of case (data!A7 moves), while an external [1]Data
    // reference and a reference to a different sheet stay put.
    const Case cases[] = {
        {"A1+A2", true, "A1+A2"},
        {"A4", true, "A3"},
        {"A3", true, "#REF!"},
        {"$A$7", true, "$A$5"},
        {"SUM(A1:A10)", true, "SUM(A1:A8)"},
        {"SUM(A3:A5)", true, "SUM(A3:A3)"},
        {"SUM(A5:A5)", true, "SUM(#REF!)"},
        {"SUM(3:6)", true, "SUM(3:4)"},
        {"SUM(A:A)", true, "SUM(A:A)"},
        {"A7", false, "A7"},
        {"Data!A7+Other!A7", false, "Data!A5+Other!A7"},
        {"data!A7", false, "data!A5"},
        {"[1]Data!A7", false, "[1]Data!A7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deleteRowsInFormula(c.formula, deleted, "Data", c.onSheet), c.expected) << c.formula;
}

} // namespace

namespace {

// The new name gets quotes when it has a space or an apostrophe (which is doubled), is all digits,
// or reads as a cell reference such as A1 or R2C3; a plain name or a CJK name stays unquoted.
TEST(FormulaRename, ReferencesFollowARenamedSheet)
{
    struct Case {
        const char* formula;
        const char* newName;
        const char* expected;
    };
    // A sheet-scoped name such as Data!Rate is renamed too, but external references, text in
    // quotes and the 3D range Data:Other are left unchanged.
    const Case cases[] = {
        {"Data!A1+data!B2:C3", "合并表", "合并表!A1+合并表!B2:C3"},
        {"'Data'!A1", "My Data", "'My Data'!A1"},
        {"Data!A1", "Sam's", "'Sam''s'!A1"},
        {"Data!A1", "2019", "'2019'!A1"},
        {"Data!A1", "A1", "'A1'!A1"},
        {"Data!A1", "R2C3", "'R2C3'!A1"},
        {"Data!A1", "Sheet2", "Sheet2!A1"},
        {"Data!Rate*2", "New", "New!Rate*2"},
        {"Other!A1+[1]Data!A1+\"Data!A1\"", "New", "Other!A1+[1]Data!A1+\"Data!A1\""},
        {"SUM(Data:Other!A1)", "New", "SUM(Data:Other!A1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renameSheetInFormula(c.formula, "Data", c.newName), c.expected) << c.formula;
}

} // namespace
