/*
 * Builds the WordprocessingML text of one w:abstractNum with exactly nine levels. A given level
 * with a non-empty format is used as it stands. Missing levels become bullets when level 0 is a
 * bullet, else cycle decimal, lowerLetter and lowerRoman by index.
 */
#include "word/docx_list_definition.h"

#include "containers/xml_tree.h"

namespace orvane::word {
namespace {

constexpr const char* kBullets[9] = {"●", "○", "■", "●", "○", "■", "●", "○", "■"};
constexpr const char* kNumberCycle[3] = {"decimal", "lowerLetter", "lowerRoman"};

}  // namespace

std::string abstractListDefinition(int id, const std::vector<ListLevel>& levels) {
  const bool bullets = !levels.empty() && levels[0].format == "bullet";
  std::string out = "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) +
                    "\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
  for (int k = 0; k < 9; ++k) {
    ListLevel level;
    if (static_cast<std::size_t>(k) < levels.size() && !levels[k].format.empty()) {
      level = levels[k];
    } else {
      level.format = bullets ? "bullet" : kNumberCycle[k % 3];
    }
    // A numbered level k shows only its own number, so level 2 gets "%3.". The indent grows by 720
    // twips per level, with a 360 hanging indent.
    const std::string text =
        level.format == "bullet" ? std::string(kBullets[k]) : "%" + std::to_string(k + 1) + ".";
    out += "<w:lvl w:ilvl=\"" + std::to_string(k) + "\"><w:start w:val=\"" +
           std::to_string(level.start) + "\"/><w:numFmt w:val=\"" + xml::escape(level.format) +
           "\"/><w:lvlText w:val=\"" + xml::escape(text) +
           "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (k + 1)) +
           "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
  }
  return out + "</w:abstractNum>";
}

}  // namespace orvane::word
