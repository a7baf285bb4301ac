// Columns("A:Z").AutoFit: widths from the text cells show.
#include "EngineFixture.h"

#include "sheet/engine/ColumnFit.h"
#include "sheet/engine/NumberFormatText.h"

using namespace sheet;

namespace {

// Expects at most eleven characters in General. 123456789.123 is rounded to 123456789.1,
// 12345678901 fits exactly, and twelve integer digits switch to scientific with six significant
// digits, as in 1.23457E+11.
TEST(NumberText, GeneralShowsAtMostElevenCharacters)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {42, "42"},
        {-3.5, "-3.5"},
        {0.1 + 0.2, "0.3"},
        {1234567.891, "1234567.891"},
        {123456789.123, "123456789.1"},
        {12345678901.0, "12345678901"},
        {123456789012.0, "1.23457E+11"},
        {123456789012345.0, "1.23457E+14"},
        {1e-10, "1E-10"},
        {-1.5e20, "-1.5E+20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generalNumberText(c.value), c.text) << c.value;
}

TEST(NumberText, FormatsShapeTheDigits)
{
    struct Case {
        double value;
        const char* code;
        const char* text;
    };
    // A comma after the last digit scales by 1000, so 1234567 shows as 1,235. The second section
    // supplies its own parentheses and no minus sign. [Red] adds no text, [$¥-804] shows only its
    // symbol, and [h] counts elapsed hours, so 1.5 days is 36:00.
    const Case cases[] = {
        {3.14159, "0.00", "3.14"},
        {1234567, "#,##0", "1,234,567"},
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {-7, "0", "-7"},
        {0.25, "0%", "25%"},
        {12345, "0.00E+00", "1.23E+04"},
        {1234567, "#,##0,", "1,235"},
        {12, "\"¥\"#,##0", "¥12"},
        {12, "[$¥-804]#,##0.00", "¥12.00"},
        {12, "[Red]0.0", "12.0"},
        {0.5, "#.##", ".5"},
        {5, "General", "5"},
        {45000, "yyyy-mm-dd", "2023-03-15"},
        {45000, "yyyy\"年\"m\"月\"d\"日\"", "2023年3月15日"},
        {45000, "d-mmm-yy", "15-Mar-23"},
        {45000.75, "yyyy/m/d h:mm", "2023/3/15 18:00"},
        {0.5, "h:mm:ss AM/PM", "12:00:00 PM"},
        {1.5, "[h]:mm", "36:00"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {45000, "aaaa", "星期三"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumberText(c.value, c.code), c.text) << c.code;
}

// The expected widths fit characters×7+5 pixels, truncated to 1/256: 40 = 5×7+5, 40/7×256 =
// 1462.86, which truncates to 1462, and 1462/256 = 5.7109375. Widths cap at 255.
TEST(ColumnWidth, PixelsAndWidths)
{
    EXPECT_EQ(textPixels("Hello"), 33);
    // Each of the three wide characters counts 14 pixels, and multi-line text is measured by its
    // widest line only.
    EXPECT_EQ(textPixels("合并表"), 42);
    EXPECT_EQ(textPixels("ab\nabcd"), textPixels("abcd"));
    EXPECT_EQ(columnWidthForPixels(40), 5.7109375);   // 5 characters
    EXPECT_EQ(columnWidthForPixels(61), 8.7109375);   // 8 characters
    EXPECT_EQ(columnWidthForPixels(12), 1.7109375);   // 1 character
    EXPECT_EQ(columnWidthForPixels(100000), 255.0);
}

// Each fitted width is the widest text as displayed plus 7 pixels: numbers through General or the
// cell's format, booleans as FALSE.
TEST_F(EngineTest, AutofitSizesColumnsToTheirWidestText)
{
    Worksheet& ws = newBook().worksheets(1);
    ws.setString(0, 0, "Hello");
    ws.setString(1, 0, "Hi");
    ws.setNumber(0, 1, 123456789012345.0);                  // General: 1.23457E+14
    ws.setNumber(0, 2, 45000, styleWithNumFmt("yyyy-mm-dd"));
    ws.setString(0, 3, "合并表");
    ws.setBoolean(0, 4, false);
    ws.setString(0, 5, "a very long title that is merged");
    // The long title sits in the merged F1:H1, so it adds nothing to F, and F fits to "ab" alone.
    ws.merges().push_back({0, 5, 0, 7});
    ws.setString(1, 5, "ab");
    ws.columns()[6].width = 20;                              // nothing to fit: kept
    // Column AA lies outside A:Z, so autofit creates no entry for it, which is why count(26) is 0.
    ws.setString(0, 26, "outside A:Z");

    ws.Columns("A:Z").autofit();
    const auto& cols = ws.columns();
    EXPECT_EQ(cols.at(0).width, columnWidthForPixels(textPixels("Hello") + 7));
    EXPECT_EQ(cols.at(1).width, columnWidthForPixels(textPixels("1.23457E+14") + 7));
    EXPECT_EQ(cols.at(2).width, columnWidthForPixels(textPixels("2023-03-15") + 7));
    EXPECT_EQ(cols.at(3).width, columnWidthForPixels(42 + 7));
    EXPECT_EQ(cols.at(4).width, columnWidthForPixels(textPixels("FALSE") + 7));
    EXPECT_EQ(cols.at(5).width, columnWidthForPixels(textPixels("ab") + 7));
    EXPECT_EQ(cols.at(6).width, 20);
    EXPECT_EQ(cols.count(26), 0u);
    // Three wide characters come out wider than three narrow letters.
    EXPECT_GT(cols.at(3).width, columnWidthForPixels(textPixels("abc") + 7));
}

} // namespace
