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

namespace orvane::slides {

class TextMeasurer;
struct TextStyleCache;

// Per-cell overrides of a table or chart grid; an empty field falls back to the frame.
struct CellStyle {
  std::optional<std::string> fill;   // cell background colour
  std::optional<std::string> img;    // cell picture fill, data URI
  std::optional<double> sz;          // text size, hundredths of a point
  std::optional<std::string> align;  // "left", "center" or "right"
  std::optional<std::string> color;  // text colour
};

// The grid of a table frame or of a chart shown as a table. The number of columns
// drawn is the number of cells in the first row.
struct TableData {
  std::vector<double> colW;                    // only the ratios matter
  std::vector<std::vector<std::string>> rows;  // cell paragraphs joined by "\n"
  std::vector<std::vector<CellStyle>> cells;   // parallel to rows
  std::vector<double> rowHs;                   // EMU, 0 where not given; may be empty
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
  // The text as the deck designs it; when present it is drawn instead of `lines`.
  std::optional<TextBlock> text;
};

// One slide as drawn.
struct SlideRecord {
  double W = 12192000, H = 6858000;
  std::string bgColor = "#FFFFFF";
  std::string bgImg;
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
  // Slide text: the text styles read from the deck's parts, the slide being assembled
  // (its layout, its number for slide-number fields) and the date date fields show
  // (empty: today's).
  std::shared_ptr<TextStyleCache> textStyles;
  std::string textLayout;
  int slideNumber = 0;
  std::string today;
};

}  // namespace orvane::slides
