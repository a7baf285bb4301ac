#pragma once

#include "sheet/model/Style.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sheet::io::xlsx {

// Theme colours in the order cells refer to them: 0 lt1, 1 dk1, 2 lt2, 3 dk2, 4-9 accent1-6,
// 10 hlink, 11 folHlink (0xRRGGBB).
using ThemeColors = std::array<std::uint32_t, 12>;

// The theme every new workbook of ours carries (the Office 2007 one).
const ThemeColors& defaultThemeColors();

// The legacy 64-colour palette (0xRRGGBB); 64 and 65 are the system colours, which stay automatic.
std::optional<std::uint32_t> defaultIndexedColor(std::uint32_t index);

// Lightens (tint > 0) or darkens (tint < 0) a colour the way spreadsheet tints do: in HLS space,
// on the luminance only.
std::uint32_t applyTint(std::uint32_t rgb, double tint);

// The 0xRRGGBB a colour shows as, or nullopt for automatic colours. Theme colours that a reader
// resolved against its file's own theme carry that colour in `argb` (alpha set); others fall
// back on the default theme.
std::optional<std::uint32_t> resolveColor(const Color& color);

} // namespace sheet::io::xlsx
