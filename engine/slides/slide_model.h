#pragma once
// The in-memory model of a presentation as it is drawn: slides made of positioned
// shapes. Geometry in EMU (914400 per inch, 12700 per point; fractional after group
// scaling), font sizes in hundredths of a point, colours as "#" and six hex digits,
// pictures as data URIs (empty: none).
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::zip {
class Package;
}
namespace orvane::xml {
class Document;
}

namespace orvane::slides {

class TextMeasurer;
struct TextStyleCache;
struct TextBlock;
struct PlaceholderLookCache;

// One colour stop of a gradient; `pos` 0..1 along the gradient.
struct GradientStop {
  double pos = 0;
  std::string color;  // "#RRGGBB"
  double alpha = 1;
};

// A fill beyond one solid colour: a linear or radial gradient, or a two-colour pattern.
struct Paint {
  std::string kind;  // "linear", "radial" or "pattern"
  std::vector<GradientStop> stops;
  double angle = 0;      // linear: degrees clockwise from left→right
  std::string pattern;   // pattern: the preset name (pct50, ltHorz, …)
  std::string fg, bg;    // pattern colours
};

// The outline of a shape. Widths in EMU.
struct LineStyle {
  std::string color;  // "#RRGGBB"; empty: no outline
  double alpha = 1;
  double width = 9525;
  std::string dash;   // preset dash name (dash, sysDot, lgDashDot…); empty: solid
  std::string cap;    // "flat", "rnd", "sq"
  std::string join;   // "round", "bevel", "miter"
  std::string head, tail;  // arrowhead types at the start and the end of the path
  std::string headW, headLen, tailW, tailLen;  // "sm", "med", "lg"
};

// One path of a custom geometry in its own coordinate space (w × h; 0 means the shape box).
struct PathCommand {
  char op = 'M';  // M, L, C (cubic), Q (quadratic), A (arcTo: wR hR stAng swAng), Z
  std::vector<double> v;
};
struct CustomPath {
  double w = 0, h = 0;
  bool fill = true, stroke = true;
  std::vector<PathCommand> cmds;
};

// The part of a picture that is shown: fractions cut from each side (negative: padding).
struct Crop {
  double l = 0, t = 0, r = 0, b = 0;
};

// A picture fill repeated as tiles instead of stretched: the tile's offset (EMU) and
// scale (1 = the picture's own size), with its mirroring ("none", "x", "y", "xy").
struct Tile {
  double tx = 0, ty = 0, sx = 1, sy = 1;
  std::string flip;
  double pictureW = 0, pictureH = 0;  // the picture's own size in EMU (96 dpi pixels)
};

// Shadow and glow around a shape, its picture or its text. Lengths in EMU.
struct Shadow {
  double blur = 0, dist = 0, dir = 0;  // dir: degrees clockwise from →
  std::string color = "#000000";
  double alpha = 1;
};
struct Glow {
  double radius = 0;
  std::string color;
  double alpha = 1;
};
struct Effects {
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  double softEdge = 0;  // the radius over which the shape's edges fade out, EMU
};

// A trend fitted to a series' cached values and drawn over it.
struct Trendline {
  std::string type = "linear";  // linear, exp, log, poly, power, movingAvg
  int order = 2;                // poly: 2..6
  int period = 2;               // movingAvg: points averaged
  double forward = 0, backward = 0;  // extension beyond the data, in x units
  std::optional<double> intercept;   // linear, exp, poly: the curve's value at x = 0
  std::string color;                 // "#RRGGBB", or empty: the series' colour
  double width = 19050;              // EMU
  std::string dash;                  // preset dash name; empty: solid
  bool showEquation = false, showRSquared = false;
  std::string name;  // its legend entry's own name; empty: made from its kind and series
};

// A chart drawn from the values its part caches.
struct ChartSeriesData {
  std::string name;
  std::string color;                 // "#RRGGBB" as stored, or empty: the palette
  std::vector<std::string> pointColors;  // per-point colours (pies), "" where not set
  std::vector<double> vals, xs;      // NaN: missing; xs only for scatter
  std::string kind;                  // bar, line, pie, doughnut, area, scatter
  bool marker = false;
  bool line = true;  // scatter: points joined by a line
  std::optional<std::string> labelFormat;  // data labels shown, with this format code
  bool secondary = false;  // measured on the secondary value axis
  std::vector<Trendline> trendlines;
};
struct ChartData {
  std::string title;
  std::string barDir = "col";    // "col" or "bar"
  std::string grouping = "clustered";  // clustered, stacked, percentStacked, standard
  std::vector<std::string> cats;
  std::vector<ChartSeriesData> series;
  std::string valueFormat = "General";
  std::string legendPos;  // "", "r", "l", "t", "b"
  bool showValueAxis = true, showCategoryAxis = true, gridlines = true;
  double holeSize = 0;  // doughnut hole, 0..0.9
  std::optional<double> minValue, maxValue;
  std::string valueAxisTitle, categoryAxisTitle;
  // The secondary value axis, on the right, of the series marked secondary.
  std::string secondaryAxisTitle, secondaryFormat = "General";
  bool showSecondaryAxis = true;
  std::optional<double> secondaryMin, secondaryMax;
  bool valueAxisRight = false;  // drawing the secondary series: their axis stands right
};

// Per-cell overrides of a table or chart grid; an empty field falls back to the frame.
struct CellStyle {
  std::optional<std::string> fill;   // cell background colour
  std::optional<std::string> img;    // cell picture fill, data URI
  std::optional<double> sz;          // text size, hundredths of a point
  std::optional<std::string> align;  // "left", "center" or "right"
  std::optional<std::string> color;  // text colour
  // Merged cells: a cell spanning several grid cells, or a cell covered by one.
  int gridSpan = 1, rowSpan = 1;
  bool covered = false;
  // Cell borders (left, right, top, bottom); empty colour: none.
  LineStyle borderL, borderR, borderT, borderB;
  bool bold = false;
  std::string anchor;  // vertical placement of designed cells: "t", "ctr", "b"
  bool noFill = false; // the cell itself asks for no fill: its style's fill stays off
  // The cell's text as the deck designs it, laid out in the cell's width from its top;
  // when present it is drawn instead of the row's plain text.
  std::shared_ptr<const TextBlock> text;
};

// The grid of a table frame or of a chart shown as a table. The number of columns
// drawn is the number of cells in the first row.
struct TableData {
  std::vector<double> colW;                    // only the ratios matter
  std::vector<std::vector<std::string>> rows;  // cell paragraphs joined by "\n"
  std::vector<std::vector<CellStyle>> cells;   // parallel to rows
  std::vector<double> rowHs;                   // EMU, 0 where not given; may be empty
  // A table as the deck designs it: its cells' own borders instead of the plain grid,
  // merged cells, cells' insets, and rows that grow with their text.
  bool designed = false;
};

// A piece of a laid-out text line drawn in one style.
struct TextSpan {
  std::string text;
  std::string color = "#1A2233";
  double size = 18;  // points
  bool bold = false, italic = false, underline = false, strike = false;
  std::string font;           // the deck's typeface; empty: the slide fonts alone
  std::string fontEastAsian;  // its typeface for Chinese and Japanese characters
  double baselineShift = 0;   // points; positive raises (superscript)
  // Where the span starts, points from the text frame's left edge (after a tab, or in a
  // justified line); else it follows the span before it.
  std::optional<double> x;

