#include "slides/colors.h"

#include <array>
#include <cctype>

namespace orvane::slides {

std::optional<std::string> hexColor(std::string_view digits) {
  if (digits.size() != 6) return std::nullopt;
  std::string out = "#";
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

void loadThemeColors(DeckContext& context, const std::string& masterPart) {
  if (context.themeMap || masterPart.empty() || !context.zip) return;
  std::map<std::string, std::string> clrMap, themeMap;
  if (auto text = readPart(*context.zip, masterPart)) {
    const auto doc = xml::Document::parse(*text);
    const auto map = firstByLocalName(documentNode(doc), "clrMap");
    static constexpr std::array kNames = {"bg1",     "tx1",     "bg2",     "tx2",
                                          "accent1", "accent2", "accent3", "accent4",
                                          "accent5", "accent6", "hlink",   "folHlink"};
    for (const char* name : kNames) {
      const auto value = attrText(map, name);
      if (!value.empty()) clrMap[name] = std::string(value);
    }
  }
  const auto themePart = readRels(*context.zip, masterPart).byType["theme"];
  if (auto text = readPart(*context.zip, themePart)) {
    const auto doc = xml::Document::parse(*text);
    if (const auto scheme = firstByLocalName(documentNode(doc), "clrScheme")) {
      for (const Element& child : scheme->children()) {
        std::string_view value = attrText(firstByLocalName(child, "srgbClr"), "val");
        if (value.empty()) value = attrText(firstByLocalName(child, "sysClr"), "lastClr");
        if (value.empty()) continue;
        std::string upper(value);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        themeMap[std::string(child.localName())] = upper;
      }
    }
  }
  context.clrMap = std::move(clrMap);
  context.themeMap = std::move(themeMap);
}

std::optional<std::string> resolveColor(const DeckContext& context,
                                        const std::optional<Element>& container) {
  if (!container) return std::nullopt;
  if (auto val = attrText(firstByLocalName(container, "srgbClr"), "val"); !val.empty()) {
    return hexColor(val);
  }
  if (auto last = attrText(firstByLocalName(container, "sysClr"), "lastClr"); !last.empty()) {
    return hexColor(last);
  }
  const auto scheme = firstByLocalName(container, "schemeClr");
  if (!scheme) return std::nullopt;
  const std::string name(attrText(scheme, "val"));
  std::string mapped = name;
  if (context.clrMap) {
    if (auto m = context.clrMap->find(name); m != context.clrMap->end()) mapped = m->second;
  }
  if (context.themeMap) {
    if (auto t = context.themeMap->find(mapped); t != context.themeMap->end()) {
      return hexColor(t->second);
    }
  }
  if (name == "bg1" || name == "lt1") return "#FFFFFF";
  if (name == "tx1" || name == "dk1") return "#1A2233";
  return std::nullopt;
}

FillResult resolveFill(DeckContext& context, const std::optional<Element>& properties,
                       const std::map<std::string, std::string>& relsById) {
  FillResult out;
  if (!properties) return out;
  for (const Element& child : properties->children()) {
    const auto name = child.localName();
    if (name == "solidFill") {
      out.fill = resolveColor(context, child);
    } else if (name == "gradFill") {
      out.fill = resolveColor(context, firstByLocalName(child, "gs"));
    } else if (name == "blipFill") {
      const auto embed = attrText(firstByLocalName(child, "blip"), "r:embed");
      if (!embed.empty()) {
        if (auto rel = relsById.find(std::string(embed)); rel != relsById.end()) {
          out.img = pictureForRecord(context, rel->second);
        }
      }
    } else if (name != "noFill") {
      continue;
    }
    break;
  }
  return out;
}

}  // namespace orvane::slides
