/*
 * Collects data validations from a worksheet's element events. startElement claims
 * <dataValidations> at depth 2 (plain form) or depth 4 (extension form) and records that depth as
 * the base. Every event inside is claimed until endElement closes the base depth. Each
 * <dataValidation> is reset and filled from its attributes. Formula and extension sqref text is
 * gathered through characters() into whichever string m_capture points to. The item is kept at its
 * end only if its type, operator and error style are in the lists, no formula passed the length
 * limit, and at least one range reads.
 */
#include "sheet/io/xlsx/DataValidationReader.h"

#include "sheet/io/xlsx/ConditionalFormatReader.h"
#include "sheet/io/xlsx/WorkbookReader.h"
#include "sheet/io/xlsx/XString.h"
#include "sheet/io/xlsx/XmlParser.h"

#include <algorithm>

namespace sheet::io::xlsx {

namespace {

// True when s equals one of the names.
template <std::size_t N>
bool oneOf(std::string_view s, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return s == n; });
}

// What the writer may give back: any other value would make the result invalid.
constexpr const char* kTypes[] = {"", "none", "whole", "decimal", "list", "date", "time", "textLength", "custom"};
constexpr const char* kOperators[] = {"", "between", "notBetween", "equal", "notEqual", "lessThan", "lessThanOrEqual",
                                      "greaterThan", "greaterThanOrEqual"};
constexpr const char* kErrorStyles[] = {"", "stop", "warning", "information"};

} // namespace

bool DataValidationReader::startElement(int depth, std::string_view name, const char** attrs)
{
    // Outside a list, only the opening element is taken. Returning false leaves the event to the
    // sheet reader's other handlers.
    if (!m_inList) {
        // <worksheet><extLst><ext><x14:dataValidations> for the extension form.
        if ((depth != 2 && depth != 4) || name != "dataValidations")
            return false;
        m_inList = true;
        m_base = depth;
        m_extension = depth == 4;
        return true;
    }
    if (depth == m_base + 1 && name == "dataValidation") {
        m_inItem = true;
        m_bad = false;
        m_item = {};
        m_sqref.clear();
        // attrs holds name/value pairs ending in a null. Keys are compared by local name, so
        // prefixed attributes match too.
        for (; *attrs; attrs += 2) {
            const std::string_view key = localName(attrs[0]);
            const char* v = attrs[1];
            if (key == "type") m_item.type = v;
            else if (key == "operator") m_item.op = v;
            else if (key == "errorStyle") m_item.errorStyle = v;
            else if (key == "allowBlank") m_item.allowBlank = xmlTrue(v);
            else if (key == "showDropDown") m_item.showDropDown = xmlTrue(v);
            else if (key == "showInputMessage") m_item.showInputMessage = xmlTrue(v);
            else if (key == "showErrorMessage") m_item.showErrorMessage = xmlTrue(v);
            else if (key == "errorTitle") m_item.errorTitle = v;
            else if (key == "error") m_item.error = v;
            else if (key == "promptTitle") m_item.promptTitle = v;
            else if (key == "prompt") m_item.prompt = v;
            else if (key == "sqref") parseSqref(v, m_item.ranges);
        }
        // Messages store line breaks and other controls as "_xHHHH_".
        for (std::string* text : {&m_item.errorTitle, &m_item.error, &m_item.promptTitle, &m_item.prompt})
            decodeXString(*text);
        // "none" is stored as empty, so both spellings compare equal and the writer leaves the
        // attribute out.
        if (m_item.type == "none")
            m_item.type.clear();
        // A bad item is still read through to its end so that its children are consumed; it is
        // only dropped there.
        if (!oneOf(m_item.type, kTypes) || !oneOf(m_item.op, kOperators) || !oneOf(m_item.errorStyle, kErrorStyles))
            m_bad = true;
    } else if (m_inItem && depth == m_base + 2 && (name == "formula1" || name == "formula2")) {
        std::string* formula = name == "formula1" ? &m_item.formula1 : &m_item.formula2;
        formula->clear();
        // In the extension form, the formula text sits in a child <xm:f>, so only the target is
        // remembered here. In the plain form the element's own text is the formula.
        if (m_extension)
            m_formula = formula;
        else
            m_capture = formula;
    } else if (m_inItem && m_extension && depth == m_base + 2 && name == "sqref") {
        m_capture = &m_sqref;
    } else if (m_inItem && m_extension && depth == m_base + 3 && name == "f" && m_formula) {
        // An <xm:f> fills the formula its parent element named. With no such parent, m_formula is
        // null and nothing is captured.
        m_capture = m_formula;
    }
    return true;
}

bool DataValidationReader::endElement(int depth, std::string_view /*name*/)
{
    if (!m_inList)
        return false;
    if (depth == m_base) {
        m_inList = false;
    } else if (depth == m_base + 1 && m_inItem) {
        m_inItem = false;
        if (m_extension)
            parseSqref(m_sqref, m_item.ranges);
        if (!m_bad && !m_item.ranges.empty())
            m_into.push_back(std::move(m_item));
    } else if (depth > m_base + 1 && m_capture) {
        // characters() keeps at most one byte over the limit, so a size above it means the text
        // was too long. With the limit at 8192, a 9000-byte formula is stored as 8193 bytes and
        // marks the item bad.
        if (m_capture != &m_sqref && m_capture->size() > kMaxRuleFormulaLength)
            m_bad = true;
        m_capture = nullptr;
        // Closing an <xm:f> keeps m_formula; closing a formula element one level up ends it.
        m_formula = depth == m_base + 2 ? nullptr : m_formula;
    } else if (depth == m_base + 2) {
        // Closing a formula element that captured nothing itself (the extension form) clears the
        // target, so a later stray <xm:f> fills nothing.
        m_formula = nullptr;
    }
    return true;
}

void DataValidationReader::characters(std::string_view text)
{
    // Range text is appended whole, with no cap.
    if (m_capture == &m_sqref)
        m_sqref.append(text);   // as long as the file makes it
    else if (m_capture->size() <= kMaxRuleFormulaLength)
        m_capture->append(text.substr(0, kMaxRuleFormulaLength + 1 - m_capture->size()));
}

} // namespace sheet::io::xlsx
