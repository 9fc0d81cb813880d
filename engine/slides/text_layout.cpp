#include "slides/text_layout.h"

#include <algorithm>
#include <cmath>

#include "slides/slide_text.h"
#include "slides/text_fit.h"
#include "slides/utf8_walk.h"

namespace orvane::slides {
namespace {

constexpr double kEmuPerPoint = 12700;
// A line of single spacing, and where its baseline lies below its top, as shares of the
// largest size on it: what office fonts' ascent and descent come to, closer to how decks
// are designed than the 1.25 of fitted plain lines.
constexpr double kSingleLine = 1.2;
constexpr double kAscent = 0.9;

std::string roman(int n, bool upper) {
  static const std::pair<int, const char*> kDigits[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [value, digits] : kDigits) {
    while (n >= value) {
      out += digits;
      n -= value;
    }
  }
  if (upper)
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string alpha(int n, bool upper) {
  // a…z, then aa…zz, as list numbering goes on.
  const char letter = static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
  return std::string(static_cast<std::size_t>((n - 1) / 26 + 1), letter);
}

std::string chineseNumber(int n) {
  static const char* kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (n < 10) return kDigits[n];
  if (n < 20) return std::string("十") + (n % 10 ? kDigits[n % 10] : "");
  if (n < 100) return std::string(kDigits[n / 10]) + "十" + (n % 10 ? kDigits[n % 10] : "");
  return std::to_string(n);
}

std::string circled(int n) {
  if (n < 1 || n > 20) return std::to_string(n);
  char32_t c = 0x2460 + static_cast<char32_t>(n - 1);
  std::string out;
  out += static_cast<char>(0xE0 | (c >> 12));
  out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (c & 0x3F));
  return out;
}

// Caps as drawn: letters of the basic Latin, Latin-1 and Greek/Cyrillic blocks upper-cased.
std::string upperCased(std::string_view text) {
  std::string out;
  forEachCodePoint(text, [&](char32_t c, std::string_view bytes) {
    char32_t u = c;
    if (c >= 'a' && c <= 'z')
      u = c - 32;
    else if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
      u = c - 32;
    else if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
      u = c - 32;
    else if (c >= 0x430 && c <= 0x44F)
      u = c - 32;
    if (u == c) {
      out += bytes;
      return;
    }
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  });
  return out;
}

struct Unit {
  char32_t c;
  double width;
  std::size_t run;
  std::string_view bytes;
};

struct ParagraphLayout {
  std::vector<TextLine> lines;
  double height = 0;
};

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

double spacingPoints(const std::optional<Spacing>& spacing, double sizePt) {
  if (!spacing || !std::isfinite(spacing->value)) return 0;
  if (spacing->percent) return std::clamp(spacing->value / 100000, 0.0, 20.0) * sizePt * 1.2;
  return std::clamp(spacing->value / 100, 0.0, 2000.0);
}

TextSpan scaled(TextSpan span, double scale) {
  span.size = std::clamp(finiteOr(span.size, 18), 0.01, 4000.0) * scale;
  span.baselineShift = finiteOr(span.baselineShift, 0);
  span.baselineShift *= scale;
  return span;
}

// The typeface a character is measured in: the east-Asian one for Chinese and Japanese.
FontStyle fontOf(const TextSpan& span, char32_t c = 0) {
  const bool wide = c >= 0x2E80 && !span.fontEastAsian.empty();
  return FontStyle{span.bold, span.italic, wide ? span.fontEastAsian : span.font};
}

// Whether two spans look alike, whatever their texts: such neighbours are drawn as one.
bool sameLook(TextSpan a, const TextSpan& b) {
  a.text = b.text;
  return a == b;
}

// The stop a tab at `pos` (points from the text area's left edge) advances to: the
// paragraph's next stop, else the next multiple of the default tab size (1 inch unless
// the deck says otherwise).
TabStop nextTabStop(const ParaProps& props, double pos) {
  constexpr double kEpsilon = 0.01;
  if (props.tabs) {
    for (const TabStop& stop : *props.tabs) {
      const double at = stop.pos / kEmuPerPoint;
      if (std::isfinite(at) && at > pos + kEpsilon) return {at, stop.align};
    }
  }
  const double size = std::clamp(finiteOr(props.defaultTab.value_or(914400), 914400) / kEmuPerPoint,
                                 4.0, 1000.0);
  return {(std::floor(std::max(pos, 0.0) / size + kEpsilon) + 1) * size, "l"};
}

// Where the text after a tab starts, `following` being its width up to the next tab.
double textStartAt(const TabStop& stop, double following) {
  if (stop.align == "r") return stop.pos - following;
  if (stop.align == "ctr") return stop.pos - following / 2;
  return stop.pos;
}

class Layouter {
 public:
  Layouter(double width, double scale, double lineReduction, bool wrap,
           const TextMeasurer* measurer)
      : width_(width),
        scale_(scale),
        lineReduction_(lineReduction),
        wrap_(wrap),
        measurer_(measurer) {}

