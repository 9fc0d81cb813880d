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

}  // namespace orvane::word