  bool operator==(const TextSpan&) const = default;
};

// One drawn line of a text body: a bullet, or the text of a line of a paragraph.
struct TextLine {
  double x = 0;                  // points from the text frame's left edge, where `anchor` stands
  double baseline = 0;           // points from the text frame's top edge
  std::string anchor = "start";  // "start", "middle" or "end"
  std::vector<TextSpan> spans;
  bool bullet = false;  // a paragraph's bullet or number
};

// A text body laid out in its box: lines with runs of their own styles. The text frame
// is the shape's box, turned for vertical text.
struct TextBlock {
  std::vector<TextLine> lines;
  int rotation = 0;  // 0, 90 (top to bottom) or 270 (bottom to top)
  // East Asian vertical text (rotation 90): Chinese and Japanese characters stand upright
  // down each column, other text turns with the column.
  bool upright = false;
  double height = 0;  // points the text takes, its insets included
};

// One positioned thing on a slide.
struct ShapeRecord {
  double x = 0, y = 0, cx = 0, cy = 0;
  bool isPic = false;
  std::vector<std::string> lines;  // as drawn: already broken and fitted
  std::string color = "#1A2233";
  int fontSize = 1800;
  bool bold = false;
  std::string align = "left";         // "left", "center" or "right"
  std::optional<std::string> anchor;  // "t", "ctr" or "b"; absent counts as "ctr"
  std::string img;                    // picture or picture fill
  std::optional<std::string> fill;    // solid fill of the box
  bool rounded = false;
  std::optional<TableData> table;          // table and chart frames
  std::optional<std::string> placeholder;  // the box for an object that is not drawn

