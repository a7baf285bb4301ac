/*
 * Reads a sheet's <conditionalFormatting> blocks into conditional formats, fed element by element
 * with depths by an outer sheet parser. startElement and endElement return false outside a block,
 * so the caller handles those elements itself. Inside a block, cfRule attributes are checked
 * against fixed name lists, and formula text, thresholds and colours are collected under size
 * caps. endRule keeps a rule only if its parts fit its type; a bad rule is dropped alone, not its
 * block. m_formatBytes grows over every block this reader sees, and passing 32 MB of copied looks
 * throws LimitExceeded for the whole read.
 */
#include "sheet/io/xlsx/ConditionalFormatReader.h"

#include "sheet/io/xlsx/WorkbookReader.h"
#include "sheet/io/xlsx/XString.h"
#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/Address.h"
#include "sheet/model/SheetError.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sheet::io::xlsx {

namespace {

// A rule gives no more thresholds or colours than an icon set of five.
constexpr std::size_t kMaxThresholds = 16;
// Each rule holds its own copy of its look: a sheet of many rules pointing at one large look
// would otherwise grow far past the file's size.
constexpr std::size_t kMaxFormatBytes = std::size_t(32) << 20;

// Exact, case-sensitive comparison against each listed name.
template <std::size_t N>
bool oneOf(std::string_view s, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return s == n; });
}

// What the writer may give back: any other value would make the result invalid.
constexpr const char* kRuleTypes[] = {"cellIs", "expression", "colorScale", "dataBar", "iconSet", "top10",
                                      "uniqueValues", "duplicateValues", "containsText", "notContainsText",
                                      "beginsWith", "endsWith", "containsBlanks", "notContainsBlanks",
                                      "containsErrors", "notContainsErrors", "timePeriod", "aboveAverage"};
constexpr const char* kOperators[] = {"lessThan", "lessThanOrEqual", "equal", "notEqual", "greaterThanOrEqual",
                                      "greaterThan", "between", "notBetween", "containsText", "notContains",
                                      "beginsWith", "endsWith"};
constexpr const char* kRuleAttributes[] = {"aboveAverage", "percent", "bottom", "text", "timePeriod", "rank",
                                           "stdDev", "equalAverage"};
constexpr const char* kDataBarAttributes[] = {"minLength", "maxLength", "showValue"};
constexpr const char* kIconSetAttributes[] = {"iconSet", "showValue", "percent", "reverse"};
constexpr const char* kThresholdTypes[] = {"num", "percent", "max", "min", "formula", "percentile"};

// Every '$' is removed so absolute references parse like relative ones. Corners are ordered, so
// "B3:A1" gives rows 0-2 and columns 0-1. A reference with no colon gives a one-cell rectangle.
// Any corner off the grid gives nullopt.
std::optional<CellRect> parseRange(std::string_view token)
{
    std::string plain;
    for (const char ch : token)
        if (ch != '$')
            plain += ch;
    const auto colon = plain.find(':');
    const std::string_view text(plain);
    const auto first = parseCellAddress(text.substr(0, colon));
    // With no colon, `first` is parsed from the whole token and reused.
    const auto last = colon == std::string::npos ? first : parseCellAddress(text.substr(colon + 1));
    if (!first || !last || first->row >= kXlsxGrid.rows || last->row >= kXlsxGrid.rows || first->col >= kXlsxGrid.cols
        || last->col >= kXlsxGrid.cols)
        return std::nullopt;
    return CellRect{std::min(first->row, last->row), std::min(first->col, last->col), std::max(first->row, last->row),
                    std::max(first->col, last->col)};
}

} // namespace

// Tokens are split on single spaces. Empty tokens from repeated spaces and tokens that fail to
// parse are skipped. The result reports whether `out` holds any range, counting ranges it held
// before the call.
bool parseSqref(std::string_view text, std::vector<CellRect>& out)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos)
            if (const auto r = parseRange(text.substr(pos, end - pos)))
                out.push_back(*r);
        // At the last token `end` equals text.size(), so `pos` passes the end and the loop stops.
        pos = end + 1;
    }
    return !out.empty();
}

