/*
 * Writes a sheet's data validations as one <dataValidations> element. Validations with no range
 * inside the grid are left out, and the whole element is left out when none remain. Empty strings
 * and false flags are omitted, so the reader's defaults apply to them.
 */
#include "sheet/io/xlsx/DataValidationWriter.h"

#include "sheet/io/xlsx/ConditionalFormatWriter.h"
#include "sheet/io/xlsx/XmlOut.h"

#include <string_view>

namespace sheet::io::xlsx {

namespace {

// Unlike the conditional format writer's helper, an empty value writes nothing at all.
void attribute(std::string& out, std::string_view name, std::string_view value)
{
    if (value.empty())
        return;
    out += ' ';
    out += name;
    out += "=\"";
    appendXmlAttribute(out, value);
    out += '"';
}

// Only true flags are written, as "1".
void flag(std::string& out, std::string_view name, bool on)
{
    if (!on)
        return;
    out += ' ';
    out += name;
    out += "=\"1\"";
}

// An empty formula writes no element.
void formula(std::string& out, std::string_view element, const std::string& text)
{
    if (text.empty())
        return;
    out += '<';
    out += element;
    out += '>';
    appendXmlText(out, text);
    out += "</";
    out += element;
    out += '>';
}

} // namespace

void appendDataValidations(std::string& out, const std::vector<DataValidation>& validations)
{
    // The items are built apart from the output because the count attribute comes before them and
    // is known only after filtering.
    std::string items;
    std::size_t count = 0;
    for (const DataValidation& v : validations) {
        const std::string sqref = sqrefText(v.ranges);
        if (sqref.empty())
            continue;
        ++count;
        items += "<dataValidation";
        attribute(items, "type", v.type);
        attribute(items, "errorStyle", v.errorStyle);
        attribute(items, "operator", v.op);
        flag(items, "allowBlank", v.allowBlank);
        flag(items, "showDropDown", v.showDropDown);
        flag(items, "showInputMessage", v.showInputMessage);
        flag(items, "showErrorMessage", v.showErrorMessage);
        attribute(items, "errorTitle", v.errorTitle);
        attribute(items, "error", v.error);
        attribute(items, "promptTitle", v.promptTitle);
        attribute(items, "prompt", v.prompt);
        // sqref is not escaped again: sqrefText builds it from cell references, separators and
        // colons only.
        items += " sqref=\"" + sqref + "\">";
        formula(items, "formula1", v.formula1);
        formula(items, "formula2", v.formula2);
        items += "</dataValidation>";
    }
    if (count == 0)
        return;
    out += "<dataValidations count=\"";
    appendInteger(out, count);
    out += "\">";
    out += items;
    out += "</dataValidations>";
}

} // namespace sheet::io::xlsx
