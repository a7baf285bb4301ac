#pragma once

#include "sheet/model/LegacyPalette.h"
#include "sheet/model/Style.h"

#include <string>

namespace sheet::io::xlsx {

// xl/theme/theme1.xml: the colour scheme that the theme colours of the result refer to. Each
// slot takes the colour the first style using it brought from its own file (the default theme's
// where none did), so theme colours keep showing what they showed in their source. A theme
// colour whose source had a different colour in that slot cannot be both; it goes out as the
// colour it shows (see `fits`).
class ThemeWriter {
public:
    ThemeWriter() : m_colors(defaultThemeColors()) {}

    // Offers a colour in use, in first-use order.
    void take(const Color& c);
    // Whether the colour can be written as a theme colour of this theme.
    bool fits(const Color& c) const;
    std::string xml() const;

private:
    ThemeColors m_colors;
    std::array<bool, 12> m_taken{};
};

} // namespace sheet::io::xlsx
