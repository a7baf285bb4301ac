// The sum by sheet name run headless: the run's protocol as the report window sees it, the
// result sheets it makes, and the blocks it adds, read back from the result file.
#include "MergeTestSupport.h"

#include "merge/SumMerge.h"
#include "sheet/model/Worksheet.h"

#include <gtest/gtest.h>

using namespace mergetest;

namespace {

QStringList sheetNames(const sheet::Workbook& book)
{
    QStringList names;
    for (std::size_t s = 0; s < book.sheetCount(); ++s)
        names << QString::fromStdString(book.sheet(s).name());
    return names;
}

class SumMergeTest : public ::testing::Test {
protected:
    merge::SumMerge::Outcome run(const std::vector<merge::SourceRow>& rows, const QStringList& firstBook,
                                 const QStringList& chosen)
    {
        return merge::SumMerge(host, box.env()).run(rows, {firstBook, chosen});
    }

    Sandbox box;
    RecordingHost host;
};

// Report window first, then the result; per row one wipe alone, four before a ticked source
// opens and four when the row ends; no closing message; the result handed over.
TEST_F(SumMergeTest, FollowsTheRunProtocol)
{
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx"), c = box.source("c.xlsx");
    writeBook(a, {{"Data", {{"1"}}}});
    writeBook(b, {{"Data", {{"2"}}}});
    writeBook(c, {{"Data", {{"3"}}}});
    const auto out = run({{a, true}, {b, false}, {c, true}}, {"Data"}, {"Data"});
    ASSERT_TRUE(out.written);

    EXPECT_EQ(host.log.mid(0, 2), (QStringList{"clear", "show"}));
    EXPECT_EQ(host.indexOfPrefix("message"), -1) << host.log.join('\n').toStdString();
    EXPECT_EQ(host.wipes, 9 + 5 + 9);
    EXPECT_EQ(host.lines, (QStringList{a + "--------合并OK", c + "--------合并OK"}));
    EXPECT_EQ(host.barMaximum, 3);
    EXPECT_EQ(host.barValue, 3);
    EXPECT_EQ(host.pageMaximum, 3);
    EXPECT_EQ(host.caption, "进度：（3/3）");
    EXPECT_EQ(host.opened, QStringList{out.mergeBookPath});

    const auto result = readBook(out.mergeBookPath);
    EXPECT_EQ(columnTexts(result->book->worksheets("Data")), std::vector<std::string>{"4"});
}

// Each add goes before the active sheet and the renames follow positions; a name the workbook
// already holds, or one no sheet may bear, leaves the sheet its given name, and blocks of that
// name land on the sheet that already bore it.
TEST_F(SumMergeTest, NamesTheNewSheetsByPosition)
{
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx");
    writeBook(a, {{"Sheet1", {{"1"}}}, {"Data", {{"10"}}}});
    writeBook(b, {{"Sheet1", {{"2"}}}, {"Data", {{"20"}}}});
    const auto out = run({{a, true}, {b, true}}, {"Sheet1", "Data", "bad/name"}, {"Sheet1", "Data"});
    ASSERT_TRUE(out.written);
    const auto result = readBook(out.mergeBookPath);
    EXPECT_EQ(sheetNames(*result->book), (QStringList{"Sheet4", "Data", "Sheet2", "Sheet1"}));
    EXPECT_EQ(columnTexts(result->book->worksheets("Sheet1")), std::vector<std::string>{"3"});
    EXPECT_EQ(columnTexts(result->book->worksheets("Data")), std::vector<std::string>{"30"});
    EXPECT_TRUE(columnTexts(result->book->worksheets("Sheet4")).empty());
}

// With no first-book names, blocks reach the template's sheets of the same name; a chosen name
// with no sheet at all gets one at the end instead of being dropped behind an OK line.
TEST_F(SumMergeTest, EmptyFirstBookListUsesTemplateSheets)
{
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx");
    writeBook(a, {{"Sheet1", {{"1"}}}, {"Data", {{"5"}}}});
    writeBook(b, {{"Sheet1", {{"2"}}}, {"Data", {{"6"}}}});
    const auto out = run({{a, true}, {b, true}}, {}, {"Sheet1", "Data", ""});
    ASSERT_TRUE(out.written);
    const auto result = readBook(out.mergeBookPath);
    EXPECT_EQ(sheetNames(*result->book), (QStringList{"Sheet1", "Data"}));
    EXPECT_EQ(columnTexts(result->book->worksheets("Sheet1")), std::vector<std::string>{"3"});
    EXPECT_EQ(columnTexts(result->book->worksheets("Data")), std::vector<std::string>{"11"});
}

// A chosen name matches a sheet only by its exact name: "Sheet1" is not "Sheet10", and "data" is
// not "Data". Nothing of an earlier block is pasted or added again for it.
TEST_F(SumMergeTest, MatchesOnlyExactSheetNames)
{
    const QString a = box.source("a.xlsx"), b = box.source("b.xlsx");
    writeBook(a, {{"Data", {{"1"}}}, {"Sheet10", {{"7"}}}});
    writeBook(b, {{"data", {{"100"}}}, {"Sheet10", {{"8"}}}});
    const auto out = run({{a, true}, {b, true}}, {"Data", "Sheet1"}, {"Data", "Sheet1"});
    ASSERT_TRUE(out.written);
    const auto result = readBook(out.mergeBookPath);
    EXPECT_EQ(columnTexts(result->book->worksheets("Data")), std::vector<std::string>{"1"});
    EXPECT_TRUE(columnTexts(result->book->worksheets("Sheet1")).empty());
    EXPECT_EQ(host.lines.size(), 2);
}

// A source whose block does not fit the result's grid adds nothing and says so; the others go on.
TEST_F(SumMergeTest, BlockTallerThanTheResultGridIsRefused)
{
    // ".XLSx" is no ".xlsx" for the result's extension, so the result is an .xls of 65,536 rows.
    const QString small = box.source("small.xls"), tall = box.source("tall.XLSx"), last = box.source("last.xls");
    writeBook(small, {{"Data", {{"1"}}}});
    std::vector<std::vector<std::string>> rows(70000, std::vector<std::string>{"1"});
    writeBook(tall, {{"Data", rows}});
    writeBook(last, {{"Data", {{"2"}}}});
    const auto out = run({{small, true}, {tall, true}, {last, true}}, {"Data"}, {"Data"});
    ASSERT_TRUE(out.written);
    ASSERT_TRUE(out.mergeBookPath.endsWith(".xls"));
    EXPECT_EQ(host.lines, (QStringList{small + "--------合并OK", tall + "--------不成功，需重新合并",
                                       last + "--------合并OK"}));
    const auto result = readBook(out.mergeBookPath);
    EXPECT_EQ(columnTexts(result->book->worksheets("Data")), std::vector<std::string>{"3"});
}

// An empty list: no row is walked, and the result with its new, empty sheets is still handed over.
TEST_F(SumMergeTest, EmptyListStillHandsOverTheNewSheets)
{
    const auto out = run({}, {"A", "B"}, {"A"});
    ASSERT_TRUE(out.written);
    EXPECT_TRUE(host.lines.isEmpty());
    const auto result = readBook(out.mergeBookPath);
    EXPECT_EQ(sheetNames(*result->book), (QStringList{"A", "B", "Sheet1"}));
}

} // namespace
