#pragma once
// Text measurement, line breaking and fitting for slide text. Every width, height and size
// here is in points; texts are UTF-8 and handled as sequences of code points.
//
// Widths come from a TextMeasurer (in the page: the web view's canvas) or, when none is
// given or it cannot measure, from a fixed estimate. All widths go through one width
// cache shared by the whole process, so a measurer is asked once per distinct
// (weight, size to two decimals, text). The cache holds one measurer's widths at a time:
// measuring with another (or with none) empties it first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::slides {

// A block of n lines at size s is n * s * kLineHeightFactor points high.
inline constexpr double kLineHeightFactor = 1.25;

// The font list every slide text is measured and drawn with (CSS font-family syntax).
inline constexpr std::string_view kSlideFontFamilies =
    "\"PingFang SC\", \"Microsoft YaHei\", sans-serif";

// The width cache is emptied whole when it holds more than this many entries.
inline constexpr std::size_t kWidthCacheLimit = 30000;

// How a run of slide text looks to the measurer: weight, slant and the deck's own
// typeface, which goes before kSlideFontFamilies (empty: those alone).
struct FontStyle {
  bool bold = false;
  bool italic = false;
  std::string_view family;
};

// Something that measures the advance width of a text in kSlideFontFamilies.
class TextMeasurer {
 public:
  TextMeasurer();
  virtual ~TextMeasurer() = default;
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // Width in points of `text` at `sizePt` points, bold or normal; nullopt when it cannot
  // measure (the estimate then serves).
  virtual std::optional<double> measure(std::string_view text, double sizePt, bool bold) const = 0;
  // The same for a styled run; a measurer that knows no slant or typeface measures the
  // weight alone.
  virtual std::optional<double> measureStyled(std::string_view text, double sizePt,
                                              const FontStyle& style) const {
    return measure(text, sizePt, style.bold);
  }

  // Distinct for every measurer ever created, so the cache never mixes two measurers'
  // widths even when a new one reuses an old one's address.
  uint64_t serial() const { return serial_; }

 private:
  uint64_t serial_;
};

// The CSS font shorthand a canvas measures with: "bold " when bold, the size in points at
// full precision (the shortest plain decimal that reads back as the same number) followed
// by "pt", then kSlideFontFamilies. Example: "bold 10.5pt \"PingFang
// SC\", \"Microsoft YaHei\", sans-serif".
std::string cssFont(double sizePt, bool bold);
// The same with "italic " first and the run's typeface, quoted, before the slide fonts.
std::string cssFont(double sizePt, const FontStyle& style);

// A deck typeface as a quoted CSS family name, or empty when it holds characters a family
// name should not (quotes, brackets, semicolons, control characters…) or is too long.
std::string quotedFamily(std::string_view typeface);

// The estimate: a code point at U+2E80 or above counts 1, any other 0.56; the width is
// that sum times the size. Invalid UTF-8 counts one U+FFFD per bad byte.
double estimateTextWidth(std::string_view text, double sizePt);

// Width of `text` through the process-wide cache; `measurer` may be null (estimate).
double textWidth(std::string_view text, double sizePt, bool bold,
                 const TextMeasurer* measurer = nullptr);

// One character to be placed on a line, with its width.
struct BreakUnit {
  char32_t c;
  double width;
};

// Where lines after the first begin (indices into `units`). A line feed ends a line.
// Words of space-separated scripts break at spaces and after hyphens between letters;
// a word wider than a whole line breaks inside. Chinese and Japanese break between any
// two characters, keeping no-break-before characters off a line's start and
// no-break-after characters off its end by carrying one character to the next line;
// where the scripts meet, a line may break between them. White space never overflows a
// line: it hangs past the end.
std::vector<std::size_t> lineStarts(const std::vector<BreakUnit>& units, double firstMaxWidth,
                                    double maxWidth);

// Width of a styled run through the same cache (keys carry slant and typeface).
double styledTextWidth(std::string_view text, double sizePt, const FontStyle& style,
                       const TextMeasurer* measurer);

// Breaks at line feeds, then by lineStarts; the spaces a line broke at are dropped from
// its end.
std::vector<std::string> breakLines(std::string_view text, double maxWidth, double sizePt,
                                    bool bold, const TextMeasurer* measurer = nullptr);

struct FittedText {
  std::vector<std::string> lines;
  double sizePt = 0;
};

// Breaks the text and shrinks the size by 0.92 per pass (never below 0.6 of the start size)
// until the lines fit maxHeight. No-wrap text and blank text are split at line feeds only;
// a maxHeight of 0 or less never shrinks.
FittedText fitText(std::string_view text, double maxWidth, double maxHeight, double startSizePt,
                   bool bold, bool noWrap, const TextMeasurer* measurer = nullptr);

// True when every code point of the text is white space (the shared trim set); true for
// the empty text.
bool isBlankText(std::string_view text);

// Number of entries in the width cache, and emptying it (tests and benchmarks).
std::size_t widthCacheSize();
void clearWidthCache();

}  // namespace orvane::slides
