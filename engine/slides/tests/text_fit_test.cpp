#include "slides/text_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvane::slides {
namespace {

using Lines = std::vector<std::string>;

// Counts its calls; every code point is half the size wide, or it refuses to measure.
class CountingMeasurer : public TextMeasurer {
 public:
  explicit CountingMeasurer(bool works = true) : works_(works) {}
  std::optional<double> measure(std::string_view text, double sizePt, bool) const override {
    ++calls;
    if (!works_) return std::nullopt;
    double n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n * sizePt * 0.5;
  }
  mutable int calls = 0;

 private:
  bool works_;
};

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override { clearWidthCache(); }
};

TEST_F(TextFitTest, EstimateCountsWideCodePointsAsOneAndOthersAsFiftySixHundredths) {
  EXPECT_DOUBLE_EQ(estimateTextWidth("你好", 10), 20);
  EXPECT_DOUBLE_EQ(estimateTextWidth("ab", 10), 11.2);
  EXPECT_DOUBLE_EQ(estimateTextWidth("\u2E7F\u2E80", 10), 15.6);  // the boundary
  EXPECT_DOUBLE_EQ(estimateTextWidth("\xFF\xFE", 10), 20);        // two U+FFFD
  EXPECT_DOUBLE_EQ(textWidth("a你", 12, true), (0.56 + 1) * 12);
}

TEST_F(TextFitTest, BreaksWithPunctuationRulesUnderTheEstimate) {
  struct Case {
    const char* text;
    double maxWidth;
    Lines expected;
  };
  const Case cases[] = {
      {"你好世界", 25, {"你好", "世界"}},
      {"你好。", 20, {"你", "好。"}},     // 。 may not begin a line: 好 goes with it
      {"你「好", 20, {"你", "「好"}},     // 「 may not end a line
      {"你。", 15, {"你", "。"}},         // a line of one character carries nothing
      {"你好。", 5, {"你", "好", "。"}},  // wider than the maximum: one per line
      {"你\n\n好", 100, {"你", "", "好"}},
      {"", 100, {""}},
      {"ab,cd", 20, {"ab,", "cd"}},  // 5.6 each: the fourth overflows
      {"a(b", 12, {"a", "(b"}},
      {"你好好。", 30, {"你好", "好。"}},  // only one character is carried
      {"\xFF你", 10, {"\uFFFD", "你"}},    // bad bytes come out as U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(breakLines(c.text, c.maxWidth, 10, false), c.expected) << c.text;
  }
}