bool ConditionalFormatReader::startElement(int depth, std::string_view name, const char** attrs)
{
    if (!m_inFormat) {
        // Only a block at depth 2 opens a format. Anything else is left to the caller.
        if (depth != 2 || name != "conditionalFormatting")
            return false;
        m_inFormat = true;
        m_format = {};
        // The pivot flag is kept so endElement can drop the whole block.
        m_pivot = xmlTrue(attr(attrs, "pivot"));
        if (const char* sqref = attr(attrs, "sqref"))
            parseSqref(sqref, m_format.ranges);
        return true;
    }
    if (depth == 3) {
        if (name == "cfRule")
            startRule(attrs);
    } else if (m_inRule && depth == 4) {
        if (name == "formula") {
            m_capture = true;
            m_text.clear();
        } else if (name == "colorScale" || name == "dataBar" || name == "iconSet") {
            m_inVisual = true;
            m_rule.visual = name == "colorScale" ? ConditionalRule::Visual::ColorScale
                          : name == "dataBar"    ? ConditionalRule::Visual::DataBar
                                                 : ConditionalRule::Visual::IconSet;
            // Attributes come as name/value pairs ending at a null name. Only dataBar and iconSet
            // keep listed attributes; colorScale keeps none.
            for (; *attrs; attrs += 2) {
                const std::string_view key = localName(attrs[0]);
                if ((name == "dataBar" && oneOf(key, kDataBarAttributes)) || (name == "iconSet" && oneOf(key, kIconSetAttributes)))
                    m_rule.visualAttributes.emplace_back(std::string(key), attrs[1]);
            }
        }
    } else if (m_inRule && m_inVisual && depth == 5) {
        if (name == "cfvo") {
            RuleThreshold t;
            const char* type = attr(attrs, "type");
            const char* val = attr(attrs, "val");
            t.type = type ? type : "";
            t.value = val ? val : "";
            if (const char* gte = attr(attrs, "gte"))
                t.gte = xmlTrue(gte);
            // A bad threshold marks the whole rule bad rather than being skipped. Skipping it
            // would throw off the threshold and colour counts that endRule compares.
            if (!oneOf(t.type, kThresholdTypes) || t.value.size() > kMaxRuleFormulaLength
                || m_rule.thresholds.size() >= kMaxThresholds)
                m_ruleBad = true;
            else
                m_rule.thresholds.push_back(std::move(t));
        } else if (name == "color") {
            if (m_rule.colours.size() >= kMaxThresholds)
                m_ruleBad = true;
            else
                m_rule.colours.push_back(m_colours.argb(attrs).value_or(0xFF000000u));
        }
    }
    return true;
}

void ConditionalFormatReader::startRule(const char** attrs)
{
    m_inRule = true;
    m_ruleBad = false;
    m_inVisual = false;
    m_rule = {};
    for (; *attrs; attrs += 2) {
        const std::string_view key = localName(attrs[0]);
        const char* value = attrs[1];
        if (key == "type") {
            m_rule.type = value;
        } else if (key == "operator") {
            m_rule.op = value;
        } else if (key == "priority") {
            // A priority that does not parse becomes 0 and sorts first. from_chars also accepts a
            // leading number, so "5x" gives 5.
            const auto res = std::from_chars(value, value + std::strlen(value), m_rule.priority);
            if (res.ec != std::errc())
                m_rule.priority = 0;
        } else if (key == "stopIfTrue") {
            m_rule.stopIfTrue = xmlTrue(value);
        } else if (key == "dxfId") {
            std::size_t id = 0;
            const auto res = std::from_chars(value, value + std::strlen(value), id);
            // An out-of-range dxfId, or one naming an empty look, leaves hasFormat false; the rule
            // itself is still kept.
            if (res.ec == std::errc() && id < m_dxfs.size() && !m_dxfs[id].empty()) {
                const DifferentialFormat& look = m_dxfs[id];
                // Every rule that names a look adds that look's full size again, because each rule
                // stores its own copy.
                m_formatBytes += look.font.size() + look.numFmt.size() + look.rest.size();
                if (m_formatBytes > kMaxFormatBytes)
                    throw SheetError(ErrorKind::LimitExceeded,
                                     "the conditional formats of the sheet hold more than "
                                         + std::to_string(kMaxFormatBytes >> 20) + " MB of cell looks",
                                     "conditional formats");
                m_rule.hasFormat = true;
                m_rule.format = look;
            }
        } else if (oneOf(key, kRuleAttributes)) {
            m_rule.attributes.emplace_back(std::string(key), value);
            // Listed attribute values are decoded in place after copying.
            decodeXString(m_rule.attributes.back().second);
        }
    }
    // An empty or unknown type fails the check. An empty operator is allowed here; cellIs demands
    // one later.
    if (!oneOf(m_rule.type, kRuleTypes) || (!m_rule.op.empty() && !oneOf(m_rule.op, kOperators)))
        m_ruleBad = true;
}

