#pragma once
// Theme colours, colour resolution and fills of shapes and table cells.
#include <map>
#include <optional>
#include <string>

#include "slides/package_access.h"
#include "slides/xml_query.h"

namespace orvane::slides {

// Builds the context's colour map and theme colours from `masterPart` and its theme,
// once per deck; does nothing once built or when the name is empty.
void loadThemeColors(DeckContext& context, const std::string& masterPart);

// The colour held by a colour container (solidFill, gs, bgRef…) as "#RRGGBB", or nothing.
// Only "#" and six hex digits ever come out.
std::optional<std::string> resolveColor(const DeckContext& context,
                                        const std::optional<Element>& container);

struct FillResult {
  std::optional<std::string> fill;  // solid colour
  std::optional<std::string> img;   // picture fill, data URI
};

// The fill named by the first fill child (solidFill, gradFill, blipFill, noFill) of an
// spPr or tcPr.
FillResult resolveFill(DeckContext& context, const std::optional<Element>& properties,
                       const std::map<std::string, std::string>& relsById);

// "#" and six hex digits, upper-cased; nothing for any other text.
std::optional<std::string> hexColor(std::string_view sixDigits);

}  // namespace orvane::slides
