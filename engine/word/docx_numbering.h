#pragma once
// List numbering of a WordprocessingML document: abstract definitions, numbering
// instances with their overrides, and the counters that give each list paragraph the
// label the document shows ("3.", "b)", "1.2.", "第十一", "•").
#include <array>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>

namespace orvane::word {

class DocxStyles;

inline constexpr int kListLevels = 9;

struct ListLevel {
  std::string numFmt = "decimal";
  std::string lvlText;
  bool hasLvlText = false;
  int start = 1;
  std::optional<int> restartAfter;  // lvlRestart: 0 never, n after level n (1-based)
  bool legal = false;               // isLgl: every number in the label as decimal
  std::string font;                 // the label's font (a bullet's symbol font)
};

struct ListLabel {
  bool bullet = false;
  std::string numFmt;
  std::string text;  // the label as the document computes it
  int value = 0;     // the level's own counter
};

class DocxNumbering {
 public:
  void read(pugi::xml_node numberingRoot);

  // The level a paragraph numbered with (numId, ilvl) uses; nullptr when the paragraph is
  // not numbered (numId 0, an undefined instance, a level out of range).
  const ListLevel* level(std::string_view numId, int ilvl, const DocxStyles& styles) const;

  // Counts one paragraph of the list and answers its label.
  std::optional<ListLabel> next(std::string_view numId, int ilvl, const DocxStyles& styles);

 private:
  struct AbstractNum {
    std::map<int, ListLevel> levels;
    std::string numStyleLink;
  };
  struct Num {
    std::string abstractId;
    std::map<int, ListLevel> levels;  // levels replaced by the instance
    std::map<int, int> startOverrides;
  };
  struct Counters {
    std::array<int, kListLevels> value{};
    std::array<bool, kListLevels> used{};
  };
  const Num* findNum(std::string_view numId, const DocxStyles& styles, int depth = 0) const;
  const AbstractNum* abstractOf(const Num& num, const DocxStyles& styles, int depth) const;

  std::map<std::string, AbstractNum, std::less<>> abstracts_;
  std::map<std::string, Num, std::less<>> nums_;
  std::map<std::string, Counters, std::less<>> counters_;  // by definition
  std::set<std::pair<std::string, int>> restarted_;        // instance and level
};

// `value` written in a level's number format: decimal, decimalZero, upper/lowerLetter,
// upper/lowerRoman, chineseCounting(Thousand), ideographTraditional, ... (decimal for
// any other).
std::string formatListNumber(int value, std::string_view numFmt);

}  // namespace orvane::word