void ConditionalFormatReader::endRule()
{
    m_inRule = false;
    if (m_ruleBad)
        return;
    using Visual = ConditionalRule::Visual;
    const ConditionalRule& r = m_rule;
    const std::size_t thresholds = r.thresholds.size();
    bool sound = true;
    // Each type needs its own shape. A colorScale with 3 cfvo and 3 colours is kept, but 3 cfvo
    // with 2 colours is dropped. A dataBar needs exactly 2 thresholds and 1 colour, and cellIs
    // needs an operator and 1-2 formulas.
    if (r.type == "colorScale")
        sound = r.visual == Visual::ColorScale && thresholds >= 2 && thresholds <= 3 && r.colours.size() == thresholds;
    else if (r.type == "dataBar")
        sound = r.visual == Visual::DataBar && thresholds == 2 && r.colours.size() == 1;
    else if (r.type == "iconSet")
        sound = r.visual == Visual::IconSet && thresholds >= 2 && r.colours.empty();
    else if (r.type == "cellIs")
        sound = r.visual == Visual::None && !r.op.empty() && !r.formulas.empty() && r.formulas.size() <= 2;
    else
        sound = r.visual == Visual::None && r.formulas.size() <= 3 && (r.type != "expression" || !r.formulas.empty());
    if (sound)
        m_format.rules.push_back(std::move(m_rule));
}

bool ConditionalFormatReader::endElement(int depth, std::string_view name)
{
    if (!m_inFormat)
        return false;
    // Closing the depth-2 element ends the block. It is kept only if it is not a pivot block and
    // has both ranges and rules.
    if (depth == 2) {
        m_inFormat = false;
        if (!m_pivot && !m_format.ranges.empty() && !m_format.rules.empty()) {
            // The sort is stable, so rules of equal priority keep their order in the file.
            std::stable_sort(m_format.rules.begin(), m_format.rules.end(),
                             [](const ConditionalRule& a, const ConditionalRule& b) { return a.priority < b.priority; });
            m_into.push_back(std::move(m_format));
        }
    } else if (depth == 3 && m_inRule) {
        endRule();
    } else if (depth == 4 && m_inRule) {
        if (name == "formula" && m_capture) {
            m_capture = false;
            // An empty formula, or one over the limit, marks the rule bad. With limit L, a formula
            // of L+5 bytes is stored as L+1 bytes and fails here.
            if (m_text.size() > kMaxRuleFormulaLength || m_text.empty())
                m_ruleBad = true;
            else
                m_rule.formulas.push_back(std::move(m_text));
            m_text.clear();
        } else {
            m_inVisual = false;
        }
    }
    return true;
}

void ConditionalFormatReader::characters(std::string_view text)
{
    // Text is appended whether or not a formula is open; each formula start clears it. At most
    // kMaxRuleFormulaLength + 1 bytes are kept, which is just enough for endElement to detect an
    // overlong formula.
    if (m_text.size() <= kMaxRuleFormulaLength)
        m_text.append(text.substr(0, kMaxRuleFormulaLength + 1 - m_text.size()));
}

} // namespace sheet::io::xlsx
