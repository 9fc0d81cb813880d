// List numbering of a WordprocessingML document: numbering definitions, instances and
// their level overrides.
#include "word/docx_styles.h"

namespace orvane::word {

void DocxStyles::readNumbering(pugi::xml_node numberingRoot) {
  auto readLevel = [](pugi::xml_node lvl, std::map<int, Level>& into) {
    const auto ilvl = parseInt(lvl.attribute("w:ilvl").value());
    if (!ilvl) return;
    Level level;
    if (auto fmt = childVal(lvl, "w:numFmt")) level.numFmt = std::string(*fmt);
    into[*ilvl] = std::move(level);
  };
  for (pugi::xml_node n = numberingRoot.first_child(); n; n = n.next_sibling()) {
    const std::string_view name = n.name();
    if (name == "w:abstractNum") {
      AbstractNum a;
      for (pugi::xml_node lvl = n.child("w:lvl"); lvl; lvl = lvl.next_sibling("w:lvl")) {
        readLevel(lvl, a.levels);
      }
      a.numStyleLink = childVal(n, "w:numStyleLink").value_or("");
      abstracts_.emplace(n.attribute("w:abstractNumId").value(), std::move(a));
    } else if (name == "w:num") {
      Num num;
      num.abstractId = childVal(n, "w:abstractNumId").value_or("");
      for (pugi::xml_node o = n.child("w:lvlOverride"); o; o = o.next_sibling("w:lvlOverride")) {
        if (pugi::xml_node lvl = o.child("w:lvl")) {
          if (!lvl.attribute("w:ilvl"))
            lvl.append_attribute("w:ilvl") = o.attribute("w:ilvl").value();
          readLevel(lvl, num.overrides);
        }
      }
      nums_.emplace(n.attribute("w:numId").value(), std::move(num));
    }
  }
}

std::optional<std::string> DocxStyles::levelFormat(std::string_view numId, int ilvl,
                                                   int depth) const {
  const auto num = nums_.find(numId);
  if (num == nums_.end() || depth > 4) return std::nullopt;
  if (auto o = num->second.overrides.find(ilvl); o != num->second.overrides.end()) {
    return o->second.numFmt;
  }
  const auto abstractNum = abstracts_.find(num->second.abstractId);
  if (abstractNum == abstracts_.end()) return std::nullopt;
  if (auto l = abstractNum->second.levels.find(ilvl); l != abstractNum->second.levels.end()) {
    return l->second.numFmt;
  }
  // A list defined by a numbering style: follow the style to its own numbering.
  if (!abstractNum->second.numStyleLink.empty()) {
    if (const StyleInfo* style = find(abstractNum->second.numStyleLink); style && style->numId) {
      return levelFormat(*style->numId, ilvl, depth + 1);
    }
  }
  return "decimal";
}

std::optional<bool> DocxStyles::isBullet(std::string_view numId, int ilvl) const {
  if (numId == "0") return std::nullopt;
  const auto format = levelFormat(numId, ilvl, 0);
  if (!format) return std::nullopt;
  return *format == "bullet";
}

}  // namespace orvane::word
