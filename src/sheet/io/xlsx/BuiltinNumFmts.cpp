/*
 * Maps built-in number format ids to their codes and back, using one fixed table that both
 * functions scan from the start. Id lookup accepts every listed entry, including the
 * locale-dependent ones. Code lookup only matches entries flagged portable, so a code that appears
 * only on locale-dependent rows gives -1.
 */
#include "sheet/io/xlsx/BuiltinNumFmts.h"

namespace sheet::io::xlsx {

namespace {

struct BuiltinFormat {
    std::uint32_t id;
    const char* code;
    bool portable;  // same meaning whatever the reader's locale
};

// Ids run in ascending order, with 23-26 left out. Several locale-dependent ids share a code; for
// example, 28, 29, 51, 53, 54 and 58 repeat one string.
constexpr BuiltinFormat kFormats[] = {
    {0, "General", true},
    {1, "0", true},
    {2, "0.00", true},
    {3, "#,##0", true},
    {4, "#,##0.00", true},
    {5, "\"$\"#,##0_);(\"$\"#,##0)", true},
    {6, "\"$\"#,##0_);[Red](\"$\"#,##0)", true},
    {7, "\"$\"#,##0.00_);(\"$\"#,##0.00)", true},
    {8, "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)", true},
    {9, "0%", true},
    {10, "0.00%", true},
    {11, "0.00E+00", true},
    {12, "# ?/?", true},
    {13, "# ?\?/??", true},
    {14, "mm-dd-yy", true},
    {15, "d-mmm-yy", true},
    {16, "d-mmm", true},
    {17, "mmm-yy", true},
    {18, "h:mm AM/PM", true},
    {19, "h:mm:ss AM/PM", true},
    {20, "h:mm", true},
    {21, "h:mm:ss", true},
    {22, "m/d/yy h:mm", true},
    {27, "yyyy\"年\"m\"月\"", false},
    {28, "m\"月\"d\"日\"", false},
    {29, "m\"月\"d\"日\"", false},
    {30, "m-d-yy", false},
    {31, "yyyy\"年\"m\"月\"d\"日\"", false},
    {32, "h\"时\"mm\"分\"", false},
    {33, "h\"时\"mm\"分\"ss\"秒\"", false},
    {34, "上午/下午h\"时\"mm\"分\"", false},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\"", false},
    {36, "yyyy\"年\"m\"月\"", false},
    {37, "#,##0 ;(#,##0)", true},
    {38, "#,##0 ;[Red](#,##0)", true},
    {39, "#,##0.00;(#,##0.00)", true},
    {40, "#,##0.00;[Red](#,##0.00)", true},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", true},
    {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)", true},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", true},
    {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", true},
    {45, "mm:ss", true},
    {46, "[h]:mm:ss", true},
    {47, "mmss.0", true},
    {48, "##0.0E+0", true},
    {49, "@", true},
    {50, "yyyy\"年\"m\"月\"", false},
    {51, "m\"月\"d\"日\"", false},
    {52, "yyyy\"年\"m\"月\"", false},
    {53, "m\"月\"d\"日\"", false},
    {54, "m\"月\"d\"日\"", false},
    {55, "上午/下午h\"时\"mm\"分\"", false},
    {56, "上午/下午h\"时\"mm\"分\"ss\"秒\"", false},
    {57, "yyyy\"年\"m\"月\"", false},
    {58, "m\"月\"d\"日\"", false},
};

} // namespace

// Returns the first entry whose id matches, by linear scan. Ids 23-26 and any id above 58 find no
// entry and give nullptr.
const char* builtinNumFmtCode(std::uint32_t id)
{
    for (const auto& f : kFormats)
        if (f.id == id)
            return f.code;
    // Reached for any id missing from the table.
    return nullptr;
}

// The match is exact and case-sensitive, byte for byte. "general" does not match id 0's "General",
// and a code with extra spaces does not match either.
int builtinNumFmtId(std::string_view code)
{
    for (const auto& f : kFormats)
        if (f.portable && code == f.code)
            return int(f.id);
    // Covers codes missing from the table and codes found only on non-portable rows.
    return -1;
}

} // namespace sheet::io::xlsx
