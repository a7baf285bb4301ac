/*
 * Supplies the fixed 64-entry indexed palette and the default theme colours. It applies a tint by
 * converting RGB to hue, saturation and lightness, moving the lightness, and converting back.
 * hueToRgb does that last step.
 */
#include "sheet/model/LegacyPalette.h"

#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

constexpr std::array<std::uint32_t, 64> kIndexed = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

double hueToRgb(double p, double q, double t)
{
    // Hue offsets of plus or minus a third can step outside 0..1, and one wrap brings them back.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

const std::array<std::uint32_t, 64>& legacyPalette() { return kIndexed; }

const ThemeColors& defaultThemeColors()
{
    static const ThemeColors colors = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                       0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
    return colors;
}

std::optional<std::uint32_t> defaultIndexedColor(std::uint32_t index)
{
    if (index < 64)
        return kIndexed[index];
    return std::nullopt;
}

std::uint32_t applyTint(std::uint32_t rgb, double tint)
{
    // With no tint, or a NaN or infinite one, the colour comes back unchanged except that any bits
    // above the 24 colour bits are dropped.
    if (tint == 0.0 || !std::isfinite(tint))
        return rgb & 0xFFFFFF;
    tint = std::clamp(tint, -1.0, 1.0);
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    // Negative tints scale lightness toward 0 and positive ones toward 1. For example, black (l 0)
    // with tint 0.5 becomes l 0.5, and 0.5*255 rounds to 128, giving 0x808080.
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    double r2 = l, g2 = l, b2 = l;
    // A grey (s 0) skips the hue step, so all three channels take the new lightness.
    if (s != 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r2 = hueToRgb(p, q, h + 1.0 / 3);
        g2 = hueToRgb(p, q, h);
        b2 = hueToRgb(p, q, h - 1.0 / 3);
    }
    // Values are clamped before rounding, so results pushed just outside 0..1 still give a valid
    // byte.
    auto byte = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (byte(r2) << 16) | (byte(g2) << 8) | byte(b2);
}

} // namespace sheet
