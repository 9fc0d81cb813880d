#include "word/docx_styles.h"

#include <charconv>

namespace orvane::word {

std::optional<std::string_view> childVal(pugi::xml_node parent, const char* childName) {
  const pugi::xml_node child = parent.child(childName);
  if (!child) return std::nullopt;
  return std::string_view(child.attribute("w:val").value());
}

std::optional<int> parseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

namespace {

void readNumPr(pugi::xml_node pPr, std::optional<std::string>& numId, std::optional<int>& ilvl) {
  const pugi::xml_node numPr = pPr.child("w:numPr");
  if (!numPr) return;
  if (auto id = childVal(numPr, "w:numId")) numId = std::string(*id);
  if (auto level = childVal(numPr, "w:ilvl")) ilvl = parseInt(*level);
}

}  // namespace

void DocxStyles::readStyles(pugi::xml_node stylesRoot) {
  for (pugi::xml_node s = stylesRoot.child("w:style"); s; s = s.next_sibling("w:style")) {
    StyleInfo info;
    info.type = s.attribute("w:type").value();
    if (info.type.empty()) info.type = "paragraph";
    info.name = childVal(s, "w:name").value_or("");
    info.basedOn = childVal(s, "w:basedOn").value_or("");
    readNumPr(s.child("w:pPr"), info.numId, info.ilvl);
    styles_.emplace(s.attribute("w:styleId").value(), std::move(info));
  }
}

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

const StyleInfo* DocxStyles::find(std::string_view styleId) const {
  const auto it = styles_.find(styleId);
  return it == styles_.end() ? nullptr : &it->second;
}

std::optional<NumberingRef> DocxStyles::styleNumbering(std::string_view styleId) const {
  // Bounded walk: basedOn chains may loop in damaged files.
  std::optional<std::string> numId;
  std::optional<int> ilvl;
  const StyleInfo* style = find(styleId);
  for (int hops = 0; style && hops < 32 && (!numId || !ilvl); ++hops) {
    if (!numId && style->numId) numId = style->numId;
    if (!ilvl && style->ilvl) ilvl = style->ilvl;
    if (style->basedOn.empty()) break;
    style = find(style->basedOn);
  }
  if (!numId) return std::nullopt;
  return NumberingRef{*numId, ilvl.value_or(0)};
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
