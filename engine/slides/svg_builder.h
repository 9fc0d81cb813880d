#pragma once
// The pieces every part of a slide drawing is written with: numbers, escaped text, boxes
// and the SVG element builder. Internal to the slide renderer.
#include <string>
#include <string_view>
#include <vector>

namespace orvane::slides::svg {

inline constexpr double kEmuPerPoint = 12700;
inline constexpr std::string_view kDefaultTextColor = "#1A2233";
inline constexpr std::string_view kFontFamilyAttr = "PingFang SC, Microsoft YaHei, sans-serif";

// A number with at most three decimals, trailing zeros dropped.
std::string num(double v);

// Text as character data: only characters XML allows, then the five escapes.
std::string text(std::string_view raw);

struct Box {
  double left, top, width, height;
};

struct TextStyle {
  std::string_view color;
  double size;
  bool bold;
};

class SvgBuilder {
 public:
  std::string out;

  void rect(const Box& b, std::string_view fill, double radius = 0);
  void image(const Box& b, std::string_view dataUri);
  // One text element, one span per line, each a line advance below the one before.
  void textBlock(const std::vector<std::string>& lines, double x, double firstBaseline,
                 std::string_view anchor, const TextStyle& style);
};

}  // namespace orvane::slides::svg
