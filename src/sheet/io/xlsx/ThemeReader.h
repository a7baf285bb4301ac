#pragma once

#include "sheet/io/xlsx/ColorPalette.h"
#include "sheet/io/xlsx/XmlParser.h"

namespace sheet::io::xlsx {

// The colour scheme of xl/theme/theme1.xml. Colours it does not name keep their default.
class ThemeReader : public XmlHandler {
public:
    explicit ThemeReader(ThemeColors& out) : m_out(out) { m_out = defaultThemeColors(); }
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;

private:
    ThemeColors& m_out;
    bool m_inScheme = false;
    int m_slot = -1;
};

} // namespace sheet::io::xlsx
