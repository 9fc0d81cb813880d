/*
 * Collects what new blocks written into one .docx part need from the package, and writes it out in
 * a single pass at finish(). Relationships are gathered as markup in added_ and later spliced into
 * the part's relationships text, which is read once and cached. Pictures are stored in the package
 * at once, and their extensions are remembered for content-type defaults. Lists go through a
 * numbering patch of the main document, and styles are read from the main document's styles parts
 * on the first hasStyle call. finish() must run after the last block is written, because nothing
 * added earlier reaches the relationships or content-types entries before then.
 */
#include "word/docx_patch_parts.h"

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "word/word_error.h"

namespace orvane::word {
namespace {

constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Builds name="value" with a leading space, so attributes can be appended one after another to a
// start tag; the value is escaped.
std::string attrValue(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + xml::escape(value) + "\"";
}

// Folder of a zip path including its trailing slash, e.g. "word/document.xml" gives "word/"; a
// path without a slash gives "", so joining folder and name still works.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

PatchParts::PatchParts(zip::Package& zip, const DocxPackage& package, std::string partPath,
                       std::string mainPath)
    : zip_(zip),
      package_(package),
      partPath_(std::move(partPath)),
      mainPath_(std::move(mainPath)),
      numbering_(zip, package, mainPath_) {
  // A part's relationships live in _rels beside it, under the part's file name plus .rels:
  // "word/document.xml" gives "word/_rels/document.xml.rels".
  folder_ = folderOf(partPath_);
  relsPath_ = folder_ + "_rels/" + partPath_.substr(folder_.size()) + ".rels";
}

std::optional<std::string> PatchParts::linkRelationship(std::string_view url) {
  // Links are external relationships, so their target is the URL itself rather than a path in the
  // package.
  return addRelationship("hyperlink", url, true);
}

std::optional<std::string> PatchParts::pictureRelationship(std::span<const std::uint8_t> bytes,
                                                           std::string_view extension) {
  std::string name;
  // Counts up until the name is free in the package, so existing media is never overwritten; e.g.
  // if ov-picture1.png exists, the first picture becomes ov-picture2.png. The name is relative to
  // the part's folder and doubles as the relationship target.
  do {
    name = "media/ov-picture" + std::to_string(++pictures_) + "." + std::string(extension);
  } while (zip_.contains(folder_ + name));
  // The bytes go into the package now; only the relationship waits for finish().
  zip_.putBytes(folder_ + name, bytes);
  extensions_.insert(std::string(extension));
  return addRelationship("image", name, false);
}

std::optional<int> PatchParts::newList(const std::vector<ListLevel>& levels) {
  // The numbering part hangs off the main document: lists are numbered there only.
  if (partPath_ != mainPath_) return std::nullopt;
  return numbering_.add(levels);
}

// The styles are read the first time a new block asks for one.
bool PatchParts::hasStyle(std::string_view id) const {
  // Marked as read before the loop, so a styles part that fails to load is not retried on later
  // calls; that part is skipped and its styles count as missing.
  if (!stylesRead_) {
    stylesRead_ = true;
    // Only the main document's relationships are consulted, whichever part the blocks go into;
    // external styles relationships and targets not found in the package are skipped.
    for (const auto& [relId, rel] : package_.relationships(mainPath_)) {
      if (rel.type != "styles" || rel.external) continue;
      const auto path = package_.findEntry(rel.target);
      if (!path) continue;
      try {
        auto part = package_.loadXml(*path);
        for (pugi::xml_node s = part->root().child("w:style"); s; s = s.next_sibling("w:style")) {
          styles_.insert(s.attribute("w:styleId").value());
        }
      } catch (const std::exception&) {
      }
    }
  }
  return styles_.contains(std::string(id));
}

void PatchParts::finish() {
  std::string types;
  // Handled before the relationships are flushed below, so a relationship for a newly created
  // numbering part is written together with the others.
  if (const auto numbering = numbering_.written()) {
    zip_.put(numbering->path, numbering->text);
    if (numbering->created) {
      // The main document's relationship; a new part is always the main document's sibling.
      const std::string target = numbering->path.substr(folderOf(mainPath_).size());
      addRelationship("numbering", target, false);
      types += "<Override PartName=\"/" + xml::escape(numbering->path) +
               "\" ContentType=\"application/vnd.openxmlformats-officedocument."
               "wordprocessingml.numbering+xml\"/>";
    }
  }
  if (!added_.empty()) {
    // New relationships are inserted before the last "</", the root's closing tag, so they follow
    // the existing ones. Text with no closing tag stops finish with an error.
    std::string rels = relsText();
    const std::size_t close = rels.rfind("</");
    if (close == std::string::npos) throw WordError("the document's relationships are damaged");
    rels.insert(close, added_);
    zip_.put(relsPath_, rels);
  }
  // Only a package with a content-types entry is changed. Each picture extension not already
  // declared as a Default gets one: jpg maps to image/jpeg, and any other extension to image/ plus
  // itself, e.g. png gives image/png.
  if (zip_.contains("[Content_Types].xml")) {
    const std::string current = zip_.readText("[Content_Types].xml");
    for (const std::string& ext : extensions_) {
      if (current.find("Extension=\"" + ext + "\"") != std::string::npos) continue;
      types += "<Default Extension=\"" + ext + "\" ContentType=\"image/" +
               (ext == "jpg" ? std::string("jpeg") : ext) + "\"/>";
    }
    addContentTypes(types);
  }
}

// Splices the entries before the last closing tag of the content types; with no entries, or no
// closing tag, the entry is left as it is.
void PatchParts::addContentTypes(const std::string& entries) {
  if (entries.empty()) return;
  std::string types = zip_.readText("[Content_Types].xml");
  const std::size_t close = types.rfind("</");
  if (close == std::string::npos) return;
  types.insert(close, entries);
  zip_.put("[Content_Types].xml", types);
}

// Reads the part's relationships once and caches them; a part without any starts from an empty
// Relationships document. The cached text never holds added_, which finish() splices in
// separately.
std::string PatchParts::relsText() {
  if (!relsLoaded_) {
    relsLoaded_ = true;
    rels_ = zip_.contains(relsPath_)
                ? zip_.readText(relsPath_)
                : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "</Relationships>";
  }
  return rels_;
}

std::optional<std::string> PatchParts::addRelationship(std::string_view type,
                                                       std::string_view target, bool external) {
  // Ids are rIdOv plus a counter, skipping any id already quoted in the existing relationships
  // text, e.g. rIdOv1 is passed over if the part already uses it.
  const std::string rels = relsText();
  std::string id;
  do {
    id = "rIdOv" + std::to_string(++relationships_);
  } while (rels.find("\"" + id + "\"") != std::string::npos);
  // The target goes through safeText before escaping, and TargetMode="External" is set only when
  // external is true.
  added_ += "<Relationship" + attrValue("Id", id) +
            attrValue("Type", std::string(kRelationshipsNs) + std::string(type)) +
            attrValue("Target", xml::safeText(target)) +
            (external ? std::string(" TargetMode=\"External\"") : std::string()) + "/>";
  return id;
}

}  // namespace orvane::word
