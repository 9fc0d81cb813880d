#pragma once
// Shape outlines as SVG path data: the preset geometries with their adjustment values,
// and custom geometry paths, laid into a box given in points.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "slides/slide_model.h"

namespace orvane::slides {

struct GeometryPath {
  std::string d;  // SVG path data, absolute coordinates
  bool fill = true, stroke = true;
  double shade = 0;  // −1 (black) … 0 (the fill) … 1 (white): the darker or lighter faces
  bool evenOdd = false;
};

// Where an open outline starts or ends, and the direction it points there (unit vector
// pointing out of the path): where arrowheads go.
struct LineEnd {
  double x = 0, y = 0, dx = 0, dy = 0;
  bool valid = false;
};

struct ShapeGeometry {
  std::vector<GeometryPath> paths;
  LineEnd start, end;
};

struct GeometryBox {
  double left = 0, top = 0, width = 0, height = 0;
};

// The outline of preset `name` in the box; an unknown name gives the rectangle.
ShapeGeometry presetGeometry(std::string_view name, const GeometryBox& box,
                             const std::map<std::string, double>& adjust);

// Custom geometry paths, each scaled from its own coordinate space into the box.
ShapeGeometry customGeometry(const std::vector<CustomPath>& paths, const GeometryBox& box);

bool isKnownPreset(std::string_view name);

}  // namespace orvane::slides
