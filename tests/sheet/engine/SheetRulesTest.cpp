// Conditional formats and validations travel with their cells: full pastes carry them clipped
// to the block and moved with it (formulas counted from the new anchor), values pastes carry
// none, row deletes shrink them, and repeated pastes of one rule stay one rule.
#include "EngineFixture.h"

#include "sheet/model/SheetRules.h"

#include <vector>

using namespace sheet;

namespace {

ConditionalRule expressionRule(std::string formula, int priority = 1)
{
    ConditionalRule r;
    r.type = "expression";
    r.priority = priority;
    r.formulas = {std::move(formula)};
    r.hasFormat = true;
    r.format.rest = "<fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill>";
    return r;
}

DataValidation listValidation(std::vector<CellRect> ranges, std::string formula)
{
    DataValidation v;
    v.ranges = std::move(ranges);
    v.type = "list";
    v.formula1 = std::move(formula);
    return v;
}

struct Shown {
    std::vector<CellRect> ranges;
    std::vector<std::string> formulas;
    friend bool operator==(const Shown&, const Shown&) = default;
};

std::vector<Shown> shown(const std::vector<ConditionalFormat>& all)
{
    std::vector<Shown> out;
    for (const ConditionalFormat& f : all) {
        Shown s{f.ranges, {}};
        for (const ConditionalRule& r : f.rules)
            s.formulas.insert(s.formulas.end(), r.formulas.begin(), r.formulas.end());
        out.push_back(s);
    }
    return out;
}

std::vector<Shown> shown(const std::vector<DataValidation>& all)
{
    std::vector<Shown> out;
    for (const DataValidation& v : all)
        out.push_back({v.ranges, {v.formula1}});
    return out;
}

class SheetRulesTest : public EngineTest {
protected:
    // Data!A1:C10 with a rule "A1>$B$1", a rule reaching another sheet on A1:A10, and a list
    // on B2:B4 and D1.
    Workbook& makeSource()
    {
        Workbook& book = newBook();
        Worksheet& data = book.worksheets(1);
        data.setName("Data");
        book.worksheets().Add().setName("Other");
        Worksheet& ws = book.worksheets("Data");
        for (RowIndex r = 0; r < 10; ++r)
            ws.setNumber(r, 0, r);
        ws.conditionalFormats().push_back({{{0, 0, 9, 2}}, {expressionRule("A1>$B$1")}});
        ws.conditionalFormats().push_back({{{0, 0, 9, 0}}, {expressionRule("Other!A1>0", 2)}});
        ws.dataValidations().push_back(listValidation({{1, 1, 3, 1}, {0, 3, 0, 3}}, "$Z$1:$Z$3"));
        return book;
    }
};

// Copy A3:B5, paste at E20 of another workbook whose own rules cover part of the destination.
TEST_F(SheetRulesTest, FullPasteCarriesRulesClippedMovedAndReplacesThoseUnderneath)
{
    Workbook& source = makeSource();
    Worksheet& data = source.worksheets("Data");
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    target.conditionalFormats().push_back({{{18, 3, 24, 6}}, {expressionRule("D19<>\"\"")}});   // D19:G25 around it
    target.conditionalFormats().push_back({{{19, 4, 29, 4}}, {expressionRule("E20=1")}});      // E20:E30 loses its top
    target.conditionalFormats().push_back({{{19, 4, 21, 5}}, {expressionRule("TRUE")}});       // under the block: goes
    target.dataValidations().push_back(listValidation({{19, 5, 19, 5}}, "\"a,b\""));           // F20: goes

    data.Range("A3:B5").Copy();
    target.Range("E20").Select();
    target.Paste();

    EXPECT_EQ(shown(target.conditionalFormats()),
              (std::vector<Shown>{
                  {{{18, 3, 18, 6}, {22, 3, 24, 6}, {19, 3, 21, 3}, {19, 6, 21, 6}}, {"D19<>\"\""}},
                  {{{22, 4, 29, 4}}, {"E23=1"}},
                  {{{19, 4, 21, 5}}, {"E20>$B$1"}},   // the other-sheet rule stays behind
              }));
    EXPECT_EQ(shown(target.dataValidations()), (std::vector<Shown>{{{{19, 5, 20, 5}}, {"$Z$1:$Z$3"}}}));
    EXPECT_EQ(target.conditionalFormats()[2].rules[0].format, expressionRule("").format);

    // Within its own workbook the rule on another sheet is kept, moved.
    Worksheet& other = source.worksheets("Other");
    data.Range("A3:B5").Copy();
    other.Range("C2").Select();
    other.Paste();
    EXPECT_EQ(shown(other.conditionalFormats()),
              (std::vector<Shown>{{{{1, 2, 3, 3}}, {"C2>$B$1"}}, {{{1, 2, 3, 2}}, {"Other!C2>0"}}}));

    // A values paste carries none and leaves the destination's own.
    Worksheet& values = result.worksheets().Add();
    values.conditionalFormats().push_back({{{0, 0, 0, 0}}, {expressionRule("A1")}});
    data.Range("A3:B5").Copy();
    values.Range("A1").PasteSpecial(xlPasteValuesAndNumberFormats);
    EXPECT_EQ(shown(values.conditionalFormats()), (std::vector<Shown>{{{{0, 0, 0, 0}}, {"A1"}}}));
    EXPECT_TRUE(values.dataValidations().empty());
}

// A list whose items lie on another sheet (straight or through a name) becomes the literal list
// of its items in another workbook, where that sheet is not; one whose items a literal list
// cannot hold goes. Within its own workbook it keeps its reference.
TEST_F(SheetRulesTest, ListFromAnotherSheetBecomesItsItemsInAnotherWorkbook)
{
    Workbook& source = newBook();
    Worksheet& data = source.worksheets(1);
    data.setName("Data");
    Worksheet& lists = source.worksheets().Add();
    lists.setName("Lists");
    lists.setString(0, 0, "a");
    lists.setString(1, 0, "b");
    lists.setNumber(2, 0, 3);
    lists.setString(0, 1, "x,y");
    source.definedNames.push_back({"Choices", "Lists!$B$1:$B$2", nullptr});
    data.setNumber(0, 0, 1);
    data.dataValidations().push_back(listValidation({{0, 0, 1, 0}}, "Lists!$A$1:$A$3"));
    data.dataValidations().push_back(listValidation({{0, 1, 1, 1}}, "Choices"));

    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    data.Range("A1:B2").Copy();
    target.Range("C3").Select();
    target.Paste();
    EXPECT_EQ(shown(target.dataValidations()), (std::vector<Shown>{{{{2, 2, 3, 2}}, {"\"a,b,3\""}}}));

    Worksheet& same = source.worksheets().Add();
    data.Range("A1:B2").Copy();
    same.Range("A1").Select();
    same.Paste();
    EXPECT_EQ(shown(same.dataValidations()),
              (std::vector<Shown>{{{{0, 0, 1, 0}}, {"Lists!$A$1:$A$3"}}, {{{0, 1, 1, 1}}, {"Choices"}}}));
}

// A reference a move pushes off the grid becomes #REF!, like in any pasted formula.
TEST_F(SheetRulesTest, ReferenceLeavingTheGridBecomesRefError)
{
    Workbook& source = newBook();
    Worksheet& ws = source.worksheets(1);
    ws.setNumber(4, 1, 1);
    ws.conditionalFormats().push_back({{{4, 1, 4, 1}}, {expressionRule("A1+B5>0")}});
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    ws.Range("B5").Copy();
    target.Range("B2").Select();
    target.Paste();
    EXPECT_EQ(shown(target.conditionalFormats()), (std::vector<Shown>{{{{1, 1, 1, 1}}, {"#REF!+B2>0"}}}));
}

// Deleted rows: ranges shrink and move up; relative references keep their distance from the
// anchor, absolute ones follow their rows.
TEST_F(SheetRulesTest, RowDeletesShrinkRangesAndMoveAbsoluteReferences)
{
    Workbook& book = newBook();
    Worksheet& ws = book.worksheets(1);
    for (RowIndex r = 0; r < 12; ++r)
        ws.setNumber(r, 0, r);
    ws.conditionalFormats().push_back({{{1, 0, 9, 0}}, {expressionRule("A2>$B$5")}});   // A2:A10
    ws.conditionalFormats().push_back({{{2, 2, 2, 2}}, {expressionRule("C3")}});        // C3: goes
    ws.dataValidations().push_back(listValidation({{1, 1, 1, 1}, {6, 1, 7, 1}}, "$D$10:$D$12"));  // B2, B7:B8
    ws.deleteRows({1, 2});   // rows 2 and 3
    EXPECT_EQ(shown(ws.conditionalFormats()), (std::vector<Shown>{{{{1, 0, 7, 0}}, {"A2>$B$3"}}}));
    EXPECT_EQ(shown(ws.dataValidations()), (std::vector<Shown>{{{{4, 1, 5, 1}}, {"$D$8:$D$10"}}}));
}

// Hundreds of blocks with the same rule, pasted one under the other, keep one rule whose range
// grows: the result does not hold a rule per source.
TEST_F(SheetRulesTest, RepeatedPastesOfOneRuleStayOneRule)
{
    Workbook& source = newBook();
    Worksheet& ws = source.worksheets(1);
    for (RowIndex r = 0; r < 3; ++r)
        ws.setNumber(r, 0, r);
    ws.conditionalFormats().push_back({{{0, 0, 2, 1}}, {expressionRule("$A1>A$1")}});
    ws.dataValidations().push_back(listValidation({{0, 1, 2, 1}}, "\"x,y\""));
    Workbook& result = newBook();
    Worksheet& target = result.worksheets(1);
    for (RowIndex k = 0; k < 300; ++k) {
        ws.Range("A1:B3").Copy();
        target.Range("A" + std::to_string(1 + 3 * k)).Select();
        target.Paste();
    }
    // The copies below the first read "$A4>A$1", "$A7>A$1"... at their own anchors: the same rule.
    EXPECT_EQ(shown(target.conditionalFormats()), (std::vector<Shown>{{{{0, 0, 899, 1}}, {"$A1>A$1"}}}));
    EXPECT_EQ(shown(target.dataValidations()), (std::vector<Shown>{{{{0, 1, 899, 1}}, {"\"x,y\""}}}));
}

} // namespace
