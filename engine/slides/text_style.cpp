/*
 * Reads DrawingML text, list and body properties into structs whose fields are all optional, and
 * works out what a shape's text inherits from the presentation, its master and its layout. Each
 * overlay lets every set field of the narrower source replace the wider one, and inheritedText
 * applies them in that order. Parsed parts, presentation defaults, theme fonts per master and
 * finished inheritance results live in the TextStyleCache behind DeckContext. inheritedText and
 * resolveTypeface create that cache on first use, and the private helpers that dereference it run
 * only beneath those two.
 */
#include "slides/text_style.h"

#include <algorithm>
#include <vector>

#include "slides/colors.h"
#include "slides/package_access.h"

namespace orvane::slides {

// One placeholder shape of a layout or master: its type and idx as written (empty when absent),
// with its own list style and body properties.
struct PlaceholderText {
  std::string type, index;
  ListStyle list;
  BodyProps body;
};

// The text styles one layout or master part states itself.
struct PartText {
  std::vector<PlaceholderText> placeholders;
  ListStyle title, body, other;  // masters only (txStyles)
  std::string master;            // layouts only
};

// Keys: parts and themeFonts by part name, themeFonts' inner map by theme font name such as
// "+mj-lt", inherited by layout, type and index joined with NUL bytes.
struct TextStyleCache {
  std::optional<ListStyle> presentationDefaults;
  std::map<std::string, PartText> parts;
  std::map<std::string, std::map<std::string, std::string>> themeFonts;  // per master
  // What each (layout, placeholder type, index) inherits, worked out once.
  std::map<std::string, InheritedText> inherited;
};

namespace {

// Replaces the wider value only when the narrower one is set, so an absent field keeps what is
// inherited.
template <typename T>
void take(std::optional<T>& base, const std::optional<T>& top) {
  if (top) base = top;
}

// Any other value, an absent attribute included, stays unset and so inherits.
std::optional<bool> flag(std::string_view text) {
  if (text == "1" || text == "true" || text == "on") return true;
  if (text == "0" || text == "false" || text == "off") return false;
  return std::nullopt;
}

std::optional<double> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return parseDecimal(text);
}

// spcPct is looked at before spcPts. "90%" becomes 90 * 1000 = 90000, the schema's form. An
// unreadable value ending in '%' gives nothing at once, while another unreadable spcPct falls
// through to spcPts.
std::optional<Spacing> spacing(const Element& holder) {
  if (auto pct = firstByLocalName(holder, "spcPct")) {
    // "90%" is how some writers put it; the schema's form is 90000.
    std::string_view val = attrText(pct, "val");
    if (!val.empty() && val.back() == '%') {
      if (auto v = parseDecimal(val.substr(0, val.size() - 1))) return Spacing{true, *v * 1000};
      return std::nullopt;
    }
    if (auto v = number(val)) return Spacing{true, *v};
  }
  if (auto pts = firstByLocalName(holder, "spcPts")) {
    if (auto v = number(attrText(pts, "val"))) return Spacing{false, *v};
  }
  return std::nullopt;
}

// A text's own typeface attribute: fonts that only name a script or a charset are left
// to the ones around them.
std::optional<std::string> typeface(const std::optional<Element>& font) {
  std::string_view face = attrText(font, "typeface");
  if (!font || face.empty()) return std::nullopt;
  return std::string(face);
}

bool isTitleType(std::string_view type) { return type == "title" || type == "ctrTitle"; }

// The master placeholder a layout or slide placeholder of this type draws on.
std::string masterTypeFor(std::string_view type) {
  if (isTitleType(type)) return "title";
  if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr") return std::string(type);
  // Every other type, "obj", "subTitle" and an empty type included, draws on the master's body
  // placeholder.
  return "body";
}

// Each part is read once. The entry is created before reading, so a missing or unreadable part
// stays cached as empty. std::map references survive later inserts, which inheritedTextUncached
// relies on when it holds a layout's entry while reading its master.
const PartText& partText(DeckContext& context, const std::string& part) {
  auto& cache = *context.textStyles;
  if (auto hit = cache.parts.find(part); hit != cache.parts.end()) return hit->second;
  PartText& out = cache.parts[part];
  const auto text = context.zip ? readPart(*context.zip, part) : std::nullopt;
  if (!text) return out;
  const auto doc = xml::Document::parse(*text);
  const Element root = documentNode(doc);
  if (const auto styles = firstByLocalName(root, "txStyles")) {
    out.title = readListStyle(context, firstByLocalName(*styles, "titleStyle"));
    out.body = readListStyle(context, firstByLocalName(*styles, "bodyStyle"));
    out.other = readListStyle(context, firstByLocalName(*styles, "otherStyle"));
  }
  if (const auto tree = firstByLocalName(firstByLocalName(root, "cSld"), "spTree")) {
    for (const Element& sp : outermostByLocalName(*tree, "sp")) {
      const auto ph = firstByLocalName(sp, "ph");
      if (!ph) continue;
      const auto body = firstByLocalName(sp, "txBody");
      PlaceholderText entry;
      // An absent type stays empty; the matchers treat empty as "body".
      entry.type = ph->attribute("type") ? std::string(*ph->attribute("type")) : "";
      entry.index = std::string(attrText(ph, "idx"));
      entry.list = readListStyle(context, firstByLocalName(body, "lstStyle"));
      entry.body = readBodyProps(firstByLocalName(body, "bodyPr"));
      out.placeholders.push_back(std::move(entry));
    }
  }
  // The part's slideMaster relationship target, empty when it has no such relationship.
  if (context.zip) out.master = readRels(*context.zip, part).byType["slideMaster"];
  return out;
}

// The layout placeholder a slide placeholder stands on: the same index first (indexes
// are what tie them together, types may differ: "obj" on the layout, none on the slide),
// then the same type, a title for a centred title and back.
const PlaceholderText* matchInLayout(const PartText& layout, const std::string& type,
                                     const std::string& index) {
  // Example: a slide placeholder with idx "1" and no type finds the layout's idx "1" "obj"
  // placeholder in the first loop. A "ctrTitle" with no index, on a layout that only has "title",
  // fails the type loop and is found by the third.
  const std::string want = type.empty() ? "body" : type;
  if (!index.empty()) {
    for (const auto& ph : layout.placeholders)
      if (ph.index == index) return &ph;
  }
  for (const auto& ph : layout.placeholders)
    if ((ph.type.empty() ? "body" : ph.type) == want) return &ph;
  if (isTitleType(want)) {
    for (const auto& ph : layout.placeholders)
      if (isTitleType(ph.type)) return &ph;
  }
  return nullptr;
}

const PlaceholderText* matchInMaster(const PartText& master, const std::string& type) {
  // Both sides go through masterTypeFor, so a slide's "subTitle" and a master's "body" meet as
  // body, and the first master placeholder of that family wins.
  const std::string want = masterTypeFor(type);
  for (const auto& ph : master.placeholders)
    if (masterTypeFor(ph.type.empty() ? "body" : ph.type) == want) return &ph;
  return nullptr;
}

const ListStyle& presentationDefaults(DeckContext& context) {
  auto& cache = *context.textStyles;
  // Emplaced before reading, so a missing presentation part caches an empty style and is not read
  // again.
  if (!cache.presentationDefaults) {
    cache.presentationDefaults.emplace();
    if (const auto text = context.zip ? readPart(*context.zip, kPresentationPart) : std::nullopt) {
      const auto doc = xml::Document::parse(*text);
      *cache.presentationDefaults =
          readListStyle(context, firstByLocalName(documentNode(doc), "defaultTextStyle"));
    }
  }
  return *cache.presentationDefaults;
}

}  // namespace

