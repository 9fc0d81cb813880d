/*
 * Locates part names in a ZIP package regardless of case, and reads relationship parts. PartLookup
 * builds a lower-case index of the package's paths once, and find tries the exact name before that
 * index. relationshipsIn scans a .rels text tag by tag and resolves each internal target.
 * readRelationships reaches that text through relsPathOf, and officeDocumentPart starts from the
 * root's relationships.
 */
#include "sheet/package_parts.h"

#include <cctype>

#include "sheet/xml_scanner.h"
#include "sheet/xml_tags.h"

namespace orvane::sheet {

namespace {

std::string decoded(std::string_view raw) {
  std::string out;
  appendDecodedXml(out, raw, false);
  return out;
}

bool isExternal(std::string_view target, std::optional<std::string_view> mode) {
  if (mode && *mode == "External") return true;
  auto colon = target.find(':');
  auto slash = target.find('/');
  return colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash);
}

}  // namespace

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

PartLookup::PartLookup(const zip::Package& package) : package_(package) {
  // Names that differ only in case share one key; emplace keeps the first path the package lists.
  for (const auto& path : package.paths()) lower_.emplace(lowerAscii(path), path);
}

std::optional<std::string> PartLookup::find(std::string_view path) const {
  if (package_.contains(path)) return std::string(path);
  auto it = lower_.find(lowerAscii(path));
  if (it == lower_.end()) return std::nullopt;
  return it->second;
}

std::string directoryOf(std::string_view part) {
  auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string relsPathOf(std::string_view part) {
  const std::string dir = directoryOf(part);
  // For the root part "" the directory is empty, which gives "_rels/.rels", the package
  // relationships that officeDocumentPart reads.
  return dir + "_rels/" + std::string(part.substr(dir.size())) + ".rels";
}

std::string resolveTarget(std::string_view baseDir, std::string_view target) {
  // A leading slash makes the target absolute from the root, so baseDir is dropped. With baseDir
  // "xl/worksheets/", the target "../media/image1.png" folds to "xl/media/image1.png". A ".." at
  // the root is discarded.
  std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(baseDir) + std::string(target);
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string seg = joined.substr(start, slash - start);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(std::move(seg));
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& seg : segments) {
    if (!out.empty()) out += '/';
    out += seg;
  }
  return out;
}

std::vector<Relationship> relationshipsIn(std::string_view xml, std::string_view baseDir) {
  std::vector<Relationship> rels;
  TagCursor cursor(xml);
  for (RawTag tag; cursor.next(tag);) {
    if (tag.closing || tag.local() != "Relationship") continue;
    auto id = tagAttribute(xml, tag, "Id"), type = tagAttribute(xml, tag, "Type"),
         target = tagAttribute(xml, tag, "Target");
    if (!id || !type || !target) continue;
    const std::string targetText = decoded(*target);
    if (isExternal(targetText, tagAttribute(xml, tag, "TargetMode"))) continue;
    Relationship r;
    r.id = decoded(*id);
    const std::string t = decoded(*type);
    const auto slash = t.rfind('/');
    // Only the last URI segment is kept, so ".../relationships/worksheet" gives "worksheet".
    r.type = t.substr(slash == std::string::npos ? 0 : slash + 1);
    r.target = resolveTarget(baseDir, targetText);
    r.begin = tag.begin;
    r.end = tag.end;
    if (!tag.selfClosing) {
      // For an element with content, end moves past the '>' of the next closing tag; if no "</"
      // follows, the end of the opening tag stays.
      const size_t close = xml.find('>', xml.find("</", tag.end));
      if (close != std::string_view::npos) r.end = close + 1;
    }
    rels.push_back(std::move(r));
  }
  return rels;
}

std::map<std::string, Relationship> readRelationships(const zip::Package& package,
                                                      const PartLookup& parts,
                                                      std::string_view part) {
  std::map<std::string, Relationship> rels;
  auto found = parts.find(relsPathOf(part));
  if (!found) return rels;
  for (auto& r : relationshipsIn(package.readText(*found), directoryOf(part)))
    rels.emplace(r.id, std::move(r));
  return rels;
}

std::optional<std::string> officeDocumentPart(const zip::Package& package,
                                              const PartLookup& parts) {
  for (const auto& [id, rel] : readRelationships(package, parts, "")) {
    if (rel.type == "officeDocument") return parts.find(rel.target);
  }
  return parts.find("xl/workbook.xml");  // packages written without package relationships
}

}  // namespace orvane::sheet
