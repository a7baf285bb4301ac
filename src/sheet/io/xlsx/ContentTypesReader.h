#pragma once

#include "sheet/io/xlsx/XmlParser.h"

#include <string>
#include <unordered_map>

namespace sheet::io::xlsx {

// The package's [Content_Types].xml: content type by part name and by extension.
struct ContentTypes {
    std::unordered_map<std::string, std::string> overrides;  // key: part name, lower case, no leading "/"
    std::unordered_map<std::string, std::string> defaults;   // key: extension, lower case

    // Content type of a part name ("xl/workbook.xml"); empty when the package names none.
    std::string typeOf(std::string_view partName) const;
};

class ContentTypesReader : public XmlHandler {
public:
    explicit ContentTypesReader(ContentTypes& out) : m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override;

private:
    ContentTypes& m_out;
};

} // namespace sheet::io::xlsx