void RunProps::overlay(const RunProps& top) {
  take(size, top.size);
  take(bold, top.bold);
  take(italic, top.italic);
  take(underline, top.underline);
  take(strike, top.strike);
  take(caps, top.caps);
  take(color, top.color);
  take(latin, top.latin);
  take(eastAsian, top.eastAsian);
  take(baseline, top.baseline);
}

void ParaProps::overlay(const ParaProps& top) {
  take(align, top.align);
  take(marginLeft, top.marginLeft);
  take(indent, top.indent);
  take(lineSpacing, top.lineSpacing);
  take(spaceBefore, top.spaceBefore);
  take(spaceAfter, top.spaceAfter);
  take(bullet, top.bullet);
  take(bulletFont, top.bulletFont);
  take(bulletFontFollowsText, top.bulletFontFollowsText);
  take(bulletColor, top.bulletColor);
  take(bulletSizePercent, top.bulletSizePercent);
  take(tabs, top.tabs);
  take(defaultTab, top.defaultTab);
  // Run defaults are not optional as a whole; they merge field by field, so a level stating only a
  // colour keeps the wider size.
  runDefaults.overlay(top.runDefaults);
}

void ListStyle::overlay(const ListStyle& top) {
  for (size_t i = 0; i < levels.size(); ++i) levels[i].overlay(top.levels[i]);
}

