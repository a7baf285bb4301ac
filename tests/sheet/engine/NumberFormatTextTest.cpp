/*
 * Runs showsCalendarDate over a table of format codes and expects true only where a year, month,
 * day or weekday part appears. Time-only codes, elapsed [h], [mm] and [ss], and number or General
 * formats all give false.
 */
#include "sheet/engine/NumberFormatText.h"

#include <gtest/gtest.h>

namespace sheet {
namespace {

// Which formats show a calendar date: only those serials move between date systems.
TEST(NumberFormatText, ShowsCalendarDate)
{
    struct Case {
        const char* code;
        bool date;
    };
    // A bare m counts as a month, but m after h or before ":ss" is minutes, and text in quotes,
    // such as "d" or "day", is literal.
    const Case cases[] = {
        {"yyyy-mm-dd", true},        {"m/d/yy", true},          {"d-mmm", true},
        {"mmm", true},               {"m", true},               {"yyyy-mm-dd hh:mm", true},
        {"aaaa", true},              {"yyyy\"年\"m\"月\"", true}, {"[$-804]yyyy/m/d;@", true},
        {"h:mm", false},             {"hh:mm:ss AM/PM", false}, {"[h]:mm", false},
        {"[h]:mm:ss", false},        {"mm:ss.0", false},        {"[mm]:ss", false},
        {"[ss]", false},             {"h \"d\"", false},        {"[Red]h:mm;[Blue]h:mm", false},
        {"General", false},          {"0.00", false},           {"\"day\" 0", false},
        {"#,##0;[Red]-#,##0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsCalendarDate(c.code), c.date) << c.code;
}

} // namespace
} // namespace sheet
