#include "slides/text_fit.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "slides/slide_text.h"
#include "slides/utf8_walk.h"

namespace orvane::slides {
namespace {

// Characters that must not begin a line.
constexpr std::array<char32_t, 41> kNoBreakBefore = {
    0xFF09, 0x300D, 0x300F, 0x3011, 0x300B, 0x3009, 0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01,
    0xFF1F, 0xFF1A, 0xFF1B, 0x2026, 0x00B7, 0x30FC, 0x3005, 0x3041, 0x3043, 0x3045, 0x3047,
    0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x0025, 0x2030, 0x2103, 0x0029, 0x005D,
    0x007D, 0x003E, 0x002C, 0x002E, 0x0021, 0x003F, 0x003B, 0x003A};

// Characters that must not end a line.
constexpr std::array<char32_t, 10> kNoBreakAfter = {0xFF08, 0x300C, 0x300E, 0x3010, 0x300A,
                                                    0x3008, 0x0028, 0x005B, 0x007B, 0x003C};

template <std::size_t N>
bool contains(const std::array<char32_t, N>& set, char32_t c) {
  for (char32_t x : set)
    if (x == c) return true;
  return false;
}

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// Process-wide: every deck and view shares it. Widths of one measurer only: a different
// measurer empties it first.
struct WidthCache {
  std::mutex mutex;
  std::unordered_map<std::string, double> widths;
  uint64_t measurerSerial = 0;  // 0: the estimate
};

WidthCache& widthCache() {
  static WidthCache cache;
  return cache;
}

// "b|10.00|text": the size rounded half up to two decimals, so sizes that differ only
// further down share an entry.
std::string cacheKey(std::string_view text, double sizePt, const FontStyle& style) {
  std::string key = style.bold ? "b" : "n";
  if (style.italic) key += 'i';
  if (!style.family.empty()) {
    key += '~';
    key += style.family;
  }
  key += '|';
  long long hundredths = std::llround(std::abs(sizePt) * 100);
  if (sizePt < 0 && hundredths != 0) key += '-';
  key += std::to_string(hundredths / 100);
  key += '.';
  long long frac = hundredths % 100;
  key += static_cast<char>('0' + frac / 10);
  key += static_cast<char>('0' + frac % 10);
  key += '|';
  key += text;
  return key;
}

std::vector<std::string_view> splitAtLineFeeds(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

}  // namespace

TextMeasurer::TextMeasurer() {
  static std::atomic<uint64_t> next{1};
  serial_ = next.fetch_add(1);
}

std::string cssFont(double sizePt, bool bold) {
  return cssFont(sizePt, FontStyle{bold, false, {}});
}

std::string quotedFamily(std::string_view face) {
  if (face.empty() || face.size() > 64) return "";
  for (unsigned char c : face) {
    if (c < 0x20 || c == '"' || c == '\'' || c == '\\' || c == ';' || c == '<' || c == '>' ||
        c == '{' || c == '}' || c == '(' || c == ')' || c == '&' || c == 0x7F)
      return "";
  }
  return "\"" + std::string(face) + "\"";
}

std::string cssFont(double sizePt, const FontStyle& style) {
  const bool bold = style.bold;
  // The shortest decimal text that reads back as the same number (no exponent, which a
  // font shorthand need not accept). snprintf, as the WebAssembly build's library has no
  // floating-point to_chars.
  char number[64] = "0";
  if (std::isfinite(sizePt) && std::abs(sizePt) < 1e15) {
    for (int decimals = 0; decimals <= 20; ++decimals) {
      std::snprintf(number, sizeof number, "%.*f", decimals, sizePt);
      if (std::strtod(number, nullptr) == sizePt) break;
    }
  }
  std::string font = style.italic ? "italic " : "";
  if (bold) font += "bold ";
  font += number;
  font += "pt ";
  if (std::string family = quotedFamily(style.family); !family.empty()) font += family + ", ";
  font += kSlideFontFamilies;
  return font;
}

double estimateTextWidth(std::string_view text, double sizePt) {
  double units = 0;
  forEachCodePoint(text, [&](char32_t c, std::string_view) { units += c >= 0x2E80 ? 1 : 0.56; });
  return units * sizePt;
}

double textWidth(std::string_view text, double sizePt, bool bold, const TextMeasurer* measurer) {
  return styledTextWidth(text, sizePt, FontStyle{bold, false, {}}, measurer);
}

double styledTextWidth(std::string_view text, double sizePt, const FontStyle& style,
                       const TextMeasurer* measurer) {
  if (!std::isfinite(sizePt) || std::abs(sizePt) > 1e12) return estimateTextWidth(text, sizePt);
  WidthCache& cache = widthCache();
  std::lock_guard lock(cache.mutex);
  uint64_t serial = measurer ? measurer->serial() : 0;
  if (serial != cache.measurerSerial) {
    cache.widths.clear();
    cache.measurerSerial = serial;
  }
  std::string key = cacheKey(text, sizePt, style);
  if (auto hit = cache.widths.find(key); hit != cache.widths.end()) return hit->second;

  std::optional<double> measured;
  if (measurer) measured = measurer->measureStyled(text, sizePt, style);
  double width = measured && std::isfinite(*measured) && *measured >= 0
                     ? *measured
                     : estimateTextWidth(text, sizePt);
  if (cache.widths.size() > kWidthCacheLimit) cache.widths.clear();
  cache.widths.emplace(std::move(key), width);
  return width;
}

namespace {

bool isHangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF);
}

// Scripts written without spaces between words (Chinese, Japanese and their punctuation):
// a line may end after any of their characters. Korean separates words by spaces.
bool breaksAnywhere(char32_t c) { return c >= 0x2E80 && !isHangul(c); }

bool isHyphen(char32_t c) { return c == U'-' || c == 0x2010 || c == 0x2012 || c == 0x2013; }

// A character of a word of a space-separated script (letters, digits, their punctuation).
bool isWordChar(char32_t c) { return !isWhiteSpace(c) && !breaksAnywhere(c) && c != U'\n'; }

}  // namespace

