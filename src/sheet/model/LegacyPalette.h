#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace sheet {

// Colours both file formats share (0xRRGGBB): the legacy 64-colour palette that indexed colours
// name, the default Office theme, and the tint rule.

// Entries 0-7 repeat 8-15; 64 and 65 are the system colours, which stay automatic.
const std::array<std::uint32_t, 64>& legacyPalette();
std::optional<std::uint32_t> defaultIndexedColor(std::uint32_t index);

// Theme colours in the order cells refer to them: 0 lt1, 1 dk1, 2 lt2, 3 dk2, 4-9 accent1-6,
// 10 hlink, 11 folHlink.
using ThemeColors = std::array<std::uint32_t, 12>;

// The theme every new workbook of ours carries (the Office 2007 one).
const ThemeColors& defaultThemeColors();

// Lightens (tint > 0) or darkens (tint < 0) a colour the way spreadsheet tints do: in HLS space,
// on the luminance only.
std::uint32_t applyTint(std::uint32_t rgb, double tint);

} // namespace sheet
