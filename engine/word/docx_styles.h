#pragma once
// Styles and list numbering of a WordprocessingML document, as far as the HTML
// conversion needs them: style names, inherited numbering, and each list level's
// number format.
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace orvane::word {

struct StyleInfo {
  std::string type;  // "paragraph", "character", "table", "numbering"
  std::string name;
  std::string basedOn;
  std::optional<std::string> numId;  // numbering given by the style itself
  std::optional<int> ilvl;
};

struct NumberingRef {
  std::string numId;
  int ilvl = 0;
};

class DocxStyles {
 public:
  void readStyles(pugi::xml_node stylesRoot);
  void readNumbering(pugi::xml_node numberingRoot);

  const StyleInfo* find(std::string_view styleId) const;

  // The numbering a paragraph style passes on through its basedOn chain.
  std::optional<NumberingRef> styleNumbering(std::string_view styleId) const;

  // Whether the list level is drawn with bullets; nullopt when the numbering instance is
  // not defined (or is numId 0, "no numbering").
  std::optional<bool> isBullet(std::string_view numId, int ilvl) const;

 private:
  struct Level {
    std::string numFmt = "decimal";
  };
  struct AbstractNum {
    std::map<int, Level> levels;
    std::string numStyleLink;
  };
  struct Num {
    std::string abstractId;
    std::map<int, Level> overrides;
  };
  std::optional<std::string> levelFormat(std::string_view numId, int ilvl, int depth) const;

  std::map<std::string, StyleInfo, std::less<>> styles_;
  std::map<std::string, AbstractNum, std::less<>> abstracts_;
  std::map<std::string, Num, std::less<>> nums_;
};

// w:val of a child element, or nullopt when the child is absent.
std::optional<std::string_view> childVal(pugi::xml_node parent, const char* childName);
// Integer of an attribute text; nullopt unless it is a whole number in int range.
std::optional<int> parseInt(std::string_view text);

}  // namespace orvane::word
