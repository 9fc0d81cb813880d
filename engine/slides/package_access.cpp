/*
 * Reads the parts of a .pptx zip package: part text, slide size, slide order, relationship maps,
 * resolved paths, and pictures as data URIs. Slide order comes from the presentation's sldIdLst
 * through its relationships. Any doubt about that list falls back to the numeric order of the
 * slide file names. Pictures are cached per part name in the DeckContext. The first hand-out of
 * each picture is free, while later copies are charged against kRepeatedPictureBudget and dropped
 * once it runs out.
 */
#include "slides/package_access.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "slides/xml_query.h"

namespace orvane::slides {
namespace {

// The directory has no trailing slash; a name without any slash gives the empty directory.
std::string_view directoryOf(std::string_view partName) {
  const auto slash = partName.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : partName.substr(0, slash);
}

// The number N of "ppt/slides/slideN.xml", as its digits without leading zeros; nothing
// for any other name.
std::optional<std::string_view> slideNumber(std::string_view path) {
  // The size test requires at least one digit. Leading zeros are stripped but one digit is always
  // kept, so "slide007.xml" gives "7" and "slide000.xml" gives "0".
  constexpr std::string_view kPrefix = "ppt/slides/slide", kSuffix = ".xml";
  if (path.size() <= kPrefix.size() + kSuffix.size() || !path.starts_with(kPrefix) ||
      !path.ends_with(kSuffix))
    return std::nullopt;
  std::string_view digits =
      path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// Picture types a page can be handed; anything else (scripts, SVG documents, HTML) is
// never turned into a data URI.
bool isAllowedImageType(std::string_view word) {
  // Words arrive lower-cased and with jpg, jpe and tif already normalised by imageDataUrl.
  static const std::set<std::string_view> kAllowed = {"png",  "jpg", "jpeg", "jpe", "gif", "bmp",
                                                      "webp", "tif", "tiff", "emf", "wmf"};
  return kAllowed.contains(word);
}

}  // namespace

std::optional<std::string> readPart(const zip::Package& package, std::string_view partName) {
  // An empty name or an absent part gives nothing instead of reading.
  if (partName.empty() || !package.contains(partName)) return std::nullopt;
  return package.readText(partName);
}

std::pair<double, double> readSlideSize(const zip::Package& package) {
  // Without a presentation part these defaults stand; otherwise sldSz's cx and cy are read, with
  // the same values as their fallbacks.
  double w = 12192000, h = 6858000;
  if (auto text = readPart(package, kPresentationPart)) {
    const auto doc = xml::Document::parse(*text);
    const auto size = firstByLocalName(documentNode(doc), "sldSz");
    w = numAttr(size, "cx", 12192000);
    h = numAttr(size, "cy", 6858000);
  }
  return {w, h};
}

std::vector<std::string> listSlideParts(const zip::Package& package) {
  std::vector<std::pair<std::string, std::string>> numbered;  // (number digits, path)
  for (auto& path : package.paths()) {
    if (auto n = slideNumber(path)) numbered.emplace_back(std::string(*n), path);
  }
  // Numeric order without parsing: shorter digit strings first, then by text, so "9" comes before
  // "10". The stable sort keeps package order for equal numbers, such as "slide01.xml" and
  // "slide1.xml".
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
    if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
    return a.first < b.first;
  });
  std::vector<std::string> out;
  out.reserve(numbered.size());
  for (auto& entry : numbered) out.push_back(std::move(entry.second));
  return out;
}

std::vector<std::string> presentationSlideParts(const zip::Package& package) {
  const auto text = readPart(package, kPresentationPart);
  if (!text) return listSlideParts(package);
  const auto doc = xml::Document::parse(*text);
  const auto list = firstByLocalName(documentNode(doc), "sldIdLst");
  if (!list) return listSlideParts(package);
  const RelMap rels = readRels(package, kPresentationPart);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const Element& id : list->children()) {
    if (id.localName() != "sldId") continue;
    const auto rid = std::string(attrText(id, "r:id"));
    const auto target = rels.byId.find(rid);
    const auto type = rels.typeById.find(rid);
    // One bad entry discards the whole list: an unknown id, a non-slide type, a missing part or a
    // repeated target. The file-name order is used instead, never a partial list.
    if (target == rels.byId.end() || type == rels.typeById.end() || type->second != "slide" ||
        !package.contains(target->second) || !seen.insert(target->second).second)
      return listSlideParts(package);
    out.push_back(target->second);
  }
  if (out.empty()) return listSlideParts(package);
  return out;
}