void BodyProps::overlay(const BodyProps& top) {
  take(anchor, top.anchor);
  take(leftInset, top.leftInset);
  take(rightInset, top.rightInset);
  take(topInset, top.topInset);
  take(bottomInset, top.bottomInset);
  take(wrap, top.wrap);
  take(vertical, top.vertical);
  // fontScale and lineSpacingReduction are plain numbers, so they travel only with a stated
  // autofit; a top without one leaves the base's scale.
  if (top.autofit) {
    autofit = top.autofit;
    fontScale = top.fontScale;
    lineSpacingReduction = top.lineSpacingReduction;
  }
}

RunProps readRunProps(const DeckContext& context, const Element& rPr) {
  RunProps out;
  // Zero, negative or unreadable sizes are left to inherit. Others clamp to 100..400000
  // hundredths, 1 pt to 4000 pt, so sz="500000" becomes 400000.
  if (auto sz = number(attrText(rPr, "sz")); sz && *sz > 0)
    out.size = std::clamp(*sz, 100.0, 400000.0);
  out.bold = flag(attrText(rPr, "b"));
  out.italic = flag(attrText(rPr, "i"));
  // Any stated style other than "none", such as "sng" or "dbl", counts as underlined.
  if (auto u = attrText(rPr, "u"); !u.empty()) out.underline = u != "none";
  if (auto s = attrText(rPr, "strike"); !s.empty()) out.strike = s != "noStrike";
  if (auto cap = attrText(rPr, "cap"); !cap.empty()) out.caps = std::string(cap);
  if (auto base = number(attrText(rPr, "baseline"))) out.baseline = std::clamp(*base, -1e6, 1e6);
  // When several children share a name, the last one wins.
  for (const Element& child : rPr.children()) {
    const auto name = child.localName();
    if (name == "solidFill") {
      // An empty result from resolveColor leaves the colour to inherit.
      out.color = resolveColor(context, child);
    } else if (name == "latin") {
      out.latin = typeface(child);
    } else if (name == "ea") {
      out.eastAsian = typeface(child);
    }
  }
  return out;
}

ParaProps readParaProps(const DeckContext& context, const Element& pPr) {
  ParaProps out;
  if (auto algn = attrText(pPr, "algn"); !algn.empty()) out.align = std::string(algn);
  out.marginLeft = number(attrText(pPr, "marL"));
  out.indent = number(attrText(pPr, "indent"));
  if (auto tab = number(attrText(pPr, "defTabSz")); tab && *tab > 0) out.defaultTab = tab;
  for (const Element& child : pPr.children()) {
    const auto name = child.localName();
    if (name == "lnSpc") {
      out.lineSpacing = spacing(child);
    } else if (name == "spcBef") {
      out.spaceBefore = spacing(child);
    } else if (name == "spcAft") {
      out.spaceAfter = spacing(child);
    } else if (name == "buClrTx") {
      // Set to empty rather than left unset, so following the text's colour overrides a bullet
      // colour stated further out.
      out.bulletColor = "";
    } else if (name == "buClr") {
      // A colour that cannot be resolved also falls back to the text's.
      out.bulletColor = resolveColor(context, child).value_or("");
    } else if (name == "buSzTx") {
      out.bulletSizePercent = 100000;
    } else if (name == "buSzPct") {
      // Held to 1..400000, that is up to 400 %.
      if (auto v = number(attrText(child, "val"))) out.bulletSizePercent = std::clamp(*v, 1.0, 4e5);
    } else if (name == "buFontTx") {
      out.bulletFont = "";
    } else if (name == "buFont") {
      out.bulletFont = typeface(child).value_or("");
    } else if (name == "buNone") {
      // buNone still sets a bullet, of kind None, so it hides a bullet inherited from further out.
      out.bullet = Bullet{};
    } else if (name == "buChar") {
      out.bullet = Bullet{Bullet::Kind::Char, std::string(attrText(child, "char")), "", 1};
      // A buChar with no character draws nothing.
      if (out.bullet->character.empty()) out.bullet = Bullet{};
    } else if (name == "buAutoNum") {
      Bullet b{Bullet::Kind::AutoNumber, "", std::string(attrText(child, "type")), 1};
      if (auto start = number(attrText(child, "startAt")))
        b.startAt = static_cast<int>(std::clamp(*start, 1.0, 32767.0));
      out.bullet = b;
    } else if (name == "buBlip") {
      out.bullet = Bullet{Bullet::Kind::Picture, "", "", 1};
    } else if (name == "tabLst") {
      // A stated tabLst replaces the inherited stops outright, even when empty. At most 64 stops
      // are kept, non-tab children and negative or unreadable positions are skipped, and unknown
      // alignments read as "l". The list is then sorted ascending.
      auto& tabs = out.tabs.emplace();
      for (const Element& tab : child.children()) {
        const auto pos = number(attrText(tab, "pos"));
        if (tab.localName() != "tab" || !pos || *pos < 0 || tabs.size() >= 64) continue;
        const auto algn = attrText(tab, "algn");
        tabs.push_back({*pos, algn == "ctr" || algn == "r" ? std::string(algn) : "l"});
      }
      std::sort(tabs.begin(), tabs.end(),
                [](const TabStop& a, const TabStop& b) { return a.pos < b.pos; });
    } else if (name == "defRPr") {
      out.runDefaults = readRunProps(context, child);
    }
  }
  return out;
}

