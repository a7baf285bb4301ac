#pragma once

#include "sheet/model/SheetRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace sheet::io::xlsx {

// The <dataValidations> of a worksheet part, fed by the sheet reader like
// ConditionalFormatReader. A validation that does not read (no range, a formula too long) is
// left out on its own; those of extensions are not read.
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
    std::string* m_capture = nullptr;
    DataValidation m_item;
};

} // namespace sheet::io::xlsx