  // Lays one paragraph out from `top` (points below the text area's top).
  void paragraph(const StyledParagraph& p, bool first, double& top, std::vector<TextLine>& out) {
    // Runs as drawn: caps applied, sizes scaled by the autofit.
    std::vector<TextSpan> styles;
    std::vector<std::string> texts;
    for (const StyledRun& run : p.runs) {
      styles.push_back(scaled(run.style, scale_));
      texts.push_back(run.allCaps ? upperCased(run.text) : run.text);
    }
    std::vector<Unit> units;
    for (std::size_t r = 0; r < texts.size(); ++r) {
      forEachCodePoint(texts[r], [&](char32_t c, std::string_view bytes) {
        double w = c == U'\n'
                       ? 0
                       : styledTextWidth(bytes, styles[r].size, fontOf(styles[r], c), measurer_);
        units.push_back({c, w, r, bytes});
      });
    }
    const double firstSize = styles.empty() ? scaled(p.endStyle, scale_).size : styles.front().size;
    if (!first) top += spacingPoints(p.props.spaceBefore, firstSize);

    const double marginLeft =
        std::clamp(finiteOr(p.props.marginLeft.value_or(0), 0) / kEmuPerPoint, 0.0, width_);
    const double indent =
        std::clamp(finiteOr(p.props.indent.value_or(0), 0) / kEmuPerPoint, -marginLeft, width_);
    double firstStart = marginLeft + indent;
    TextLine bulletLine;
    const bool hasText =
        std::any_of(units.begin(), units.end(), [](const Unit& u) { return u.c != U'\n'; });
    if (hasText && !p.bullet.text.empty()) {
      TextSpan bullet = scaled(p.bullet, scale_);
      const double bulletWidth =
          styledTextWidth(bullet.text, bullet.size, fontOf(bullet), measurer_);
      bulletLine.x = firstStart;
      bulletLine.bullet = true;
      bulletLine.spans.push_back(bullet);
      // The text starts at the margin when the bullet fits in the hanging indent, else
      // a little after the bullet.
      firstStart = marginLeft >= firstStart + bulletWidth
                       ? marginLeft
                       : firstStart + bulletWidth + 0.25 * bullet.size;
    }
    // A tab is as wide as the way to its stop, here taken along the paragraph as if it
    // were not broken; each line places its tabs exactly below.
    double cursor = firstStart;
    for (std::size_t i = 0; i < units.size(); ++i) {
      Unit& u = units[i];
      if (u.c == U'\n') cursor = marginLeft;
      if (u.c == U'\t') {
        const TabStop stop = nextTabStop(p.props, cursor);
        double following = 0;
        for (std::size_t j = i + 1; j < units.size() && units[j].c != U'\t' && units[j].c != U'\n';
             ++j)
          following += units[j].width;
        u.width = std::max(textStartAt(stop, following) - cursor, 0.0);
      }
      cursor += u.width;
    }
    const double unlimited = 1e12;
    const double firstWidth = wrap_ ? std::max(width_ - firstStart, 1.0) : unlimited;
    const double otherWidth = wrap_ ? std::max(width_ - marginLeft, 1.0) : unlimited;

    std::vector<BreakUnit> breakUnits;
    breakUnits.reserve(units.size());
    for (const Unit& u : units) breakUnits.push_back({u.c, u.width});
    std::vector<std::size_t> starts = lineStarts(breakUnits, firstWidth, otherWidth);
    starts.insert(starts.begin(), 0);
    starts.push_back(units.size());

    for (std::size_t l = 0; l + 1 < starts.size(); ++l) {
      std::size_t from = starts[l], to = starts[l + 1];
      const bool soft = to < units.size() && (to == 0 || units[to - 1].c != U'\n');
      // Line breaks and the spaces a line broke at are not drawn.
      while (to > from && (units[to - 1].c == U'\n' || (soft && units[to - 1].c == U' '))) --to;
      const double start = l == 0 ? firstStart : marginLeft;
      const double area = width_ - start;
      const std::string align = p.props.align.value_or("l");
      // Each character's place from the text area's left edge; `fresh` marks those that
      // start a span of their own at their place (after a tab, or in a justified line).
      std::vector<double> xs(to - from);
      std::vector<char> fresh(to - from, 0);
      double pen = start;
      std::size_t afterTab = from;
      for (std::size_t i = from; i < to; ++i) {
        xs[i - from] = pen;
        if (units[i].c != U'\t') {
          pen += units[i].width;
          continue;
        }
        double following = 0;
        for (std::size_t j = i + 1; j < to && units[j].c != U'\t'; ++j) following += units[j].width;
        pen = std::max(pen, textStartAt(nextTabStop(p.props, pen), following));
        afterTab = i + 1;
        if (i + 1 < to) fresh[i + 1 - from] = 1, xs[i + 1 - from] = pen;
      }
      const double lineWidth = pen - start;
      // Justified lines (all but a paragraph's last and those ending at a line break)
      // and distributed ones fill the line: the room left goes into the gaps between
      // words, or between characters where the line has no spaces (Chinese, Japanese).
      const double room = area - lineWidth;
      if (wrap_ && room > 0.01 && ((align == "just" && soft) || align == "dist")) {
        std::vector<std::size_t> gaps;
        for (std::size_t i = afterTab + 1; i < to && align == "just"; ++i) {
          if (isSlideWhiteSpace(units[i - 1].c) && !isSlideWhiteSpace(units[i].c)) gaps.push_back(i);
        }
        if (gaps.empty()) {
          for (std::size_t i = afterTab + 1; i < to; ++i) gaps.push_back(i);
        }
        for (std::size_t k = 0; k < gaps.size(); ++k) {
          const double extra = room * static_cast<double>(k + 1) / static_cast<double>(gaps.size());
          const std::size_t end = k + 1 < gaps.size() ? gaps[k + 1] : to;
          for (std::size_t i = gaps[k]; i < end; ++i) xs[i - from] += extra;
          fresh[gaps[k] - from] = 1;
        }
      }
      const bool positioned = std::find(fresh.begin(), fresh.end(), 1) != fresh.end();
      // Lines placed piece by piece stand at their start; alignment moves them whole.
      double shift = 0;
      if (positioned && align == "ctr") shift = std::max(room, 0.0) / 2;
      if (positioned && align == "r") shift = std::max(room, 0.0);

      TextLine line;
      double maxSize = 0;
      std::size_t lastRun = units.size();
      for (std::size_t i = from; i < to; ++i) {
        const Unit& u = units[i];
        maxSize = std::max(maxSize, styles[u.run].size);
        if (u.c == U'\t') continue;  // the way to the next stop, not drawn
        const bool placed = fresh[i - from] != 0;
        if (line.spans.empty() || placed ||
            (u.run != lastRun && !sameLook(line.spans.back(), styles[u.run]))) {
          TextSpan span = styles[u.run];
          span.text.clear();
          if (placed) span.x = xs[i - from] + shift;
          line.spans.push_back(std::move(span));
        }
        lastRun = u.run;
        line.spans.back().text += u.bytes;
      }
      if (maxSize == 0) {
        // An empty line keeps the size of the run it is in, or the paragraph's end.
        maxSize = from < units.size() ? styles[units[from].run].size
                  : styles.empty()    ? scaled(p.endStyle, scale_).size
                                      : styles.back().size;
      }
      line.x = start + shift;
      if (!positioned && align == "ctr") {
        line.x = start + area / 2, line.anchor = "middle";
      } else if (!positioned && align == "r") {
        line.x = width_, line.anchor = "end";
      }
      if (l == 0 && !bulletLine.spans.empty() && (align == "ctr" || align == "r")) {
        // The bullet stays just before the text it belongs to.
        const double textLeft = line.anchor == "middle" ? line.x - lineWidth / 2
                                : line.anchor == "end"  ? line.x - lineWidth
                                                        : line.x;
        const double gap = firstStart - bulletLine.x;
        bulletLine.x = std::max(0.0, textLeft - gap);
      }

      double advance = maxSize * kSingleLine;
      double ascent = maxSize * kAscent;
      if (const auto& spacing = p.props.lineSpacing) {
        if (spacing->percent) {
          const double factor = std::clamp(finiteOr(spacing->value, 100000) / 100000, 0.1, 10.0);
          const double reduced = std::max(0.1, factor - lineReduction_);
          ascent += advance * (reduced - 1);
          advance *= reduced;
        } else {
          const double exact = std::clamp(finiteOr(spacing->value, 1800) / 100, 0.5, 2000.0);
          ascent += exact - advance;
          advance = exact;
        }
      } else if (lineReduction_ > 0) {
        const double reduced = std::max(0.1, 1 - lineReduction_);
        ascent += advance * (reduced - 1);
        advance *= reduced;
      }
      line.baseline = top + ascent;
      if (l == 0 && !bulletLine.spans.empty()) {
        bulletLine.baseline = line.baseline;
        out.push_back(bulletLine);
      }
      if (!line.spans.empty()) out.push_back(std::move(line));
      top += advance;
    }
    const double lastSize = styles.empty() ? scaled(p.endStyle, scale_).size : styles.back().size;
    top += spacingPoints(p.props.spaceAfter, lastSize);
  }

