/*
 * Works out the fill and outline a slide placeholder inherits from its layout and then from that
 * layout's master. partLooks parses each layout or master part once per deck. It stores each
 * placeholder's own look, plus the layout's master path, in a cache that is created lazily on the
 * context. inheritedLook matches the slide placeholder to a layout entry. It then takes only what
 * is still undecided from the master placeholder of the same family.
 */
#include "slides/placeholder_look.h"

#include <vector>

#include "slides/package_access.h"

namespace orvane::slides {

// Parts are keyed by part name, and entries keep spTree order. master is empty for masters and for
// layouts without a slideMaster relationship.
struct PlaceholderLookCache {
  struct Entry {
    std::string type, index;
    PlaceholderLook look;
  };
  struct Part {
    std::vector<Entry> entries;
    std::string master;
  };
  std::map<std::string, Part> parts;
};

namespace {

// A ph with no type attribute counts as body.
std::string typeOf(const Element& ph) {
  const auto type = ph.attribute("type");
  return type ? std::string(*type) : "body";
}

bool isTitle(std::string_view type) { return type == "title" || type == "ctrTitle"; }

// The master placeholder a placeholder of this type draws on.
std::string masterFamily(std::string_view type) {
  if (isTitle(type)) return "title";
  if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr") return std::string(type);
  return "body";
}

// A placeholder's own look: its spPr, then its style's references.
PlaceholderLook ownLook(DeckContext& context, const Element& sp,
                        const std::map<std::string, std::string>& rels) {
  // The fill comes from spPr first. If that leaves it undecided, the style's fillRef with an idx
  // above 0 and a colour picks a theme fill.
  PlaceholderLook look;
  const auto spPr = firstByLocalName(sp, "spPr");
  const auto style = firstByLocalName(sp, "style");
  look.fill = resolveFill(context, spPr, rels);
  if (!look.fill.decided && style) {
    const auto ref = firstByLocalName(style, "fillRef");
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (auto phClr = resolveColorValue(context, ref); phClr && idx > 0) {
      if (auto themed = themeFill(context, idx, *phClr)) look.fill = std::move(*themed);
    }
  }
  std::optional<LineStyle> line;
  if (style) {
    const auto ref = firstByLocalName(style, "lnRef");
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (auto phClr = resolveColorValue(context, ref); phClr && idx > 0)
      line = themeLine(context, idx, *phClr);
  }
  // The first ln in spPr is laid over the lnRef's theme line. Without an lnRef, the base colour is
  // cleared, so an ln that names no colour ends with the empty colour.
  if (spPr) {
    for (const Element& child : spPr->children()) {
      if (child.localName() != "ln") continue;
      LineStyle base = line.value_or(LineStyle{});
      if (!line) base.color.clear();
      line = resolveLine(context, child, base);
      break;
    }
  }
  look.line = std::move(line);
  return look;
}

const PlaceholderLookCache::Part& partLooks(DeckContext& context, const std::string& partName,
                                            bool isLayout) {
  if (!context.placeholderLooks)
    context.placeholderLooks = std::make_shared<PlaceholderLookCache>();
  auto& parts = context.placeholderLooks->parts;
  // A missing zip or part still caches an empty Part, so it is not read again.
  if (auto hit = parts.find(partName); hit != parts.end()) return hit->second;
  PlaceholderLookCache::Part part;
  if (const auto text = context.zip ? readPart(*context.zip, partName) : std::nullopt) {
    const auto doc = xml::Document::parse(*text);
    const auto rels = readRels(*context.zip, partName);
    const auto tree = firstByLocalName(firstByLocalName(documentNode(doc), "cSld"), "spTree");
    if (tree) {
      for (const Element& sp : outermostByLocalName(*tree, "sp")) {
        const auto ph = firstByLocalName(sp, "ph");
        if (!ph) continue;
        part.entries.push_back(
            {typeOf(*ph), std::string(attrText(ph, "idx")), ownLook(context, sp, rels.byId)});
      }
    }
    // Only layouts record a master, so the chain never goes past one master.
    if (isLayout) {
      if (auto master = rels.byType.find("slideMaster"); master != rels.byType.end())
        part.master = master->second;
    }
  }
  // std::map references survive later inserts, so a caller may hold this layout entry while the
  // master is added.
  return parts[partName] = std::move(part);
}

// The layout placeholder a slide placeholder stands on: the same index first, then the
// same type (a title for a centred title and back).
const PlaceholderLookCache::Entry* matchLayout(const PlaceholderLookCache::Part& layout,
                                               const std::string& type, std::string_view index) {
  // For example, a slide ph with type body and idx 1 takes the layout entry with idx 1, whatever
  // that entry's type. With no idx, it takes the first body entry. A ctrTitle with no ctrTitle
  // entry takes the first title-family entry.
  if (!index.empty()) {
    for (const auto& e : layout.entries)
      if (e.index == index) return &e;
  }
  for (const auto& e : layout.entries)
    if (e.type == type) return &e;
  for (const auto& e : layout.entries)
    if (isTitle(e.type) && isTitle(type)) return &e;
  return nullptr;
}

const PlaceholderLookCache::Entry* matchMaster(const PlaceholderLookCache::Part& master,
                                               const std::string& type) {
  // For example, subTitle and obj both fall into the body family. The first master entry of that
  // family wins.
  const std::string family = masterFamily(type);
  for (const auto& e : master.entries)
    if (masterFamily(e.type) == family) return &e;
  return nullptr;
}

}  // namespace

PlaceholderLook inheritedLook(DeckContext& context, const std::string& layoutPart,
                              const Element& ph) {
  PlaceholderLook out;
  // With no layout, the result is an undecided fill and no line.
  if (layoutPart.empty()) return out;
  const auto& layout = partLooks(context, layoutPart, true);
  const std::string type = typeOf(ph);
  const auto* onLayout = matchLayout(layout, type, attrText(ph, "idx"));
  if (onLayout) out = onLayout->look;
  // The master is consulted only for what the layout left undecided.
  if ((!out.fill.decided || !out.line) && !layout.master.empty()) {
    const auto& master = partLooks(context, layout.master, false);
    // The matched layout entry's type is used, so an idx match follows the layout placeholder's
    // family rather than the slide's.
    if (const auto* onMaster = matchMaster(master, onLayout ? onLayout->type : type)) {
      if (!out.fill.decided) out.fill = onMaster->look.fill;
      if (!out.line) out.line = onMaster->look.line;
    }
  }
  return out;
}

}  // namespace orvane::slides
