#pragma once

#include "sheet/io/xlsx/XmlParser.h"
#include "sheet/model/LegacyPalette.h"
#include "sheet/model/SheetRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheet::io::xlsx {

// How a package's colours read: its theme and, when it brings one, its own indexed palette.
struct RuleColours {
    ThemeColors theme = defaultThemeColors();
    std::vector<std::uint32_t> palette;

    // The ARGB colour a <color>-like element names (rgb, theme, indexed, with a tint), or
    // nullopt for an automatic or unreadable one.
    std::optional<std::uint32_t> argb(const char** attrs) const;
};

// The <dxfs> of xl/styles.xml: the differential formats conditional formats point at. The
// styles reader hands it every event inside <dxfs>, depth counted from <dxfs> (1). What the
// model keeps of a format is re-spelt from a fixed vocabulary, so nothing the file invents
// reaches a result; a format past the size limit is kept empty.
class DxfReader {
public:
    void startElement(int depth, std::string_view name, const char** attrs);
    // The formats in file order; colours need the palette, which comes later in the part.
    std::vector<DifferentialFormat> finish(const RuleColours& colours);

    // An element of a format as read, depth counted from the format's own children (1).
    struct Element {
        int depth;
        std::string name;
        std::vector<std::pair<std::string, std::string>> attrs;
    };

private:
    std::vector<std::vector<Element>> m_formats;
    std::vector<bool> m_tooLarge;
    std::size_t m_elements = 0;
};

} // namespace sheet::io::xlsx
