/*
 * Holds the built-in number format table, with each id's code in both spellings and whether each
 * spelling is portable. Both lookups walk the table from the front. builtinNumberFormatCode goes
 * from id to code. portableBuiltinNumberFormatId goes from code back to id, considering only rows
 * flagged portable for the asked spelling, plus four extra .xls spellings.
 */
#include "sheet/model/BuiltinNumberFormats.h"

namespace sheet {

namespace {

struct BuiltinFormat {
    std::uint16_t id;
    const char* code;      // as .xlsx spells it
    // Null means .xls spells the format as .xlsx does, and codeFor then falls back to code.
    const char* xlsCode;   // as .xls spells it, when that differs
    // Portability is kept per spelling: a row may be portable in one spelling and not the other,
    // as the currency rows are portable for .xlsx only.
    bool portableXlsx;     // same meaning whatever the reader's locale
    bool portableXls;

    const char* codeFor(FormatSpelling s) const { return s == FormatSpelling::Xls && xlsCode ? xlsCode : code; }
    bool portableFor(FormatSpelling s) const { return s == FormatSpelling::Xls ? portableXls : portableXlsx; }
};

// Ids absent from the table (23-26, and any above 58) have no code. A lookup by id returns the
// first row that carries it.
constexpr BuiltinFormat kFormats[] = {
    {0, "General", nullptr, true, true},
    {1, "0", nullptr, true, true},
    {2, "0.00", nullptr, true, true},
    {3, "#,##0", nullptr, true, true},
    {4, "#,##0.00", nullptr, true, true},
    {5, "\"$\"#,##0_);(\"$\"#,##0)", "$#,##0_);($#,##0)", true, false},
    {6, "\"$\"#,##0_);[Red](\"$\"#,##0)", "$#,##0_);[Red]($#,##0)", true, false},
    {7, "\"$\"#,##0.00_);(\"$\"#,##0.00)", "$#,##0.00_);($#,##0.00)", true, false},
    {8, "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)", "$#,##0.00_);[Red]($#,##0.00)", true, false},
    {9, "0%", nullptr, true, true},
    {10, "0.00%", nullptr, true, true},
    {11, "0.00E+00", nullptr, true, true},
    {12, "# ?/?", nullptr, true, true},
    {13, "# ?\?/??", nullptr, true, true},
    {14, "mm-dd-yy", "m/d/yy", true, true},
    {15, "d-mmm-yy", nullptr, true, true},
    {16, "d-mmm", nullptr, true, true},
    {17, "mmm-yy", nullptr, true, true},
    {18, "h:mm AM/PM", nullptr, true, true},
    {19, "h:mm:ss AM/PM", nullptr, true, true},
    {20, "h:mm", nullptr, true, true},
    {21, "h:mm:ss", nullptr, true, true},
    {22, "m/d/yy h:mm", nullptr, true, true},
    {27, "yyyy\"年\"m\"月\"", nullptr, false, false},
    {28, "m\"月\"d\"日\"", nullptr, false, false},
    {29, "m\"月\"d\"日\"", nullptr, false, false},
    {30, "m-d-yy", nullptr, false, false},
    {31, "yyyy\"年\"m\"月\"d\"日\"", nullptr, false, false},
    {32, "h\"时\"mm\"分\"", nullptr, false, false},
    {33, "h\"时\"mm\"分\"ss\"秒\"", nullptr, false, false},
    {34, "上午/下午h\"时\"mm\"分\"", nullptr, false, false},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\"", nullptr, false, false},
    {36, "yyyy\"年\"m\"月\"", nullptr, false, false},
    {37, "#,##0 ;(#,##0)", "#,##0_);(#,##0)", true, true},
    {38, "#,##0 ;[Red](#,##0)", "#,##0_);[Red](#,##0)", true, true},
    {39, "#,##0.00;(#,##0.00)", "#,##0.00_);(#,##0.00)", true, true},
    {40, "#,##0.00;[Red](#,##0.00)", "#,##0.00_);[Red](#,##0.00)", true, true},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", true, false},
    {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)", "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)", true, false},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", true, false},
    {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", true, false},
    {45, "mm:ss", nullptr, true, true},
    {46, "[h]:mm:ss", nullptr, true, true},
    {47, "mmss.0", "mm:ss.0", true, true},
    {48, "##0.0E+0", nullptr, true, true},
    {49, "@", nullptr, true, true},
    {50, "yyyy\"年\"m\"月\"", nullptr, false, false},
    {51, "m\"月\"d\"日\"", nullptr, false, false},
    {52, "yyyy\"年\"m\"月\"", nullptr, false, false},
    {53, "m\"月\"d\"日\"", nullptr, false, false},
    {54, "m\"月\"d\"日\"", nullptr, false, false},
    {55, "上午/下午h\"时\"mm\"分\"", nullptr, false, false},
    {56, "上午/下午h\"时\"mm\"分\"ss\"秒\"", nullptr, false, false},
    {57, "yyyy\"年\"m\"月\"", nullptr, false, false},
    {58, "m\"月\"d\"日\"", nullptr, false, false},
};

} // namespace

const char* builtinNumberFormatCode(std::uint32_t id, FormatSpelling spelling)
{
    // A linear walk over a few dozen rows; an unlisted id such as 23 falls through to nullptr.
    for (const auto& f : kFormats)
        if (f.id == id)
            return f.codeFor(spelling);
    return nullptr;
}

int portableBuiltinNumberFormatId(std::string_view code, FormatSpelling spelling)
{
    for (const auto& f : kFormats)
        if (f.portableFor(spelling) && code == f.codeFor(spelling))
            return f.id;
    // Reached only when no portable row matched. For example, the .xls code "$#,##0_);($#,##0)" of
    // id 5 is not portable there and is not an alias either, so it ends at -1.
    if (spelling == FormatSpelling::Xls) {
        // The spelling some writers' tables use for the same four formats.
        static const struct { const char* code; std::uint16_t id; } kAliases[] = {
            {"(#,##0_);(#,##0)", 37}, {"(#,##0_);[Red](#,##0)", 38},
            {"(#,##0.00_);(#,##0.00)", 39}, {"(#,##0.00_);[Red](#,##0.00)", 40},
        };
        for (const auto& a : kAliases)
            if (code == a.code)
                return a.id;
    }
    // The not-found result is -1 rather than 0, because 0 is the id of General.
    return -1;
}

} // namespace sheet
