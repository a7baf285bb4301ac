#pragma once

#include "sheet/model/LegacyPalette.h"
#include "sheet/model/Style.h"

#include <cstdint>
#include <optional>

namespace sheet::io::xlsx {

using sheet::ThemeColors;
using sheet::applyTint;
using sheet::defaultIndexedColor;
using sheet::defaultThemeColors;

// The 0xRRGGBB a colour shows as, or nullopt for automatic colours. Theme colours that a reader
// resolved against its file's own theme carry that colour in `argb` (alpha set); others fall
// back on the default theme.
std::optional<std::uint32_t> resolveColor(const Color& color);

} // namespace sheet::io::xlsx