 private:
  double width_, scale_, lineReduction_;
  bool wrap_;
  const TextMeasurer* measurer_;
};

double inset(const std::optional<double>& emu, double fallback) {
  return std::clamp(finiteOr(emu.value_or(fallback), fallback), 0.0, 1e9) / kEmuPerPoint;
}

}  // namespace

std::string autoNumberText(const std::string& scheme, int n) {
  std::string number;
  if (scheme.starts_with("romanUc"))
    number = roman(n, true);
  else if (scheme.starts_with("romanLc"))
    number = roman(n, false);
  else if (scheme.starts_with("alphaUc"))
    number = alpha(n, true);
  else if (scheme.starts_with("alphaLc"))
    number = alpha(n, false);
  else if (scheme.starts_with("circleNum"))
    return circled(n);
  else if (scheme.starts_with("ea1Chs") || scheme.starts_with("ea1Cht") ||
           scheme.starts_with("ea1Jpn"))
    number = chineseNumber(n);
  else
    number = std::to_string(n);
  if (scheme.ends_with("ParenBoth")) return "(" + number + ")";
  if (scheme.ends_with("ParenR")) return number + ")";
  if (scheme.ends_with("Plain")) return number;
  if (scheme.starts_with("ea1")) return number + "、";
  if (scheme.ends_with("Minus")) return "- " + number + " -";
  return number + ".";
}

TextBlock layoutText(std::vector<StyledParagraph> paragraphs, const BodyProps& body, double width,
                     double height, const TextMeasurer* measurer) {
  TextBlock block;
  const std::string vertical = body.vertical.value_or("horz");
  if (vertical == "vert" || vertical == "eaVert" || vertical == "wordArtVert" ||
      vertical == "wordArtVertRtl" || vertical == "mongolianVert") {
    block.rotation = 90;
    // Stacked letters stand upright down their column as East Asian ones do.
    block.upright = vertical == "eaVert" || vertical == "wordArtVert";
  } else if (vertical == "vert270") {
    block.rotation = 270;
  }
  width = std::max(finiteOr(width, 0), 0.0);
  height = std::max(finiteOr(height, 0), 0.0);
  if (block.rotation) std::swap(width, height);

  const double left = inset(body.leftInset, 91440), right = inset(body.rightInset, 91440);
  const double top = inset(body.topInset, 45720), bottom = inset(body.bottomInset, 45720);
  const double areaWidth = std::max(width - left - right, 1.0);
  const double areaHeight = height - top - bottom;
  const bool wrap = body.wrap.value_or(true);
  const bool shrink = body.autofit.value_or("") == "norm";
  double scale =
      shrink ? std::clamp(finiteOr(body.fontScale, 100000), 1000.0, 100000.0) / 100000 : 1;
  const double reduction =
      shrink ? std::clamp(finiteOr(body.lineSpacingReduction, 0), 0.0, 90000.0) / 100000 : 0;

  // Auto-numbers count on along paragraphs of one level and start again under another.
  int counters[9] = {};
  for (StyledParagraph& p : paragraphs) {
    for (int deeper = p.level + 1; deeper < 9; ++deeper) counters[deeper] = 0;
    const auto& bullet = p.props.bullet;
    const bool numbered = bullet && bullet->kind == Bullet::Kind::AutoNumber;
    const bool empty = std::all_of(p.runs.begin(), p.runs.end(),
                                   [](const StyledRun& r) { return r.text.empty(); });
    if (!numbered) {
      if (!empty) counters[p.level] = 0;
      continue;
    }
    if (empty) continue;
    const int number = (counters[p.level] ? counters[p.level] + 1 : bullet->startAt);
    counters[p.level] = number;
    p.bullet.text = autoNumberText(bullet->scheme, number);
  }

  std::vector<TextLine> lines;
  double used = 0;
  // Normal autofit: the stored scale first, and smaller while the text still overflows.
  for (int pass = 0;; ++pass) {
    lines.clear();
    used = 0;
    Layouter layouter(areaWidth, scale, reduction, wrap, measurer);
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
      layouter.paragraph(paragraphs[i], i == 0, used, lines);
    if (!shrink || used <= areaHeight || pass >= 6) break;
    scale *= 0.92;
  }

  double offset = top;
  const std::string anchor = body.anchor.value_or("t");
  if (anchor == "ctr") offset = top + (areaHeight - used) / 2;
  if (anchor == "b") offset = height - bottom - used;
  for (TextLine& line : lines) {
    line.x += left;
    line.baseline += offset;
    for (TextSpan& span : line.spans)
      if (span.x) *span.x += left;
  }
  block.lines = std::move(lines);
  block.height = top + used + bottom;
  return block;
}

}  // namespace orvane::slides
