/*
 * Walks a slide part's shape tree and turns its shapes, connectors, pictures, groups and graphic
 * frames into ShapeRecords, run texts or editable text elements, as a WalkTarget asks. Group
 * transforms compound as walkShapeTree recurses, and frameOf places each child box through them.
 * Shapes without their own xfrm take their geometry from placeholder maps built for the layout,
 * which fall back to the master. assembleSlide ties the pieces together: it finds the layout and
 * master, loads theme colours, picks a background from slide, layout or master in that order, lays
 * the decoration layer under the slide's own shapes, then walks the slide. Placeholder maps,
 * backgrounds, decoration layers and master lookups are kept in the DeckContext by part name.
 */
#include "slides/shape_tree.h"

#include <cmath>

#include "slides/deck.h"
#include "slides/graphic_frame.h"
#include "slides/picture_size.h"
#include "slides/shape_design.h"
#include "slides/text_body.h"
#include "slides/text_fit.h"

namespace orvane::slides {
namespace {

// Empty map used where a slide has no layout and for decoration walks, which skip placeholders and
// so never look one up.
const PlaceholderGeoMap kNoPlaceholders;

// The plain fields of a shape with designed text: its drawn lines, and the look of its
// first run.
void describeText(const TextBlock& block, ShapeRecord& shape) {
  // Bullet lines are left out entirely. Style comes from the first line pushed, so if that line
  // has no spans, later lines never set the font either.
  for (const TextLine& line : block.lines) {
    if (line.bullet) continue;
    std::string text;
    for (const TextSpan& span : line.spans) text += span.text;
    shape.lines.push_back(std::move(text));
    if (shape.lines.size() == 1 && !line.spans.empty()) {
      const TextSpan& first = line.spans.front();
      // Size is stored in hundredths: a first span of 18.5 gives 1850.
      shape.fontSize = static_cast<int>(std::lround(first.size * 100));
      shape.bold = first.bold;
      shape.color = first.color;
      // Text anchors map back to alignments: middle becomes center, end becomes right, and
      // anything else becomes left.
      shape.align = line.anchor == "middle" ? "center" : line.anchor == "end" ? "right" : "left";
    }
  }
}

// A group's own box is placed like a shape's; its children follow its offset and scale
// (chOff/chExt → off/ext), then its flips and rotation about its centre, nested groups
// compounding.
GroupTransform groupTransform(const Element& group, const GroupTransform& parent) {
  // A missing grpSpPr or xfrm passes an empty optional down the lookups, so a group without off
  // and ext simply reuses the parent transform.
  const auto xfrm = firstByLocalName(firstByLocalName(group, "grpSpPr"), "xfrm");
  const auto off = firstByLocalName(xfrm, "off"), ext = firstByLocalName(xfrm, "ext");
  if (!off || !ext) return parent;
  const auto chOff = firstByLocalName(xfrm, "chOff"), chExt = firstByLocalName(xfrm, "chExt");
  // Without chOff or chExt the children use the group's own off or ext, which gives a scale of 1
  // relative to the parent.
  const Element& childOff = chOff ? *chOff : *off;
  const Element& childExt = chExt ? *chExt : *ext;
  const double chCx = numAttr(childExt, "cx"), chCy = numAttr(childExt, "cy");
  // A zero child extent would divide by zero in the scale, so such a group is ignored and its
  // children are placed with the parent's transform.
  if (chCx == 0 || chCy == 0) return parent;
  // Example with an identity parent: off (100,200), ext (400,200), chOff (0,0) and chExt (800,400)
  // give sx = sy = 0.5 and a centre of (300,300). That makes dx = 300 − 200 = 100 and dy = 300 −
  // 100 = 200, so the child point (800,400) lands at (500,400), the group's far corner.
  const double width = numAttr(ext, "cx") * parent.sx, height = numAttr(ext, "cy") * parent.sy;
  const auto [centreX, centreY] =
      parent.turn(parent.dx + numAttr(off, "x") * parent.sx + width / 2,
                  parent.dy + numAttr(off, "y") * parent.sy + height / 2);
  GroupTransform t;
  t.sx = numAttr(ext, "cx") / chCx * parent.sx;
  t.sy = numAttr(ext, "cy") / chCy * parent.sy;
  t.dx = centreX - width / 2 - numAttr(childOff, "x") * t.sx;
  t.dy = centreY - height / 2 - numAttr(childOff, "y") * t.sy;
  // The pivot is the group's centre after the parent's turn, already in slide coordinates. Turning
  // a child point by the combined angle about it puts the point where the parent's turn of the
  // whole group would.
  t.ox = centreX, t.oy = centreY;
  auto flag = [&](std::string_view name) {
    const auto v = attrText(xfrm, name);
    return v == "1" || v == "true";
  };
  // The attribute divided by 60000 gives degrees, so 5400000 becomes 90. A missing or unparsable
  // value counts as 0.
  const double rot = parseDecimal(attrText(xfrm, "rot")).value_or(0) / 60000;
  // A mirror turns the other way round: flipped once, the group's own turn runs backwards.
  const double sense = parent.flipH != parent.flipV ? -1 : 1;
  // fmod keeps the sign, so the angle may stay negative here: a parent at 10 and a once-mirrored
  // group rotating 30 give −20. A non-finite value keeps the parent's angle.
  t.rot = std::isfinite(rot) ? std::fmod(parent.rot + sense * rot, 360) : parent.rot;
  // Flips combine by exclusive or, so a group flipped inside a flipped parent ends up unflipped.
  t.flipH = parent.flipH != flag("flipH");
  t.flipV = parent.flipV != flag("flipV");
  return t;
}

// Texts go to the target first; only when shapes are wanted is a ShapeRecord built. Its frame
// comes from the shape's own xfrm through the group transform, or else from inherited placeholder
// geometry.
void extractShape(DeckContext& context, const Element& element, bool isPicture,
                  const GroupTransform& transform, const RelsById& rels,
                  const PlaceholderGeoMap& placeholders, const WalkTarget& target) {
  const auto ph = firstByLocalName(element, "ph");
  // Decoration walks set skipPlaceholders, so placeholder shapes of the layout and master are not
  // drawn behind the slide's content.
  if (target.skipPlaceholders && ph) return;
  const auto spPr = firstByLocalName(element, "spPr");
  const auto xfrm = firstByLocalName(spPr, "xfrm");
  std::optional<Frame> frame;
  if (xfrm) {
    frame = frameOf(xfrm, transform);
  } else if (ph) {
    // Placeholder geometry is used as stored, without this walk's group transform.
    frame = lookupPlaceholderGeo(&placeholders, placeholderKey(*ph));
  }

  const auto body = firstByLocalName(element, "txBody");
  // Texts are collected before the shapes check, so a text-only walk and a full walk select the
  // same elements in the same order.
  if (body) target.addTextsIn(*body);
  if (!target.shapes) return;

  ShapeRecord shape;
  shape.anchor = "ctr";
  if (body && frame && !isPicture) {
    // Text layout receives the frame size divided by 12700: a frame 1270000 wide passes 100.
    // Pictures and frameless shapes get no text body.
    shape.text = readTextBody(context, element, *body, ph, frame->cx / 12700, frame->cy / 12700);
    describeText(*shape.text, shape);
  }

  if (isPicture) {
    const auto embed = attrText(firstByLocalName(element, "blip"), "r:embed");
    if (!embed.empty()) {
      // An embed id missing from the relationships leaves img empty rather than failing.
      if (auto rel = rels.find(std::string(embed)); rel != rels.end()) {
        shape.img = pictureForRecord(context, rel->second);
      }
    }
  }
  readShapeDesign(context, element, isPicture, rels, shape);
  // Only shapes with their own xfrm join the group's turn. A frame taken from a placeholder keeps
  // the shape's own rotation.
  if (xfrm) transform.joinTurn(shape);
  shape.rounded = shape.geometry == "roundRect";
  // A shape with no frame is dropped after its texts were already collected, so runs and editable
  // texts can include texts that are never drawn.
  if (!frame) return;
  shape.x = frame->x;
  shape.y = frame->y;
  shape.cx = frame->cx;
  shape.cy = frame->cy;
  shape.isPic = isPicture;
  // Every record carries at least one line, an empty one when no text was described.
  if (shape.lines.empty()) shape.lines.emplace_back();
  target.shapes->push_back(std::move(shape));
}

}  // namespace

// A `t` inside another `t` is part of the outer one's text, and writing the outer one
// replaces it: only the outermost ones are editable elements.
void WalkTarget::addTextsIn(const Element& scope) const {
  // A shapes-only walk collects no text here.
  if (!runs && !texts) return;
  for (const Element& t : outermostByLocalName(scope, "t")) {
    if (runs) runs->push_back(t.textContent());
    if (texts) texts->push_back(t);
  }
}

void walkShapeTree(DeckContext& context, const Element& container, const GroupTransform& transform,
                   const RelsById& rels, const PlaceholderGeoMap& placeholders,
                   const WalkTarget& target, int depth) {
  // Depth counts group nesting, so a tree nested beyond kMaxGroupDepth ends in SlidesError instead
  // of recursing further.
  if (depth > kMaxGroupDepth) throw SlidesError("形状分组嵌套过深");
  for (const Element& child : container.children()) {
    const auto name = child.localName();
    // Connectors are read like shapes; children with any other name are skipped.
    if (name == "sp" || name == "cxnSp") {
      extractShape(context, child, false, transform, rels, placeholders, target);
    } else if (name == "pic") {
      extractShape(context, child, true, transform, rels, placeholders, target);
    } else if (name == "grpSp") {
      walkShapeTree(context, child, groupTransform(child, transform), rels, placeholders, target,
                    depth + 1);
    } else if (name == "graphicFrame") {
      extractGraphicFrame(context, child, transform, rels, placeholders, target);
    }
  }
}

std::pair<double, double> GroupTransform::turn(double x, double y) const {
  // With no rotation and no flip the point comes back unchanged.
  if (!turns()) return {x, y};
  // Flips mirror the point about the pivot before rotating. Example with pivot (0,0), rot 90 and
  // point (1,0): c = 0 and s = 1 give (0,1), a clockwise quarter turn when y points down.
  double u = x - ox, v = y - oy;
  if (flipH) u = -u;
  if (flipV) v = -v;
  const double a = rot * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  return {ox + u * c - v * s, oy + u * s + v * c};
}

void GroupTransform::joinTurn(ShapeRecord& shape) const {
  if (!turns()) return;
  // Inside an odd number of mirrors the shape's own rotation runs backwards, as in groupTransform.
  // Example: group rot 30 with flipH and shape rot 50 give 30 − 50 = −20, which is normalised to
  // 340.
  const double sense = flipH != flipV ? -1 : 1;
  const double joined = std::fmod(rot + sense * shape.rot, 360);
  shape.rot = joined < 0 ? joined + 360 : joined;
  shape.flipH = shape.flipH != flipH;
  shape.flipV = shape.flipV != flipV;
}

std::optional<Frame> frameOf(const std::optional<Element>& xfrm, const GroupTransform& t) {
  const auto off = firstByLocalName(xfrm, "off"), ext = firstByLocalName(xfrm, "ext");
  // A missing off or ext yields no frame, and extractShape then drops the shape without trying
  // placeholder geometry.
  if (!off || !ext) return std::nullopt;
  const double width = numAttr(ext, "cx") * t.sx, height = numAttr(ext, "cy") * t.sy;
  const auto [centreX, centreY] =
      t.turn(t.dx + numAttr(off, "x") * t.sx + width / 2, t.dy + numAttr(off, "y") * t.sy + height / 2);
  // Only the centre is turned. Width and height stay unrotated because the rotation travels
  // separately in the shape's rot.
  return Frame{centreX - width / 2, centreY - height / 2, width, height};
}

std::string placeholderKey(const Element& ph) {
  const auto type = ph.attribute("type");
  // Keys are type#idx, with the type defaulting to body and the idx possibly empty: a title
  // without idx gives "title#", and a typeless placeholder with idx 2 gives "body#2".
  return std::string(type ? *type : "body") + "#" + std::string(attrText(ph, "idx"));
}

std::optional<Frame> lookupPlaceholderGeo(const PlaceholderGeoMap* map, const std::string& key) {
  if (!map) return std::nullopt;
  const auto hash = key.find('#');
  const std::string type = key.substr(0, hash);
  const std::string index = hash == std::string::npos ? "" : key.substr(hash + 1);
  // The lookup tries the exact key, then the same type with no index, then a body with the same
  // index. The last candidate is skipped when the key has no index.
  for (const std::string& candidate :
       {key, type + "#", index.empty() ? std::string() : "body#" + index}) {
    if (candidate.empty()) continue;
    if (auto hit = map->find(candidate); hit != map->end()) return hit->second;
  }
  // Placeholders are tied by index whatever type each side names ("obj" on the layout,
  // none on the slide), and by type whatever index each side gives (a footer numbered 11
  // on the layout and 3 on the master); a centred title stands on a title.
  auto typeOf = [](std::string_view k) { return k.substr(0, k.find('#')); };
  auto indexOf = [](std::string_view k) {
    const auto at = k.find('#');
    return at == std::string_view::npos ? std::string_view() : k.substr(at + 1);
  };
  // After the candidates, it takes any entry with the same index, then any with the same type.
  // When several entries match, the map's iteration order decides which one wins.
  if (!index.empty()) {
    for (const auto& [candidate, frame] : *map)
      if (indexOf(candidate) == index) return frame;
  }
  const std::string_view family = type == "ctrTitle" ? "title" : std::string_view(type);
  for (const auto& [candidate, frame] : *map) {
    const auto other = typeOf(candidate);
    if (other == family || (family == "title" && other == "ctrTitle")) return frame;
  }
  return std::nullopt;
}

const PlaceholderGeoMap& placeholderGeoMap(DeckContext& context, const std::string& partName,
                                           bool isLayout) {
  // Each part is built at most once per deck.
  if (auto hit = context.phCache.find(partName); hit != context.phCache.end()) return hit->second;
  context.phCache.emplace(partName, PlaceholderGeoMap{});  // stored first: never built twice
  const auto text = context.zip ? readPart(*context.zip, partName) : std::nullopt;
  // A missing zip or part leaves the empty map cached.
  if (!text) return context.phCache[partName];
  const auto doc = xml::Document::parse(*text);
  std::vector<std::pair<std::string, std::optional<Frame>>> noted;
  // Only outermost sp elements are read, and their frames are taken without any group transform.
  for (const Element& sp : outermostByLocalName(documentNode(doc), "sp")) {
    const auto ph = firstByLocalName(sp, "ph");
    if (!ph) continue;
    noted.emplace_back(placeholderKey(*ph), frameOf(firstByLocalName(sp, "xfrm"), {}));
  }
  PlaceholderGeoMap map;
  const PlaceholderGeoMap* masterMap = nullptr;
  if (isLayout) {
    // Only a layout consults its master. A master's placeholders without a frame are left out of
    // its map.
    const auto master = readRels(*context.zip, partName).byType["slideMaster"];
    if (!master.empty()) masterMap = &placeholderGeoMap(context, master, false);
  }
  for (auto& [key, frame] : noted) {
    // A layout's own frame wins. A layout placeholder without one inherits the master's match
    // through the same fallbacks that slides use.
    if (frame) {
      map[key] = *frame;
    } else if (masterMap) {
      if (auto inherited = lookupPlaceholderGeo(masterMap, key)) map[key] = *inherited;
    }
  }
  // The assignment replaces the empty entry stored earlier and returns a reference into the cache.
  return context.phCache[partName] = std::move(map);
}

namespace {

// A switch on the part's root element written as off ("0" or "false").
bool isOff(const Element& document, std::string_view attribute) {
  // Only the root element is checked, and a missing attribute counts as on.
  const auto children = document.children();
  if (children.empty()) return false;
  const auto v = attrText(children.front(), attribute);
  return v == "0" || v == "false";
}

// The background a parsed part sets itself, before any picture is charged.
std::optional<BackgroundSource> backgroundSource(DeckContext& context, const xml::Document& doc,
                                                 const std::string& partName) {
  const auto bg = firstByLocalName(documentNode(doc), "bg");
  if (!bg) return std::nullopt;
  // A picture background takes precedence over any fill, with its tile read from blipFill when
  // present.
  const auto embed = attrText(firstByLocalName(bg, "blip"), "r:embed");
  if (!embed.empty()) {
    const auto rels = readRels(*context.zip, partName);
    // An embed id missing from the part's relationships falls through to the fills below.
    if (auto rel = rels.byId.find(std::string(embed)); rel != rels.byId.end()) {
      const auto blipFill = firstByLocalName(bg, "blipFill");
      return BackgroundSource{true, rel->second, std::nullopt,
                              blipFill ? tileOf(*blipFill, {}) : std::nullopt};
    }
  }
  auto fromFill = [](FillResult fill) -> std::optional<BackgroundSource> {
    if (!fill.fill) return std::nullopt;
    return BackgroundSource{false, *fill.fill, fill.paint};
  };
  const RelsById noRels;
  // Fills are tried in order: the bgPr fill, then a solid colour, then the first gradient stop
  // used as a flat colour.
  if (auto found = fromFill(resolveFill(context, firstByLocalName(bg, "bgPr"), noRels)))
    return found;
  if (auto c = resolveColor(context, firstByLocalName(bg, "solidFill")))
    return BackgroundSource{false, *c, std::nullopt};
  if (auto c = resolveColor(context, firstByLocalName(firstByLocalName(bg, "gradFill"), "gs"))) {
    return BackgroundSource{false, *c, std::nullopt};
  }
  // A reference into the theme's background fills (1001…) or fills (1…), in its colour.
  const auto ref = firstByLocalName(bg, "bgRef");
  // With idx 0 or none, or when neither a theme picture nor a theme fill resolves, bgRef's own
  // colour is used as a flat colour.
  if (auto phClr = resolveColorValue(context, ref)) {
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (idx > 0) {
      if (auto picture = themeFillPicture(context, idx); !picture.part.empty())
        return BackgroundSource{true, picture.part, std::nullopt, picture.tile};
      if (auto themed = themeFill(context, idx, *phClr)) {
        if (auto found = fromFill(std::move(*themed))) return found;
      }
    }
    return BackgroundSource{false, phClr->color, std::nullopt};
  }
  return std::nullopt;
}

std::optional<Background> backgroundFor(DeckContext& context,
                                        const std::optional<BackgroundSource>& source) {
  if (!source) return std::nullopt;
  if (source->isImage) {
    Background out{true, pictureForRecord(context, source->value), std::nullopt, source->tile};
    if (out.tile) {
      const auto [w, h] = pictureSize(out.value);
      // The picture size is multiplied by 9525 into the tile's units: a width of 100 gives 952500.
      out.tile->pictureW = w * 9525.0, out.tile->pictureH = h * 9525.0;
    }
    return out;
  }
  return Background{false, source->value, source->paint, std::nullopt};
}

// A layout's or master's background, its part parsed once per deck. Scheme colours
// depend on the theme, so nothing is kept until the theme has been read.
std::optional<BackgroundSource> sharedBackground(DeckContext& context,
                                                 const std::string& partName) {
  if (auto hit = context.bgCache.find(partName); hit != context.bgCache.end()) return hit->second;
  std::optional<BackgroundSource> source;
  if (const auto text = context.zip ? readPart(*context.zip, partName) : std::nullopt) {
    source = backgroundSource(context, xml::Document::parse(*text), partName);
  }
  // Without a theme map the result is returned uncached, so a call made after the theme loads
  // resolves scheme colours again.
  if (context.themeMap) context.bgCache[partName] = source;
  return source;
}

// The master a layout points to, its relationships read once per deck.
const std::string& masterOf(DeckContext& context, const std::string& layout) {
  if (auto hit = context.masterOfLayout.find(layout); hit != context.masterOfLayout.end()) {
    return hit->second;
  }
  // An empty master name is cached too, so the layout's relationships are read only once.
  return context.masterOfLayout[layout] = readRels(*context.zip, layout).byType["slideMaster"];
}

}  // namespace

std::optional<Background> resolveBackground(DeckContext& context, const std::string& partName) {
  return backgroundFor(context, sharedBackground(context, partName));
}

const std::vector<ShapeRecord>& decorationLayer(DeckContext& context, const std::string& partName,
                                                int depth) {
  static const std::vector<ShapeRecord> kNone;
  // Depth 0 is a layout and depth 1 its master. Deeper calls and empty names give no shapes, which
  // stops the recursion at the master.
  if (partName.empty() || depth > 1) return kNone;
  if (auto hit = context.shapeCache.find(partName); hit != context.shapeCache.end()) {
    return hit->second;
  }
  // Stored first, as in placeholderGeoMap; a missing part leaves this empty entry cached.
  context.shapeCache.emplace(partName, std::vector<ShapeRecord>{});
  const auto text = context.zip ? readPart(*context.zip, partName) : std::nullopt;
  if (!text) return context.shapeCache[partName];
  const auto doc = xml::Document::parse(*text);
  const auto rels = readRels(*context.zip, partName);
  std::vector<ShapeRecord> shapes;
  // The layout's own showMasterSp can hide the master's shapes. The master's shapes come first so
  // the layout's are drawn above them.
  if (depth == 0 && !isOff(documentNode(doc), "showMasterSp")) {
    if (auto master = rels.byType.find("slideMaster"); master != rels.byType.end()) {
      shapes = decorationLayer(context, master->second, 1);
    }
  }
  if (const auto tree = firstByLocalName(firstByLocalName(documentNode(doc), "cSld"), "spTree")) {
    // Decoration walks collect shapes only and skip placeholders.
    WalkTarget target{&shapes, nullptr, nullptr, true};
    walkShapeTree(context, *tree, {}, rels.byId, kNoPlaceholders, target);
  }
  return context.shapeCache[partName] = std::move(shapes);
}

SlideRecord assembleSlide(DeckContext& context, const std::string& slidePart, bool textsOnly) {
  // A missing slide part is read as empty text rather than raising an error here.
  const auto text = readPart(*context.zip, slidePart).value_or("");
  const auto doc = xml::Document::parse(text);
  const auto rels = readRels(*context.zip, slidePart);
  const auto layoutIt = rels.byType.find("slideLayout");
  const std::string layout = layoutIt == rels.byType.end() ? "" : layoutIt->second;
  const std::string master = layout.empty() ? "" : masterOf(context, layout);
  // Theme colours load before any background or shape is read. sharedBackground caches nothing
  // until they are loaded.
  loadThemeColors(context, master);
  const PlaceholderGeoMap& placeholders =
      layout.empty() ? kNoPlaceholders : placeholderGeoMap(context, layout, true);
  context.textLayout = layout;

  SlideRecord slide;
  slide.W = context.W;
  slide.H = context.H;
  // The background comes from the slide itself, else the layout, else the master.
  std::optional<BackgroundSource> source = backgroundSource(context, doc, slidePart);
  if (!source && !layout.empty()) source = sharedBackground(context, layout);
  if (!source && !master.empty()) source = sharedBackground(context, master);
  // A picture background leaves the colour as it is; only a drawing needs the picture.
  if (textsOnly && source && source->isImage) source.reset();
  const std::optional<Background> bg = backgroundFor(context, source);
  // A picture background with an empty value leaves the slide with neither a picture nor a colour.
  if (bg && bg->isImage && !bg->value.empty()) slide.bgImg = bg->value, slide.bgTile = bg->tile;
  if (bg && !bg->isImage) slide.bgColor = bg->value, slide.bgPaint = bg->paint;

  // "Hide background graphics" on the slide leaves out the layout's and master's shapes.
  const bool showMaster = !isOff(documentNode(doc), "showMasterSp");
  if (!layout.empty() && showMaster && !textsOnly) {
    slide.shapes = decorationLayer(context, layout, 0);
    chargeCopiedPictures(context, slide.shapes);
  }
  if (const auto tree = firstByLocalName(firstByLocalName(documentNode(doc), "cSld"), "spTree")) {
    // In textsOnly mode shapes is null, so the walk fills only runs, with no fitting and no
    // pictures read.
    WalkTarget target{textsOnly ? nullptr : &slide.shapes, &slide.runs, nullptr, false};
    walkShapeTree(context, *tree, {}, rels.byId, placeholders, target);
  }
  return slide;
}

std::vector<Element> selectEditableTexts(DeckContext& context, const xml::Document& slide,
                                         const PlaceholderGeoMap& layoutPlaceholders) {
  std::vector<Element> texts;
  if (const auto tree = firstByLocalName(firstByLocalName(documentNode(slide), "cSld"), "spTree")) {
    // The layout placeholders are passed so the walk makes the same decisions as assembleSlide's,
    // keeping the texts in the order of the runs.
    WalkTarget target{nullptr, nullptr, &texts, false};
    // Relationships only matter for pictures, which a text-only walk never reads.
    walkShapeTree(context, *tree, {}, {}, layoutPlaceholders, target);
  }
  return texts;
}

}  // namespace orvane::slides