// Web URLs are returned untouched, and a leading slash means the package root. Empty and "."
// segments vanish, and ".." drops one segment but never climbs above the root. Example:
// "ppt/slides" with "../media/image1.png" gives "ppt/media/image1.png".
std::string resolveTarget(std::string_view baseDir, std::string_view target) {
  if (target.starts_with("http:") || target.starts_with("https:")) return std::string(target);
  if (target.starts_with("/")) return std::string(target.substr(1));
  std::string joined =
      baseDir.empty() ? std::string(target) : std::string(baseDir) + "/" + std::string(target);
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (true) {
    const auto slash = rest.find('/');
    const auto segment = rest.substr(0, slash);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

RelMap readRels(const zip::Package& package, std::string_view partName) {
  RelMap rels;
  const auto slash = partName.rfind('/');
  const std::string_view dir = directoryOf(partName);
  const std::string_view file =
      slash == std::string_view::npos ? partName : partName.substr(slash + 1);
  // For "ppt/slides/slide1.xml" this is "ppt/slides/_rels/slide1.xml.rels".
  std::string relsPath = std::string(dir) + "/_rels/" + std::string(file) + ".rels";
  const auto text = readPart(package, relsPath);
  if (!text) return rels;
  const auto doc = xml::Document::parse(*text);
  for (const Element& rel : doc.elementsByTagName("Relationship")) {
    // External targets are skipped entirely, so no id or type ever maps to an outside URL.
    if (rel.attribute("TargetMode").value_or("") == "External") continue;
    const std::string id(rel.attribute("Id").value_or(""));
    const std::string_view type = rel.attribute("Type").value_or("");
    const std::string target = resolveTarget(dir, rel.attribute("Target").value_or(""));
    // The key is the last segment of the Type URI, for example "slide"; presentationSlideParts
    // compares against it.
    const auto lastSlash = type.rfind('/');
    const std::string key(lastSlash == std::string_view::npos ? type : type.substr(lastSlash + 1));
    if (!id.empty()) {
      rels.byId[id] = target;
      rels.typeById[id] = key;
    }
    if (!key.empty()) rels.byType.emplace(key, target);
  }
  return rels;
}

const std::string& imageDataUrl(DeckContext& context, const std::string& partName) {
  // A hit returns the cached string, even an empty one, so each part is read and encoded at most
  // once.
  if (auto hit = context.imgCache.find(partName); hit != context.imgCache.end()) return hit->second;
  const auto dot = partName.rfind('.');
  std::string word = dot == std::string::npos ? partName : partName.substr(dot + 1);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A name ending in a dot gives an empty word, which is treated as png.
  if (word.empty()) word = "png";
  // The registered media type names: strict SVG renderers skip "image/jpg" and the like.
  if (word == "jpg" || word == "jpe") word = "jpeg";
  if (word == "tif") word = "tiff";
  std::string url;
  // A disallowed type, no zip, or a missing part leaves the URL empty, and that empty result is
  // cached too.
  if (isAllowedImageType(word) && context.zip && context.zip->contains(partName)) {
    url = "data:image/" + word + ";base64," + context.zip->readBase64(partName);
  }
  return context.imgCache.emplace(partName, std::move(url)).first->second;
}

namespace {

bool chargeRepeat(DeckContext& context, std::size_t bytes) {
  // Compares against the remaining budget rather than adding first, so the sum cannot overflow.
  // This holds because usage only grows when the bytes fit.
  if (bytes > kRepeatedPictureBudget - context.repeatedPictureBytes) return false;
  context.repeatedPictureBytes += bytes;
  return true;
}

}  // namespace

std::string pictureForRecord(DeckContext& context, const std::string& partName) {
  const std::string& url = imageDataUrl(context, partName);
  if (url.empty()) return url;
  // emplace reports first only for the first hand-out of a part. Later hand-outs are charged and
  // give an empty string once the budget is spent.
  auto [it, first] = context.picturesHandedOut.emplace(partName, true);
  if (first || chargeRepeat(context, url.size())) return url;
  return {};
}

// Every picture in these shapes, including table-cell pictures, is charged as a repeat and cleared
// when it no longer fits.
void chargeCopiedPictures(DeckContext& context, std::vector<ShapeRecord>& shapes) {
  for (auto& shape : shapes) {
    if (!shape.img.empty() && !chargeRepeat(context, shape.img.size())) shape.img.clear();
    if (!shape.table) continue;
    for (auto& row : shape.table->cells) {
      for (auto& cell : row) {
        if (cell.img && !cell.img->empty() && !chargeRepeat(context, cell.img->size()))
          cell.img.reset();
      }
    }
  }
}

}  // namespace orvane::slides
