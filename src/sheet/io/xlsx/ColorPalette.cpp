/*
 * Resolves a model colour to the 0xRRGGBB it shows as, applying its tint wherever a colour
 * results.
 */
#include "sheet/io/xlsx/ColorPalette.h"

namespace sheet::io::xlsx {

std::optional<std::uint32_t> resolveColor(const Color& color)
{
    switch (color.kind) {
    case Color::Kind::Auto:
        return std::nullopt;
    case Color::Kind::Rgb:
        return applyTint(color.argb & 0xFFFFFF, color.tint);
    case Color::Kind::Theme: {
        std::uint32_t base;
        // A nonzero alpha byte marks a theme colour that a reader already resolved. For example,
        // argb 0xFF123456 gives base 0x123456, and `theme` is ignored.
        if (color.argb >> 24)
            base = color.argb & 0xFFFFFF;
        else if (color.theme < defaultThemeColors().size())
            base = defaultThemeColors()[color.theme];
        else
            return std::nullopt;
        return applyTint(base, color.tint);
    }
    case Color::Kind::Indexed:
        if (auto rgb = defaultIndexedColor(color.indexed))
            return applyTint(*rgb, color.tint);
        return std::nullopt;
    }
    // Reached only when `kind` holds a value outside the listed enumerators.
    return std::nullopt;
}

} // namespace sheet::io::xlsx
