/*
 * Writes a sheet's conditional formats as <conditionalFormatting> XML into a string.
 * appendConditionalFormats first renumbers the priority of every rule across all formats. It then
 * writes each format whose ranges survive sqrefText, together with its rules: the type, a dxfId
 * from the styles writer, the new priority, flags, operator, extra attributes and formulas, then
 * the colour scale, data bar or icon set through appendVisual. Attribute values and formula text
 * go through the XML escaping helpers.
 */
#include "sheet/io/xlsx/ConditionalFormatWriter.h"

#include "sheet/io/xlsx/SheetRowsWriter.h"
#include "sheet/io/xlsx/StylesWriter.h"
#include "sheet/io/xlsx/XmlOut.h"

#include <algorithm>
#include <string_view>

namespace sheet::io::xlsx {

namespace {

// Writes ` name="value"` with the value escaped. An empty value is still written here, unlike in
// the data validation writer's helper.
void attribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendXmlAttribute(out, value);
    out += '"';
}

void appendAttributes(std::string& out, const RuleAttributes& attributes)
{
    for (const auto& [name, value] : attributes)
        attribute(out, name, value);
}

// Eight hex digits, high nibble first: 0xFF00A0B1 is written as "FF00A0B1", alpha included.
void appendColour(std::string& out, std::uint32_t argb)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "<color rgb=\"";
    for (int i = 0; i < 8; ++i)
        out += kHex[(argb >> (28 - 4 * i)) & 15];
    out += "\"/>";
}

void appendVisual(std::string& out, const ConditionalRule& rule)
{
    using Visual = ConditionalRule::Visual;
    // A rule with no visual gets nothing after its formulas.
    if (rule.visual == Visual::None)
        return;
    // Any value other than ColorScale or DataBar is written as iconSet.
    const char* element = rule.visual == Visual::ColorScale ? "colorScale"
                        : rule.visual == Visual::DataBar    ? "dataBar"
                                                            : "iconSet";
    out += '<';
    out += element;
    appendAttributes(out, rule.visualAttributes);
    out += '>';
    // All cfvo thresholds come before all colours. gte is written only when it is false, as "0",
    // and val only when it is non-empty.
    for (const RuleThreshold& t : rule.thresholds) {
        out += "<cfvo";
        attribute(out, "type", t.type);
        if (!t.value.empty())
            attribute(out, "val", t.value);
        if (!t.gte)
            out += " gte=\"0\"";
        out += "/>";
    }
    for (const std::uint32_t c : rule.colours)
        appendColour(out, c);
    out += "</";
    out += element;
    out += '>';
}

} // namespace

std::string sqrefText(const std::vector<CellRect>& ranges)
{
    std::string out;
    for (const CellRect& r : ranges) {
        // A range past the grid or with its ends reversed is dropped, not clipped: rows 5..3, or a
        // lastRow equal to kXlsxGrid.rows, are skipped.
        if (r.lastRow >= kXlsxGrid.rows || r.lastCol >= kXlsxGrid.cols || r.firstRow > r.lastRow || r.firstCol > r.lastCol)
            continue;
        if (!out.empty())
            out += ' ';
        appendCellRef(out, r.firstRow, r.firstCol);
        // A one-cell range is written as "B2", with no ":B2".
        if (r.lastRow != r.firstRow || r.lastCol != r.firstCol) {
            out += ':';
            appendCellRef(out, r.lastRow, r.lastCol);
        }
    }
    return out;
}

void appendConditionalFormats(std::string& out, const std::vector<ConditionalFormat>& formats, StylesWriter& styles)
{
    // Priorities run 1, 2, ... across the sheet: each rule keeps its place among its own.
    struct Slot {
        int priority;
        std::size_t format, rule;
    };
    std::vector<Slot> slots;
    for (std::size_t f = 0; f < formats.size(); ++f)
        for (std::size_t r = 0; r < formats[f].rules.size(); ++r)
            slots.push_back({formats[f].rules[r].priority, f, r});
    // stable_sort keeps rules with equal priority in format-then-rule order, so position breaks
    // ties. Two rules that both hold priority 3, one in format 0 and one in format 1, become 1 and
    // 2 in that order.
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.priority < b.priority; });
    std::vector<std::vector<std::size_t>> priority(formats.size());
    for (std::size_t f = 0; f < formats.size(); ++f)
        priority[f].resize(formats[f].rules.size());
    // Ranks start at 1. Stored priorities of 5, 2 and 9 come out as 2, 1 and 3.
    for (std::size_t i = 0; i < slots.size(); ++i)
        priority[slots[i].format][slots[i].rule] = i + 1;

    for (std::size_t f = 0; f < formats.size(); ++f) {
        const ConditionalFormat& format = formats[f];
        const std::string sqref = sqrefText(format.ranges);
        // A format with no range inside the grid, or with no rule, is left out entirely.
        if (sqref.empty() || format.rules.empty())
            continue;
        out += "<conditionalFormatting sqref=\"";
        out += sqref;
        out += "\">";
        for (std::size_t r = 0; r < format.rules.size(); ++r) {
            const ConditionalRule& rule = format.rules[r];
            out += "<cfRule";
            attribute(out, "type", rule.type);
            // Only rules that carry a format get a dxfId. The index is the one the styles writer
            // gives for that format.
            if (rule.hasFormat) {
                out += " dxfId=\"";
                appendInteger(out, styles.dxfIndex(rule.format));
                out += '"';
            }
            out += " priority=\"";
            appendInteger(out, priority[f][r]);
            out += '"';
            if (rule.stopIfTrue)
                out += " stopIfTrue=\"1\"";
            if (!rule.op.empty())
                attribute(out, "operator", rule.op);
            appendAttributes(out, rule.attributes);
            out += '>';
            // Formula text is escaped as element text, so a "<" in a comparison becomes an entity.
            for (const std::string& formula : rule.formulas) {
                out += "<formula>";
                appendXmlText(out, formula);
                out += "</formula>";
            }
            appendVisual(out, rule);
            out += "</cfRule>";
        }
        out += "</conditionalFormatting>";
    }
}

} // namespace sheet::io::xlsx