ListStyle readListStyle(const DeckContext& context, const std::optional<Element>& lstStyle) {
  ListStyle out;
  if (!lstStyle) return out;
  for (const Element& child : lstStyle->children()) {
    const auto name = child.localName();
    if (name == "defPPr") {
      // Defaults of every level, under what each level states.
      const ParaProps defaults = readParaProps(context, child);
      // Levels already read are laid over the defaults, and later lvlNpPr elements overlay on top,
      // so levels win whether defPPr comes before or after them.
      for (auto& level : out.levels) {
        ParaProps merged = defaults;
        merged.overlay(level);
        level = merged;
      }
    } else if (name.size() == 7 && name.starts_with("lvl") && name.ends_with("pPr") &&
               name[3] >= '1' && name[3] <= '9') {
      // "lvl3pPr" passes the test above and lands at levels[2]; a name like "lvl10pPr" is eight
      // characters and is skipped.
      out.levels[name[3] - '1'].overlay(readParaProps(context, child));
    }
  }
  return out;
}

BodyProps readBodyProps(const std::optional<Element>& bodyPr) {
  BodyProps out;
  if (!bodyPr) return out;
  // Anchors other than t, ctr and b are ignored and inherit.
  if (auto anchor = attrText(bodyPr, "anchor"); anchor == "t" || anchor == "ctr" || anchor == "b")
    out.anchor = std::string(anchor);
  // An inset of zero is zero; only absent or unreadable ones are left to inherit.
  out.leftInset = number(attrText(bodyPr, "lIns"));
  out.rightInset = number(attrText(bodyPr, "rIns"));
  out.topInset = number(attrText(bodyPr, "tIns"));
  out.bottomInset = number(attrText(bodyPr, "bIns"));
  // Any wrap value other than "none", for example "square", means wrapping.
  if (auto wrap = attrText(bodyPr, "wrap"); !wrap.empty()) out.wrap = wrap != "none";
  if (auto vert = attrText(bodyPr, "vert"); !vert.empty()) out.vertical = std::string(vert);
  for (const Element& child : bodyPr->children()) {
    const auto name = child.localName();
    if (name == "normAutofit") {
      out.autofit = "norm";
      // An absent fontScale means 100000, no shrink. The scale is held to 1 %..100 % and the line
      // spacing reduction to 0..90 %.
      out.fontScale = std::clamp(numAttr(child, "fontScale", 100000), 1000.0, 100000.0);
      out.lineSpacingReduction = std::clamp(numAttr(child, "lnSpcReduction", 0), 0.0, 90000.0);
    } else if (name == "spAutoFit") {
      out.autofit = "shape";
    } else if (name == "noAutofit") {
      out.autofit = "none";
    }
  }
  return out;
}