  // Drawing as designed. Left at their defaults the shape is the plain box above.
  std::string geometry;                  // preset name ("ellipse", "rightArrow"…); "" = rect
  std::map<std::string, double> adjust;  // adjustment values as stored ("adj" → 16667)
  std::vector<CustomPath> customPaths;   // custom geometry; replaces the preset
  double fillAlpha = 1;
  std::optional<Paint> paint;            // gradient or pattern, drawn instead of `fill`
  std::optional<LineStyle> line;
  double rot = 0;                        // degrees clockwise
  bool flipH = false, flipV = false;
  std::optional<Crop> crop;              // pictures and picture fills
  std::optional<Tile> tile;              // a picture fill repeated as tiles
  std::optional<Effects> effects;        // on the whole shape
  std::optional<Effects> textEffects;    // on its text alone (the runs ask for them)
  std::optional<ChartData> chart;        // a chart drawn as a chart
  // The text as the deck designs it; when present it is drawn instead of `lines`.
  std::optional<TextBlock> text;
};

// One slide as drawn.
struct SlideRecord {
  double W = 12192000, H = 6858000;
  std::string bgColor = "#FFFFFF";
  std::string bgImg;
  std::optional<Tile> bgTile;  // the background picture repeated as tiles
  std::optional<Paint> bgPaint;  // gradient background, drawn over bgColor
  std::vector<ShapeRecord> shapes;  // drawing order: later ones lie on top
  std::vector<std::string> runs;    // editable texts, in write-back order
};

// The box of a shape on a slide, EMU.
struct Frame {
  double x = 0, y = 0, cx = 0, cy = 0;
};

// Placeholder key ("title#", "body#1") → frame as written in a layout or master.
using PlaceholderGeoMap = std::map<std::string, Frame>;

// A part's own background: a picture part (charged as a picture each time a slide uses
// it) or a colour.
struct BackgroundSource {
  bool isImage = false;
  std::string value;  // picture part name, or colour
  std::optional<Paint> paint;  // a gradient or pattern (value: its first colour)
  std::optional<Tile> tile;    // a picture repeated as tiles (its size found once drawn)
};

// One per opened package; its caches only grow while the deck is open.
struct DeckContext {
  const zip::Package* zip = nullptr;
  std::map<std::string, PlaceholderGeoMap> phCache;
  std::map<std::string, std::string> imgCache;  // empty string: missing or refused part
  std::map<std::string, std::vector<ShapeRecord>> shapeCache;  // decoration layers
  std::optional<std::map<std::string, std::string>> themeMap;  // "accent1" → "4472C4"
  std::optional<std::map<std::string, std::string>> clrMap;    // "bg1" → "lt1"
  double W = 12192000, H = 6858000;
  const TextMeasurer* measurer = nullptr;  // none: the width estimate
  // Pictures handed to slide records: a picture used again is copied again, so the
  // bytes of such repeats are bounded.
  std::map<std::string, bool> picturesHandedOut;
  std::size_t repeatedPictureBytes = 0;
  // Read once per deck rather than once per slide that uses them: the master of each
  // layout ("" for none), and the background of each layout and master.
  std::map<std::string, std::string> masterOfLayout;
  std::map<std::string, std::optional<BackgroundSource>> bgCache;
  // Each master has its own theme: the colour maps and the parsed theme of each master
  // read so far, and which master the slide being assembled stands on.
  struct ThemeData {
    std::map<std::string, std::string> clrMap, themeMap;
    std::shared_ptr<const xml::Document> theme;  // for the style matrix and fonts
    std::map<std::string, std::string> themeRels;  // the theme's pictures, by id
  };
  std::map<std::string, ThemeData> themes;
  std::string currentMaster;
  const ThemeData* currentTheme() const {
    auto it = themes.find(currentMaster);
    return it == themes.end() ? nullptr : &it->second;
  }
  // Slide text: the text styles read from the deck's parts, the slide being assembled
  // (its layout, its number for slide-number fields) and the date date fields show
  // (empty: today's).
  std::shared_ptr<TextStyleCache> textStyles;
  // The fills and outlines layout and master placeholders hand down, read once per part.
  std::shared_ptr<PlaceholderLookCache> placeholderLooks;
  // Table style definitions, parsed the first time a table names a style: the deck's
  // ppt/tableStyles.xml (null: none, or unreadable) and the built-in ones by id.
  std::optional<std::shared_ptr<const xml::Document>> deckTableStyles;
  std::map<std::string, std::shared_ptr<const xml::Document>> builtInTableStyles;
  std::string textLayout;
  int slideNumber = 0;
  std::string today;
};

}  // namespace orvane::slides
