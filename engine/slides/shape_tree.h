#pragma once
// Slide assembly: the shape tree of a slide part with its groups, placeholders inherited
// from layout and master, decoration layers, backgrounds and editable texts.
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "slides/colors.h"
#include "slides/package_access.h"
#include "slides/slide_model.h"
#include "slides/xml_query.h"

namespace orvane::slides {

// Where a point inside a group lands on the slide: first offset and scale,
// (x, y) → (dx + sx·x, dy + sy·y), then the turn of the groups around it: flipped and
// rotated (degrees clockwise) about (ox, oy), as a shape's own box is.
struct GroupTransform {
  double dx = 0, dy = 0, sx = 1, sy = 1;
  double ox = 0, oy = 0, rot = 0;
  bool flipH = false, flipV = false;

  bool turns() const { return rot != 0 || flipH || flipV; }
  // (x, y) already offset and scaled, turned onto the slide.
  std::pair<double, double> turn(double x, double y) const;
  // A shape inside the group: its own rotation and flips joined to the group's (its box
  // comes from frameOf).
  void joinTurn(ShapeRecord& shape) const;
};

// Groups nested deeper than this end the load as a failure.
inline constexpr int kMaxGroupDepth = 64;

// Where a walk puts what it finds. Without `shapes` the walk only selects texts (the
// save), doing no fitting and reading no pictures; its decisions stay the same, so the
// texts come out in the same order as at load.
struct WalkTarget {
  std::vector<ShapeRecord>* shapes = nullptr;
  std::vector<std::string>* runs = nullptr;  // text of each editable element
  std::vector<Element>* texts = nullptr;     // the editable elements themselves
  bool skipPlaceholders = false;

  void addTextsIn(const Element& scope) const;
};

using RelsById = std::map<std::string, std::string>;

void walkShapeTree(DeckContext& context, const Element& container, const GroupTransform& transform,
                   const RelsById& rels, const PlaceholderGeoMap& placeholders,
                   const WalkTarget& target, int depth = 0);

std::optional<Frame> frameOf(const std::optional<Element>& xfrm, const GroupTransform& transform);

std::string placeholderKey(const Element& ph);
std::optional<Frame> lookupPlaceholderGeo(const PlaceholderGeoMap* map, const std::string& key);
const PlaceholderGeoMap& placeholderGeoMap(DeckContext& context, const std::string& partName,
                                           bool isLayout);

struct Background {
  bool isImage = false;
  std::string value;  // data URI (possibly empty) or colour
  std::optional<Paint> paint;
  std::optional<Tile> tile;  // a picture repeated as tiles
};
// The background a layout or master part sets itself; each part is read once per deck.
std::optional<Background> resolveBackground(DeckContext& context, const std::string& partName);

const std::vector<ShapeRecord>& decorationLayer(DeckContext& context, const std::string& partName,
                                                int depth);

// One slide as drawn. With `textsOnly`, only its editable texts and background: no shapes,
// no fitting, no pictures of its own, and the same texts. Throws SlidesError for groups
// nested too deeply.
SlideRecord assembleSlide(DeckContext& context, const std::string& slidePart,
                          bool textsOnly = false);

// The editable text elements of a parsed slide part, in the order of its runs.
std::vector<Element> selectEditableTexts(DeckContext& context, const xml::Document& slide,
                                         const PlaceholderGeoMap& layoutPlaceholders);

}  // namespace orvane::slides
