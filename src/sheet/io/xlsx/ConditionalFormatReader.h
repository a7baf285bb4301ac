#pragma once

#include "sheet/io/xlsx/DxfReader.h"
#include "sheet/model/SheetRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xlsx {

// The longest formula text a rule may carry, as for cells.
inline constexpr std::size_t kMaxRuleFormulaLength = 8192;

// "A1 B2:C4" (an sqref: ranges apart by spaces) into ranges of the .xlsx grid; ranges that do
// not read are left out. False when none is left.
bool parseSqref(std::string_view text, std::vector<CellRect>& out);

// The <conditionalFormatting> elements of a worksheet part. The sheet reader hands it the
// events of the sheet; it takes those it owns (true) and gives the formats read to `into`.
// A rule that does not read (no type, a formula too long) is left out on its own, and a format
// left with no rule or no range goes. Formats of pivot tables, and those of extensions, are
// not read.
class ConditionalFormatReader {
public:
    ConditionalFormatReader(std::vector<ConditionalFormat>& into, const std::vector<DifferentialFormat>& dxfs,
                            const RuleColours& colours)
        : m_into(into), m_dxfs(dxfs), m_colours(colours)
    {
    }
    bool startElement(int depth, std::string_view name, const char** attrs);
    bool endElement(int depth, std::string_view name);
    bool capturing() const { return m_capture; }
    void characters(std::string_view text);

private:
    void startRule(const char** attrs);
    void endRule();

    std::vector<ConditionalFormat>& m_into;
    const std::vector<DifferentialFormat>& m_dxfs;
    const RuleColours& m_colours;
    bool m_inFormat = false;
    bool m_pivot = false;
    bool m_inRule = false;
    bool m_ruleBad = false;
    bool m_inVisual = false;
    bool m_capture = false;
    ConditionalFormat m_format;
    ConditionalRule m_rule;
    std::string m_text;
    std::size_t m_formatBytes = 0;   // looks copied into rules so far
};

} // namespace sheet::io::xlsx
