#pragma once
// Shape properties of .ppt drawings (OfficeArt property tables) turned into the slide
// model's terms: fills and gradients, outlines with dashes and arrowheads, picture crop,
// and the adjustments of preset shapes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "slides/ppt_records.h"
#include "slides/ppt_text_format.h"
#include "slides/slide_model.h"

namespace orvane::slides::ppt {

struct Properties {
  std::map<uint16_t, uint32_t> values;
  std::map<uint16_t, std::pair<uint64_t, uint32_t>> complex;  // id → (offset, length)

  std::optional<uint32_t> get(uint16_t id) const {
    auto it = values.find(id);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  uint32_t get(uint16_t id, uint32_t fallback) const { return get(id).value_or(fallback); }
  // A boolean of a property set: its value bit, when its "use" bit (16 higher) is set.
  std::optional<bool> flag(uint16_t id, int bit) const {
    auto v = get(id);
    if (!v || !((*v >> (bit + 16)) & 1)) return std::nullopt;
    return ((*v >> bit) & 1) != 0;
  }
};

// Reads an OfficeArtFOPT (or tertiary one) into `into`; later values replace earlier.
void readProperties(const Stream& s, const PptRecord& r, Properties& into);

// An OfficeArtCOLORREF: RGB, or an index into the slide's scheme.
std::optional<std::string> colorRef(uint32_t value, const Scheme& scheme);

// A 16.16 fixed-point property as a number.
double fixedValue(uint32_t value);

// The gradient of a shaded fill (fill types 4-8), from the shape's properties over the
// drawing's defaults; nullopt for any other fill.
std::optional<Paint> gradientOf(const Stream& s, const Properties& props,
                                const Properties& defaults, const Scheme& scheme);

// The outline in `color`: width, dash, caps, joins and arrowheads.
LineStyle lineOf(const Properties& props, const Properties& defaults, const std::string& color);

// The picture crop, when one is set and leaves something to show.
std::optional<Crop> cropOf(const Properties& props);

// The adjustments of the preset a shape type becomes, from its adjust values (or the
// shape type's defaults) in its 21600-unit space, for a box of `w` × `h`.
std::map<std::string, double> presetAdjustments(uint16_t shapeType, const Properties& props,
                                                double w, double h);

// Shape type (MSOSPT) → the preset geometry name of .pptx ("" for a rectangle).
std::string presetOfShapeType(uint16_t shapeType);

}  // namespace orvane::slides::ppt
