#pragma once
// The fill and outline a placeholder shape takes from the placeholder it stands on when
// its own properties and style name none: the layout's placeholder, and that one's
// master placeholder in turn.
#include <optional>
#include <string>

#include "slides/colors.h"

namespace orvane::slides {

struct PlaceholderLook {
  FillResult fill;                // decided == false: nothing to take
  std::optional<LineStyle> line;  // present: an outline was decided (empty colour: none)
};

// What the layout (then its master) gives a slide placeholder `ph`. Each part is read
// once per deck.
PlaceholderLook inheritedLook(DeckContext& context, const std::string& layoutPart,
                              const Element& ph);

}  // namespace orvane::slides
