#pragma once
// Colours as workbooks name them: palette indexes (BIFF and SpreadsheetML share the
// 64-entry palette), theme colours with a tint, and RGB. All resolve to opaque 0xFFRRGGBB.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sheet/workbook.h"

namespace orvane::sheet {

// Palette indexes 0-63; a workbook may replace entries 8-63.
using Palette = std::array<Argb, 64>;
Palette defaultPalette();

// The twelve theme colours in SpreadsheetML's theme index order (lt1, dk1, lt2, dk2,
// accent1-6, hlink, folHlink).
using ThemeColors = std::array<Argb, 12>;
ThemeColors defaultThemeColors();

// A palette entry; 64 and above (system colours, "automatic") give kAutoColor.
Argb paletteColor(const Palette& palette, uint32_t index);

// Lightens (tint > 0) or darkens (tint < 0) a colour by its luminance, as tints do.
Argb applyTint(Argb color, double tint);

// "FF1F497D" or "1F497D" (the alpha is ignored); nothing for malformed text.
std::optional<Argb> parseRgbHex(std::string_view hex);

// The theme colours of a DrawingML theme part (its clrScheme).
ThemeColors parseThemeColors(std::string_view themeXml);

}  // namespace orvane::sheet