// Under the estimate at 10 points a Latin character is 5.6 wide and a Chinese one 10.
TEST_F(TextFitTest, WordsOfSpaceSeparatedScriptsAreNotBrokenWhileASpaceFits) {
  struct Case {
    const char* text;
    double maxWidth;
    Lines expected;
  };
  const Case cases[] = {
      {"the quick brown fox", 60, {"the quick", "brown fox"}},
      {"Hello, world", 35, {"Hello,", "world"}},
      // German compounds break after their hyphen, and only there.
      {"Donau-Dampfschiff fährt", 70, {"Donau-", "Dampfschiff", "fährt"}},
      // A word longer than the whole line breaks inside, as peers do.
      {"Rechtsschutzversicherung", 50, {"Rechtssc", "hutzvers", "icherung"}},
      {"a Rechtsschutzversicherung", 50, {"a", "Rechtssc", "hutzvers", "icherung"}},
      // Mixed lines: between the scripts, and inside the Chinese, a line may break.
      {"中文English", 40, {"中文", "English"}},
      {"ok好的世界", 25, {"ok好", "的世", "界"}},
      {"中文English words", 60, {"中文English", "words"}},
      // Korean separates its words by spaces.
      {"한국어 말", 35, {"한국어", "말"}},
      // Spaces hang past the end instead of starting the next line.
      {"ab    cd", 15, {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(breakLines(c.text, c.maxWidth, 10, false), c.expected) << c.text;
  }
}

TEST_F(TextFitTest, ACarriedPairMayExceedTheMaximum) {
  // "ab" is 11.2 wide; 。 cannot begin a line, so b goes with it: "b。" is 15.6.
  EXPECT_EQ(breakLines("ab。", 15, 10, false), (Lines{"a", "b。"}));
}

TEST_F(TextFitTest, FittingShrinksByStepsDownToTheFloor) {
  auto hardLines = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += i ? "\nx" : "x";
    return text;
  };
  auto shrunk = [](int steps) {
    double size = 18;
    for (int i = 0; i < steps; ++i) size *= 0.92;
    return size;
  };
  FittedText ten = fitText(hardLines(10), 1000, 150, 18, false, false);
  EXPECT_EQ(ten.lines.size(), 10u);
  EXPECT_DOUBLE_EQ(ten.sizePt, shrunk(5));

  // A seventh step would fall below 0.6 × 18: the lines still overflow at 0.92⁶.
  FittedText twenty = fitText(hardLines(20), 1000, 150, 18, false, false);
  EXPECT_EQ(twenty.lines.size(), 20u);
  EXPECT_DOUBLE_EQ(twenty.sizePt, shrunk(6));
  EXPECT_GT(20 * twenty.sizePt * kLineHeightFactor, 150);

  // Wrapping lines are broken again at every size.
  FittedText wrapped = fitText("你好世界你好世界", 45, 20, 10, false, false);
  EXPECT_DOUBLE_EQ(wrapped.sizePt, 10 * 0.92 * 0.92 * 0.92);
  EXPECT_EQ(wrapped.lines, (Lines{"你好世界你", "好世界"}));
}

TEST_F(TextFitTest, NoWrapBlankTextAndNoHeightAreNeitherBrokenNorShrunk) {
  CountingMeasurer measurer;
  FittedText noWrap = fitText("你好世界你好\nabc", 5, 5, 18, false, true, &measurer);
  EXPECT_EQ(noWrap.lines, (Lines{"你好世界你好", "abc"}));
  EXPECT_EQ(noWrap.sizePt, 18);

  FittedText blank = fitText(" \u3000\u00A0\n\t", 1, 1, 18, false, false, &measurer);
  EXPECT_EQ(blank.lines, (Lines{" \u3000\u00A0", "\t"}));
  EXPECT_EQ(blank.sizePt, 18);
  EXPECT_EQ(measurer.calls, 0);

  FittedText unbounded = fitText("你好世界", 25, 0, 10, false, false);
  EXPECT_EQ(unbounded.lines, (Lines{"你好", "世界"}));
  EXPECT_EQ(unbounded.sizePt, 10);
}

TEST_F(TextFitTest, AMeasurerIsAskedOncePerDistinctKey) {
  CountingMeasurer measurer;
  fitText("aaaa aaaa aaaa aaaa", 20, 10, 10, false, false, &measurer);
  int afterFirst = measurer.calls;
  EXPECT_GT(afterFirst, 0);
  fitText("aaaa aaaa aaaa aaaa", 20, 10, 10, false, false, &measurer);
  EXPECT_EQ(measurer.calls, afterFirst);  // all from the cache

  // Sizes equal to two decimals share an entry; weight and text do not.
  measurer.calls = 0;
  EXPECT_DOUBLE_EQ(textWidth("Q", 10.001, false, &measurer), 5.0005);
  EXPECT_DOUBLE_EQ(textWidth("Q", 10.004, false, &measurer), 5.0005);
  textWidth("Q", 10.006, false, &measurer);
  textWidth("Q", 10.001, true, &measurer);
  textWidth("QQ", 10.001, false, &measurer);
  EXPECT_EQ(measurer.calls, 4);
}

TEST_F(TextFitTest, CacheIsEmptiedWholeAboveItsBound) {
  for (std::size_t i = 0; i <= kWidthCacheLimit; ++i) textWidth(std::to_string(i), 10, false);
  EXPECT_EQ(widthCacheSize(), kWidthCacheLimit + 1);
  textWidth("one more", 10, false);
  EXPECT_EQ(widthCacheSize(), 1u);
}

TEST_F(TextFitTest, MeasurersDoNotShareWidthsAndAFailingOneFallsBackToTheEstimate) {
  CountingMeasurer half;
  EXPECT_EQ(textWidth("你", 10, false, &half), 5);
  EXPECT_EQ(textWidth("你", 10, false), 10);
  {
    CountingMeasurer other;
    EXPECT_EQ(textWidth("你", 10, false, &other), 5);
    EXPECT_EQ(other.calls, 1);
  }
  CountingMeasurer broken(false);
  EXPECT_EQ(textWidth("你", 10, false, &broken), 10);
}

TEST_F(TextFitTest, CssFontNamesWeightSizeAndFamilies) {
  EXPECT_EQ(cssFont(10.5, true), "bold 10.5pt \"PingFang SC\", \"Microsoft YaHei\", sans-serif");
  EXPECT_EQ(cssFont(18 * 0.92, false),
            "16.560000000000002pt \"PingFang SC\", \"Microsoft YaHei\", sans-serif");
  EXPECT_EQ(cssFont(10, false).substr(0, 5), "10pt ");  // never "1e+01pt"
  EXPECT_EQ(cssFont(0.0001, false).substr(0, 9), "0.0001pt ");
}

}  // namespace
}  // namespace orvane::slides