std::vector<std::size_t> lineStarts(const std::vector<BreakUnit>& units, double firstMaxWidth,
                                    double maxWidth) {
  std::vector<std::size_t> starts;
  std::size_t start = 0;
  std::size_t lastBreak = 0;  // latest place after `start` where a line may begin; 0: none
  double running = 0;
  auto limit = [&] { return starts.empty() ? firstMaxWidth : maxWidth; };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t c = units[i].c;
    if (c == U'\n') {
      starts.push_back(i + 1);
      start = i + 1, lastBreak = 0, running = 0;
      continue;
    }
    // White space never pushes a line over: it hangs past the end.
    if (i > start && !isWhiteSpace(c) && running + units[i].width > limit()) {
      const char32_t prev = units[i - 1].c;
      std::size_t next = i;
      if (isWordChar(c) && isWordChar(prev) && lastBreak > start) {
        next = lastBreak;  // the whole word goes to the next line
      } else if (i - start >= 2 && (contains(kNoBreakBefore, c) || contains(kNoBreakAfter, prev))) {
        next = i - 1;  // one character carried, as Chinese and Japanese lines do
      }
      starts.push_back(next);
      start = next, lastBreak = 0, running = 0;
      for (std::size_t k = start; k < i; ++k) running += units[k].width;
    }
    running += units[i].width;
    // May the next character begin a line?
    if (i + 1 < units.size()) {
      const char32_t after = units[i + 1].c;
      bool opening = false;
      if (isWhiteSpace(c)) {
        opening = !isWhiteSpace(after);
      } else if (isHyphen(c)) {
        opening = i > start && isWordChar(units[i - 1].c) && isWordChar(after);
      } else if (breaksAnywhere(c) || breaksAnywhere(after)) {
        opening =
            !contains(kNoBreakBefore, after) && !contains(kNoBreakAfter, c) && !isWhiteSpace(after);
      }
      if (opening) lastBreak = i + 1;
    }
  }
  return starts;
}

std::vector<std::string> breakLines(std::string_view text, double maxWidth, double sizePt,
                                    bool bold, const TextMeasurer* measurer) {
  std::vector<std::string> out;
  for (std::string_view hard : splitAtLineFeeds(text)) {
    std::vector<BreakUnit> units;
    std::vector<std::string_view> pieces;  // each code point's bytes (U+FFFD for bad ones)
    forEachCodePoint(hard, [&](char32_t c, std::string_view bytes) {
      pieces.push_back(bytes);
      units.push_back({c, textWidth(bytes, sizePt, bold, measurer)});
    });
    std::size_t from = 0;
    auto emit = [&](std::size_t to) {
      std::size_t end = to;
      // The spaces a line was broken at are not drawn at its end.
      if (to < units.size())
        while (end > from && units[end - 1].c == U' ') --end;
      std::string line;
      for (std::size_t i = from; i < end; ++i) line += pieces[i];
      out.push_back(std::move(line));
      from = to;
    };
    for (std::size_t start : lineStarts(units, maxWidth, maxWidth)) emit(start);
    emit(units.size());
  }
  return out;
}

FittedText fitText(std::string_view text, double maxWidth, double maxHeight, double startSizePt,
                   bool bold, bool noWrap, const TextMeasurer* measurer) {
  FittedText fitted;
  fitted.sizePt = startSizePt;
  if (noWrap || isBlankText(text)) {
    for (std::string_view line : splitAtLineFeeds(text)) fitted.lines.emplace_back(line);
    return fitted;
  }
  fitted.lines = breakLines(text, maxWidth, startSizePt, bold, measurer);
  for (int pass = 0; pass < 12 && maxHeight > 0 &&
                     fitted.lines.size() * fitted.sizePt * kLineHeightFactor > maxHeight;
       ++pass) {
    double candidate = fitted.sizePt * 0.92;
    if (candidate < 0.6 * startSizePt) break;
    fitted.sizePt = candidate;
    fitted.lines = breakLines(text, maxWidth, candidate, bold, measurer);
  }
  return fitted;
}

bool isBlankText(std::string_view text) {
  bool blank = true;
  forEachCodePoint(text,
                   [&](char32_t c, std::string_view) { blank = blank && isSlideWhiteSpace(c); });
  return blank;
}

std::size_t widthCacheSize() {
  WidthCache& cache = widthCache();
  std::lock_guard lock(cache.mutex);
  return cache.widths.size();
}

void clearWidthCache() {
  WidthCache& cache = widthCache();
  std::lock_guard lock(cache.mutex);
  cache.widths.clear();
}

}  // namespace orvane::slides
