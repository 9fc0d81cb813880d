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
std::string cacheKey(std::string_view text, double sizePt, bool bold) {
  std::string key = bold ? "b|" : "n|";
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

// One line being built: its bytes and where each of its code points starts.
struct LineBuilder {
  std::string text;
  std::vector<std::size_t> starts;

  bool empty() const { return starts.empty(); }
  void append(std::string_view bytes) {
    starts.push_back(text.size());
    text += bytes;
  }
  std::string_view last() const { return std::string_view(text).substr(starts.back()); }
};

}  // namespace

TextMeasurer::TextMeasurer() {
  static std::atomic<uint64_t> next{1};
  serial_ = next.fetch_add(1);
}

std::string cssFont(double sizePt, bool bold) {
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
  std::string font = bold ? "bold " : "";
  font += number;
  font += "pt ";
  font += kSlideFontFamilies;
  return font;
}

double estimateTextWidth(std::string_view text, double sizePt) {
  double units = 0;
  forEachCodePoint(text, [&](char32_t c, std::string_view) { units += c >= 0x2E80 ? 1 : 0.56; });
  return units * sizePt;
}

double textWidth(std::string_view text, double sizePt, bool bold, const TextMeasurer* measurer) {
  if (!std::isfinite(sizePt) || std::abs(sizePt) > 1e12) return estimateTextWidth(text, sizePt);
  WidthCache& cache = widthCache();
  std::lock_guard lock(cache.mutex);
  uint64_t serial = measurer ? measurer->serial() : 0;
  if (serial != cache.measurerSerial) {
    cache.widths.clear();
    cache.measurerSerial = serial;
  }
  std::string key = cacheKey(text, sizePt, bold);
  if (auto hit = cache.widths.find(key); hit != cache.widths.end()) return hit->second;

  std::optional<double> measured;
  if (measurer) measured = measurer->measure(text, sizePt, bold);
  double width = measured && std::isfinite(*measured) && *measured >= 0
                     ? *measured
                     : estimateTextWidth(text, sizePt);
  if (cache.widths.size() > kWidthCacheLimit) cache.widths.clear();
  cache.widths.emplace(std::move(key), width);
  return width;
}

std::vector<std::string> breakLines(std::string_view text, double maxWidth, double sizePt,
                                    bool bold, const TextMeasurer* measurer) {
  std::vector<std::string> out;
  for (std::string_view hard : splitAtLineFeeds(text)) {
    LineBuilder line;
    double running = 0;
    forEachCodePoint(hard, [&](char32_t c, std::string_view bytes) {
      double w = textWidth(bytes, sizePt, bold, measurer);
      if (line.empty() || !(running + w > maxWidth)) {
        line.append(bytes);
        running += w;
        return;
      }
      LineBuilder next;
      char32_t lastChar = decodeOne(line.last());
      if (line.starts.size() >= 2 &&
          (contains(kNoBreakBefore, c) || contains(kNoBreakAfter, lastChar))) {
        std::string carried(line.last());
        line.text.resize(line.starts.back());
        line.starts.pop_back();
        next.append(carried);
      }
      out.push_back(std::move(line.text));
      next.append(bytes);
      line = std::move(next);
      running = textWidth(line.text, sizePt, bold, measurer);
    });
    out.push_back(std::move(line.text));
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
