#include "sheet/io/xls/BuiltinFormats.h"

namespace sheet::io::xls {

namespace {

struct Builtin {
    std::uint16_t id;
    const char* code;
    bool portable;  // shown alike by every locale of Excel
};

// Codes as Excel shows them (en-US for the currency formats 5-8 and 41-44).
constexpr Builtin kBuiltins[] = {
    {0, "General", true},
    {1, "0", true},
    {2, "0.00", true},
    {3, "#,##0", true},
    {4, "#,##0.00", true},
    {5, "$#,##0_);($#,##0)", false},
    {6, "$#,##0_);[Red]($#,##0)", false},
    {7, "$#,##0.00_);($#,##0.00)", false},
    {8, "$#,##0.00_);[Red]($#,##0.00)", false},
    {9, "0%", true},
    {10, "0.00%", true},
    {11, "0.00E+00", true},
    {12, "# ?/?", true},
    {13, "# ?" "?/??", true},  // split: "??/" would be a trigraph
    {14, "m/d/yy", true},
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
    {37, "#,##0_);(#,##0)", true},
    {38, "#,##0_);[Red](#,##0)", true},
    {39, "#,##0.00_);(#,##0.00)", true},
    {40, "#,##0.00_);[Red](#,##0.00)", true},
    {41, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", false},
    {42, "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)", false},
    {43, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", false},
    {44, "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", false},
    {45, "mm:ss", true},
    {46, "[h]:mm:ss", true},
    {47, "mm:ss.0", true},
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

const char* builtinFormatCode(std::uint16_t id)
{
    for (const auto& b : kBuiltins)
        if (b.id == id)
            return b.code;
    return nullptr;
}

int portableBuiltinFormatId(std::string_view code)
{
    for (const auto& b : kBuiltins)
        if (b.portable && code == b.code)
            return b.id;
    // The spelling some writers' tables use for the same four formats.
    static const struct { const char* code; std::uint16_t id; } kAliases[] = {
        {"(#,##0_);(#,##0)", 37}, {"(#,##0_);[Red](#,##0)", 38},
        {"(#,##0.00_);(#,##0.00)", 39}, {"(#,##0.00_);[Red](#,##0.00)", 40},
    };
    for (const auto& a : kAliases)
        if (code == a.code)
            return a.id;
    return -1;
}

} // namespace sheet::io::xls
