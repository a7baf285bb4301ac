#pragma once

#include "sheet/model/SheetRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xlsx {

// The <dataValidations> of a worksheet part, fed by the sheet reader like
// ConditionalFormatReader, and those of the extension list (x14:dataValidations, where files
// keep lists on other sheets, their formulas in <xm:f> and ranges in <xm:sqref>). A validation
// that does not read (no range, a formula too long) is left out on its own.
class DataValidationReader {
public:
    explicit DataValidationReader(std::vector<DataValidation>& into) : m_into(into) {}
    bool startElement(int depth, std::string_view name, const char** attrs);
    bool endElement(int depth, std::string_view name);
    bool capturing() const { return m_capture != nullptr; }
    void characters(std::string_view text);

private:
    std::vector<DataValidation>& m_into;
    bool m_inList = false;
    bool m_inItem = false;
    bool m_bad = false;
    bool m_extension = false;   // the extension list's form
    int m_base = 0;             // depth of <dataValidations>
    std::string* m_capture = nullptr;
    std::string* m_formula = nullptr;   // extension form: the formula its <xm:f> fills
    std::string m_sqref;
    DataValidation m_item;
};

} // namespace sheet::io::xlsx