namespace {

// Builds the chain bottom up: presentation defaults first. When a layout and its master are known,
// the master's family style, the master's matching placeholder and the layout's matching
// placeholder follow, each laid over the last. Without a master, only the presentation defaults
// and empty body properties come back. A shape that is not a placeholder gets the master's other
// style and no body properties.
InheritedText inheritedTextUncached(DeckContext& context, const std::string& layoutPart,
                                    const std::string& phType, const std::string& phIndex) {
  InheritedText out;
  out.list = presentationDefaults(context);
  const bool isPlaceholder = !phType.empty() || !phIndex.empty();
  const PartText* layout = layoutPart.empty() ? nullptr : &partText(context, layoutPart);
  const PartText* master =
      layout && !layout->master.empty() ? &partText(context, layout->master) : nullptr;
  if (!master) return out;
  if (!isPlaceholder) {
    out.list.overlay(master->other);
    return out;
  }
  const PlaceholderText* onLayout = matchInLayout(*layout, phType, phIndex);
  // The layout's own type decides the family when the slide names none.
  const std::string type = phType.empty() && onLayout && !onLayout->type.empty() ? onLayout->type
                           : phType.empty()                                      ? "body"
                                                                                 : phType;
  // Example: a slide placeholder with idx "2" and no type whose layout match is a "title" takes
  // the title family; with no match it is body.
  const std::string family = masterTypeFor(type);
  out.list.overlay(family == "title"  ? master->title
                   : family == "body" ? master->body
                                      : master->other);
  if (const PlaceholderText* onMaster = matchInMaster(*master, type)) {
    out.list.overlay(onMaster->list);
    out.body.overlay(onMaster->body);
  }
  if (onLayout) {
    out.list.overlay(onLayout->list);
    out.body.overlay(onLayout->body);
  }
  return out;
}

}  // namespace

// Results are cached per key; the NUL separators keep ("ab", "c") and ("a", "bc") apart. Callers
// get a copy.
InheritedText inheritedText(DeckContext& context, const std::string& layoutPart,
                            const std::string& phType, const std::string& phIndex) {
  if (!context.textStyles) context.textStyles = std::make_shared<TextStyleCache>();
  std::string key = layoutPart;
  key += '\0';
  key += phType;
  key += '\0';
  key += phIndex;
  auto& cache = context.textStyles->inherited;
  if (auto hit = cache.find(key); hit != cache.end()) return hit->second;
  InheritedText out = inheritedTextUncached(context, layoutPart, phType, phIndex);
  cache.emplace(std::move(key), out);
  return out;
}

std::string resolveTypeface(DeckContext& context, const std::string& masterPart,
                            const std::string& face) {
  // Only names that start with '+' and are longer than one character are theme names; others, "+"
  // included, come back unchanged.
  if (face.size() < 2 || face[0] != '+') return face;
  if (!context.textStyles) context.textStyles = std::make_shared<TextStyleCache>();
  auto& fonts = context.textStyles->themeFonts;
  auto hit = fonts.find(masterPart);
  // A master's theme font scheme is read once. With no archive, master or theme, an empty scheme
  // is cached and every theme name resolves to empty.
  if (hit == fonts.end()) {
    std::map<std::string, std::string> scheme;
    if (context.zip && !masterPart.empty()) {
      const auto theme = readRels(*context.zip, masterPart).byType["theme"];
      if (const auto text = readPart(*context.zip, theme)) {
        const auto doc = xml::Document::parse(*text);
        const auto fontScheme = firstByLocalName(documentNode(doc), "fontScheme");
        for (const auto& [which, prefix] :
             {std::pair{"majorFont", "+mj-"}, {"minorFont", "+mn-"}}) {
          const auto font = firstByLocalName(fontScheme, which);
          for (const auto& [script, suffix] :
               {std::pair{"latin", "lt"}, {"ea", "ea"}, {"cs", "cs"}}) {
            if (auto face = typeface(firstByLocalName(font, script)))
              scheme[std::string(prefix) + suffix] = *face;
          }
        }
      }
    }
    hit = fonts.emplace(masterPart, std::move(scheme)).first;
  }
  auto named = hit->second.find(face);
  return named == hit->second.end() ? "" : named->second;
}

}  // namespace orvane::slides
