#include "sheet/io/xls/FormulaCompiler.h"
#include "sheet/io/xls/FormulaDecompiler.h"
#include "sheet/io/xls/FormulaError.h"
#include "sheet/io/xls/FormulaLinks.h"

#include <gtest/gtest.h>

using namespace sheet;
using namespace sheet::io::xls;

namespace {

FormulaLinks sampleLinks()
{
    FormulaLinks links;
    // Sheet indexes follow this order, so Jan is 3 and Mar is 5; the names include a CJK one, one
    // with a space and one with an apostrophe.
    links.sheetNames = {"Sheet1", "数据", "My Sheet", "Jan", "Feb", "Mar", "It's"};
    return links;
}

std::string roundTrip(const std::string& text, FormulaLinks& links)
{
    const CompiledFormula c = compileFormula(text, links);
    return decompileFormula(c.tokens, c.extra, 0, 0, links);
}

TEST(FormulaTokens, TextSurvivesCompileAndDecompile)
{
    struct Case {
        const char* text;
        const char* expected;  // nullptr: same as text
    };
    // Most cases come back unchanged. The rest show normalization: names and references
    // upper-cased, a reversed range reordered, the _xlfn. prefix dropped and spaces removed.
    const Case cases[] = {
        {"A1+B2*3", nullptr},
        {"(A1+B2)*3", nullptr},
        {"A1-B1-C1", nullptr},
        {"A1-(B1-C1)", nullptr},
        {"-A1^2", nullptr},
        {"-(A1^2)", nullptr},
        {"2^-1", nullptr},
        {"A1%", nullptr},
        {"50%*A1", nullptr},
        {"--A1", nullptr},
        {"+A1", nullptr},
        {"A1&\"say \"\"hi\"\"\"", nullptr},
        {"\"\"", nullptr},
        {"A1<>B1", nullptr},
        {"A1<=B1", nullptr},
        {"A1>=B1", nullptr},
        {"A1=B1", nullptr},
        {"1+2<3&4", nullptr},
        {"1.5E+20*A1", nullptr},
        {"0.1+0.2", nullptr},
        {"70000+1", nullptr},
        {"$A$1+A$1+$A1", nullptr},
        {"SUM(A1:B10)", nullptr},
        {"SUM(A1:B10,C3,5)", nullptr},
        {"sum(a1:b2)", "SUM(A1:B2)"},
        {"SUM(B10:A1)", "SUM(A1:B10)"},
        {"SUM(A:A)", nullptr},
        {"SUM($B:$C)", nullptr},
        {"SUM(3:5)", nullptr},
        {"IF(A1>0,\"pos\",IF(A1<0,\"neg\",\"zero\"))", nullptr},
        {"IF(A1,1)", nullptr},
        {"VLOOKUP(A1,Sheet1!$A$1:$C$100,3,FALSE)", nullptr},
        {"'My Sheet'!A1+数据!B2", nullptr},
        {"'It''s'!A1", nullptr},
        {"SUM(Jan:Mar!A1)", nullptr},
        {"_xlfn.IFERROR(A1/B1,0)", "IFERROR(A1/B1,0)"},
        {"IFERROR(A1/B1,0)", nullptr},
        {"SUMIFS(C1:C9,A1:A9,\">3\",B1:B9,\"<5\")", nullptr},
        {"EDATE(A1,3)", nullptr},
        {"ROUND(PI(),2)", nullptr},
        {"NOW()", nullptr},
        {"SUM({1,2;3,4})", nullptr},
        {"COUNT({\"a\",TRUE,#N/A,-1.5})", nullptr},
        {"#DIV/0!", nullptr},
        {"ISERROR(#REF!)", nullptr},
        {"AND(TRUE,FALSE)", nullptr},
        {"SUM((A1,B1))", nullptr},
        {"SUM(A1:B2 B1:C3)", nullptr},
        {"COUNTIF(A:A,\"中文\")", nullptr},
        {"CHOOSE(2,A1,B1)", nullptr},
        {"INDEX(A1:C3,2,2)", nullptr},
        {"SUM(OFFSET(A1,1,1,2,2))", nullptr},
        {"MAX(1,,3)", nullptr},
        {" A1 + 1 ", "A1+1"},
        {"IV65536", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh links per case, so entries made by one formula cannot help another resolve.
        FormulaLinks links = sampleLinks();
        try {
            EXPECT_EQ(roundTrip(c.text, links), c.expected ? c.expected : c.text);
        } catch (const FormulaUnsupported& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(FormulaTokens, WhatTheFileCannotHoldIsRefused)
{
    // A quoted string literal of 256 characters.
    const std::string longLiteral = "\"" + std::string(256, 'x') + "\"";
    // Each text must be refused: an unknown function, an undefined name, another book, column XFD
    // and row 65537 beyond the grid, an unknown sheet, broken syntax, IF with one argument, an
    // open string and the long literal.
    for (const std::string text : {"FOO(1)", "MyName+1", "[1]Sheet1!A1", "XFD1", "A65537", "Nope!A1", "SUM(A1",
                                   "1+", "IF(1)", "\"open", longLiteral.c_str()}) {
        SCOPED_TRACE(text);
        FormulaLinks links = sampleLinks();
        EXPECT_THROW(compileFormula(text, links), FormulaUnsupported);
        EXPECT_TRUE(links.xti.empty() && links.names.empty()) << "a refused formula leaves no links behind";
    }
}

TEST(FormulaTokens, OperandClassesFollowTheParameters)
{
    FormulaLinks links = sampleLinks();
    // SUM takes references; operators take values.
    EXPECT_EQ(compileFormula("SUM(A1:B2)", links).tokens[0], 0x25);
    EXPECT_EQ(compileFormula("A1+1", links).tokens[0], 0x44);
    // VLOOKUP(value, reference, value, value).
    const auto v = compileFormula("VLOOKUP(A1,B1:C9,2,FALSE)", links).tokens;
    EXPECT_EQ(v[0], 0x44);
    // A1's reference token takes five bytes, so v[5] starts the token for B1:C9.
    EXPECT_EQ(v[5], 0x25);
    // Array formulas ask for arrays where values would do.
    EXPECT_EQ(compileFormula("A1:A3*B1:B3", links, true).tokens[0], 0x65);
    // Unary minus comes before the power: -A1^2 is (-A1)^2.
    const auto m = compileFormula("-A1^2", links).tokens;
    // Ten bytes in postfix order: A1's five-byte reference, the unary minus at 5, the three-byte
    // number 2 from 6 and the power at 9. The minus therefore applies to A1 before the power.
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m[0], 0x44);
    EXPECT_EQ(m[5], 0x13);
    EXPECT_EQ(m[6], 0x1E);
    EXPECT_EQ(m[9], 0x07);
    // A volatile function marks the formula.
    const auto now = compileFormula("NOW()", links).tokens;
    // The volatile mark comes first, ahead of the call to NOW.
    EXPECT_EQ(now[0], 0x19);
    EXPECT_EQ(now[1], 0x01);
}

TEST(FormulaTokens, LinksCollectSheetsAndFunctionNames)
{
    FormulaLinks links = sampleLinks();
    // Jan is referenced twice but must be recorded once. EDATE goes through an add-in book and
    // IFERROR through a defined name.
    compileFormula("Jan!A1+Jan!B1+SUM(Jan:Mar!C1)+EDATE(1,1)+IFERROR(1,2)+IFERROR(3,4)", links);
    ASSERT_EQ(links.books.size(), 2u);
    EXPECT_EQ(links.books[0].kind, FormulaLinks::BookKind::Self);
    EXPECT_EQ(links.books[1].kind, FormulaLinks::BookKind::AddIn);
    EXPECT_EQ(links.books[1].externNames, std::vector<std::string>{"EDATE"});
    ASSERT_EQ(links.xti.size(), 3u) << "Jan, Jan:Mar and the add-in book";
    // Index 3 is Jan and index 5 is Mar, in the order of sampleLinks.
    EXPECT_EQ(links.xti[0].firstSheet, 3);
    EXPECT_EQ(links.xti[1].lastSheet, 5);
    ASSERT_EQ(links.names.size(), 1u);
    EXPECT_EQ(links.names[0].text, "_xlfn.IFERROR");
}

TEST(FormulaTokens, SharedFormulaOffsetsResolveAgainstTheCell)
{
    FormulaLinks links = sampleLinks();
    // RefN: one row up, two columns right, both relative; AreaN: absolute rows, relative columns.
    const std::vector<std::uint8_t> refN = {0x4C, 0xFF, 0xFF, 0x02, 0xC0};
    // Trace: row 10 minus one row is row 9, shown as 10; column 5 is F, and two columns to the
    // right is H.
    EXPECT_EQ(decompileFormula(refN, {}, 10, 5, links), "H10");
    const std::vector<std::uint8_t> areaN = {0x2D, 0x00, 0x00, 0x04, 0x00, 0xFF, 0x40, 0x00, 0x40};
    // At row 3, column 2, the relative columns land on B and C while the absolute rows stay 1 and
    // 5.
    EXPECT_EQ(decompileFormula(areaN, {}, 3, 2, links), "B$1:C$5");
    // Deleted references.
    const std::vector<std::uint8_t> refErr = {0x2A, 0, 0, 0, 0};
    EXPECT_EQ(decompileFormula(refErr, {}, 0, 0, links), "#REF!");
}

TEST(FormulaTokens, MalformedTokensAreRefusedNotTrusted)
{
    FormulaLinks links = sampleLinks();
    // Every stream here must throw rather than read past the buffer or yield text.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {0x03},                    // an operator without operands
        {0x24, 0x01},              // a reference cut short
        {0x1E, 0x01, 0x00, 0x1E, 0x01, 0x00},  // two results
        {0x17, 0xFF, 0x00, 'a'},   // a string claiming 255 characters
        {0x02, 0, 0, 0, 0},        // a data table
        {0x3A, 0x09, 0x00, 0, 0, 0, 0},  // an EXTERNSHEET entry that does not exist
        {0x22, 0x02, 0x04, 0x00},  // SUM of two missing arguments
    };
    for (const auto& tokens : bad)
        EXPECT_THROW(decompileFormula(tokens, {}, 0, 0, links), FormulaUnsupported);
}

} // namespace

namespace {

// Concatenates n copies of s; n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Text longer or nested deeper than an .xls formula can be is refused before anything walks it;
// a thread with a small stack would not survive a recursion as deep as the input.
TEST(FormulaTokens, DeepAndLongFormulasAreRefusedNotRecursedInto)
{
    struct Case {
        std::string text;
        bool compiles;
    };
    // 8,150 parenthesis pairs make 16,301 characters, past 8,192. 400 additions give 401
    // three-byte numbers and 400 operator bytes, 1,603 in all; 500 give 2,003, above the 1,800
    // that compiled cases must stay within.
    const Case cases[] = {
        {repeat("(", 8150) + "1" + repeat(")", 8150), false},
        {repeat("(", 20000) + "1" + repeat(")", 20000), false},
        {"1" + repeat("+1", 20000), false},            // 40,001 characters
        {"1" + repeat("+1", 4000), false},             // within 8,192 characters, too deep for the tokens
        {repeat("-", 8000) + "1", false},
        {repeat("ABS(", 300) + "1" + repeat(")", 300), false},
        {"SUM(" + repeat("A1,", 29) + "A1)", true},
        {repeat("(", 200) + "1" + repeat(")", 200), true},
        {repeat("ABS(", 60) + "1" + repeat(")", 60), true},
        {"1" + repeat("+1", 400), true},              // 1,603 token bytes
        {"1" + repeat("+1", 500), false},             // 2,003 token bytes
        {repeat("-", 1500) + "1", true},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters and the length are traced, which keeps failure output
        // short.
        SCOPED_TRACE(c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + " characters)");
        FormulaLinks links = sampleLinks();
        if (c.compiles) {
            const CompiledFormula f = compileFormula(c.text, links);
            EXPECT_LE(f.tokens.size(), 1800u);
            EXPECT_NO_THROW(decompileFormula(f.tokens, f.extra, 0, 0, links));
        } else {
            // Refusal must come as FormulaUnsupported from the compiler, not as another exception.
            EXPECT_THROW(compileFormula(c.text, links), FormulaUnsupported);
        }
    }
}

// Long token runs decompile in linear time, and more tokens than a record may hold are refused.
TEST(FormulaTokens, DecompilingIsBoundedByTheTokenLimit)
{
    FormulaLinks links = sampleLinks();
    std::vector<std::uint8_t> parens = {0x1E, 0x01, 0x00};
    // The three-byte number 1 plus 1,797 parenthesis tokens make 1,800 bytes. Each token adds one
    // pair around the text, so the result has 1 + 2 * 1,797 = 3,595 characters.
    parens.insert(parens.end(), 1797, 0x15);  // 1,800 bytes: "(((...1...)))"
    const std::string text = decompileFormula(parens, {}, 0, 0, links);
    EXPECT_EQ(text.size(), 1 + 2 * 1797u);
    EXPECT_EQ(text.substr(0, 3), "(((");
    // One more token makes 1,801 bytes, which is refused.
    parens.push_back(0x15);
    EXPECT_THROW(decompileFormula(parens, {}, 0, 0, links), FormulaUnsupported);

    // A template read once gives each cell of a shared formula its own references.
    const std::vector<std::uint8_t> refN = {0x4C, 0xFF, 0xFF, 0x02, 0xC0, 0x1E, 0x01, 0x00, 0x03};
    // The template is decoded once and then rendered for each cell.
    const FormulaTemplate t = decompileTemplate(refN, {}, links);
    EXPECT_TRUE(t.dependsOnCell());
    // Row 10 up one and column 5 right two gives H10; one row and one column further on, the same
    // offsets give I11.
    EXPECT_EQ(t.render(10, 5), "H10+1");
    EXPECT_EQ(t.render(11, 6), "I11+1");
}

} // namespace
