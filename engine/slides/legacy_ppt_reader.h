#pragma once
// Reader of PowerPoint 97-2003 presentations (.ppt: records in the "PowerPoint Document"
// stream of a compound file): the slide size, the text lines of each slide, and each
// slide's drawing (its shapes, their texts and pictures, the master's background and
// decorations).
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "slides/slide_model.h"

namespace orvane::slides {

// A run of text in one format. Sizes in hundredths of a point.
struct LegacyRun {
  std::string text;
  int size = 1800;
  bool bold = false, italic = false, underline = false;
  std::string color = "#000000";
  std::string font, fontEastAsian;  // typefaces from the document's font list; empty: none
};

// Line or paragraph spacing: a percentage (of one line, or of the font size) or points.
struct LegacySpacing {
  bool percent = true;
  double value = 100;
};

struct LegacyParagraph {
  std::vector<LegacyRun> runs;  // a vertical tab inside a run's text is a line break
  std::string align = "left";   // "left", "center", "right" or "justify"
  int level = 0;
  std::string bullet;  // the bullet character, empty: none
  std::string bulletColor;
  std::string bulletFont;   // empty: the text's
  double bulletSize = 100;  // percent of the text size
  // Where the text's lines start and where the first line (with its bullet) starts
  // relative to them, EMU; absent: by level.
  std::optional<double> marginLeft, indent;
  std::optional<LegacySpacing> lineSpacing, spaceBefore, spaceAfter;
};

// One shape of a legacy slide, in slide coordinates (EMU).
struct LegacyShape {
  double x = 0, y = 0, cx = 0, cy = 0;
  std::string geometry;  // preset name as .pptx names them ("ellipse"…); "" for a rectangle
  std::map<std::string, double> adjust;  // the preset's adjustments, as .pptx stores them
  std::optional<std::string> fill;
  double fillAlpha = 1;
  std::optional<Paint> paint;     // a gradient, drawn instead of `fill`
  std::optional<LineStyle> line;  // colour, width, dash, caps, joins and arrowheads
  double rotation = 0;            // degrees clockwise
  bool flipH = false, flipV = false;
  std::string img;  // picture (or picture fill) as a data URI
  std::optional<Crop> crop;
  bool isPic = false;   // drawn as its picture only
  bool notice = false;  // a picture the page cannot draw (a metafile): the notice box
  std::vector<LegacyParagraph> paragraphs;
  std::string anchor = "t";                                               // "t", "ctr" or "b"
  double insetL = 91440, insetT = 45720, insetR = 91440, insetB = 45720;  // EMU
  bool wrap = true;
  // "", "vert" (top to bottom), "eaVert" (the same with East Asian characters upright)
  // or "vert270" (bottom to top)
  std::string vertical;
  bool wordArt = false;  // text stretched over the shape
};

struct LegacyDrawing {
  std::string bgColor = "#FFFFFF";
  std::optional<Paint> bgPaint;     // a shaded background, drawn over bgColor
  std::vector<LegacyShape> shapes;  // drawing order, the master's decorations first
};

struct LegacyDeck {
  double W = 9144000;  // slide size, EMU, always > 0
  double H = 6858000;
  std::vector<std::vector<std::string>> slides;  // presentation order; lines trimmed, non-empty
  // Parallel to `slides` when the file holds drawings; a slide without a drawing
  // container has an empty, white one. Empty when no slide has a drawing.
  std::vector<LegacyDrawing> drawings;
};

// A compound file that holds no readable presentation. The message is shown to the user
// after "解析失败：".
class LegacyPptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kMissingPptStream = "缺少 PowerPoint Document 流";
inline constexpr const char* kEncryptedPpt = "文件已加密（设有打开密码），暂不支持";
inline constexpr const char* kOldPpt =
    "PowerPoint 95 及更早版本的演示文稿暂不支持，请先另存为 .ppt（97-2003）或 .pptx";

// Reads the whole file. Throws LegacyPptError for a compound file without a presentation
// stream, with an encrypted one, or with one of PowerPoint 95 or older; the compound-file reader's
// ContainerError for bytes that are not a readable compound file. Damaged records give fewer slides
// or lines, never an error.
LegacyDeck readLegacyPpt(std::vector<uint8_t> bytes);

// The same from the streams themselves: "PowerPoint Document" and, when the file has
// them, "Current User" and "Pictures".
LegacyDeck readLegacyPptStreams(const std::vector<uint8_t>& document,
                                const std::optional<std::vector<uint8_t>>& currentUser,
                                const std::optional<std::vector<uint8_t>>& pictures = {});

}  // namespace orvane::slides
