#include "word/docx_patch.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "word/block_anchor.h"
#include "word/docx_block_writer.h"
#include "word/docx_package.h"
#include "word/docx_patch_paragraph.h"
#include "word/docx_patch_table.h"
#include "word/html_text.h"
#include "word/word_error.h"

namespace orvane::word {
namespace {

constexpr int kMaxDepth = 64;
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The end of the element that starts at `start` (its "<"), past its end tag; npos when the
// text ends first. The text is well-formed XML (pugixml read it).
std::size_t elementEnd(std::string_view text, std::size_t start) {
  int depth = 0;
  std::size_t i = start;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) return std::string_view::npos;
    if (text.compare(lt, 4, "<!--") == 0) {
      const std::size_t e = text.find("-->", lt + 4);
      if (e == std::string_view::npos) return e;
      i = e + 3;
      continue;
    }
    if (text.compare(lt, 9, "<![CDATA[") == 0) {
      const std::size_t e = text.find("]]>", lt + 9);
      if (e == std::string_view::npos) return e;
      i = e + 3;
      continue;
    }
    if (text.compare(lt, 2, "<?") == 0) {
      const std::size_t e = text.find("?>", lt + 2);
      if (e == std::string_view::npos) return e;
      i = e + 2;
      continue;
    }
    // The tag's end, past quoted attribute values that may hold ">".
    std::size_t j = lt + 1;
    char quote = 0;
    while (j < text.size() && (quote || text[j] != '>')) {
      if (quote && text[j] == quote)
        quote = 0;
      else if (!quote && (text[j] == '"' || text[j] == '\''))
        quote = text[j];
      ++j;
    }
    if (j >= text.size()) return std::string_view::npos;
    if (text[lt + 1] == '/') {
      --depth;
    } else if (text[j - 1] != '/') {
      ++depth;
    }
    i = j + 1;
    if (depth == 0) return i;
  }
  return std::string_view::npos;
}

std::string attrValue(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + xml::escape(value) + "\"";
}

// Relationships, pictures and styles of the package the new blocks go into.
class PatchParts : public BlockWriterParts {
 public:
  PatchParts(zip::Package& zip, std::string mainPath) : zip_(zip), mainPath_(std::move(mainPath)) {
    const auto slash = mainPath_.rfind('/');
    folder_ = slash == std::string::npos ? "" : mainPath_.substr(0, slash + 1);
    relsPath_ = folder_ + "_rels/" + mainPath_.substr(folder_.size()) + ".rels";
  }

  // The styles are read the first time a new block asks for one.
  void useStyles(const DocxPackage& package) { package_ = &package; }
  void readStyles(const DocxPackage& package) const {
    for (const auto& [id, rel] : package.relationships(mainPath_)) {
      if (rel.type != "styles" || rel.external) continue;
      const auto path = package.findEntry(rel.target);
      if (!path) continue;
      try {
        auto part = package.loadXml(*path);
        for (pugi::xml_node s = part->root().child("w:style"); s; s = s.next_sibling("w:style")) {
          styles_.insert(s.attribute("w:styleId").value());
        }
      } catch (const std::exception&) {
      }
    }
  }

  std::optional<std::string> linkRelationship(std::string_view url) override {
    return addRelationship("hyperlink", url, true);
  }
  std::optional<std::string> pictureRelationship(std::span<const std::uint8_t> bytes,
                                                 std::string_view extension) override {
    std::string name;
    do {
      name = "media/ov-picture" + std::to_string(++pictures_) + "." + std::string(extension);
    } while (zip_.contains(folder_ + name));
    zip_.putBytes(folder_ + name, bytes);
    extensions_.insert(std::string(extension));
    return addRelationship("image", name, false);
  }
  std::optional<int> newList(const std::vector<ListLevel>&) override { return std::nullopt; }
  bool hasStyle(std::string_view id) const override {
    if (package_) {
      readStyles(*package_);
      package_ = nullptr;
    }
    return styles_.contains(std::string(id));
  }
  int nextDrawingId() override { return ++drawingId_; }

  // Writes the parts the new blocks changed.
  void finish() {
    if (!added_.empty()) {
      std::string rels = relsText();
      const std::size_t close = rels.rfind("</");
      if (close == std::string::npos) throw WordError("the document's relationships are damaged");
      rels.insert(close, added_);
      zip_.put(relsPath_, rels);
    }
    if (!extensions_.empty() && zip_.contains("[Content_Types].xml")) {
      std::string types = zip_.readText("[Content_Types].xml");
      std::string defaults;
      for (const std::string& ext : extensions_) {
        if (types.find("Extension=\"" + ext + "\"") != std::string::npos) continue;
        defaults += "<Default Extension=\"" + ext + "\" ContentType=\"image/" +
                    (ext == "jpg" ? std::string("jpeg") : ext) + "\"/>";
      }
      const std::size_t close = types.rfind("</");
      if (!defaults.empty() && close != std::string::npos) {
        types.insert(close, defaults);
        zip_.put("[Content_Types].xml", types);
      }
    }
  }

 private:
  std::string relsText() {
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
  std::optional<std::string> addRelationship(std::string_view type, std::string_view target,
                                             bool external) {
    const std::string rels = relsText();
    std::string id;
    do {
      id = "rIdOv" + std::to_string(++relationships_);
    } while (rels.find("\"" + id + "\"") != std::string::npos);
    added_ += "<Relationship" + attrValue("Id", id) +
              attrValue("Type", std::string(kRelationshipsNs) + std::string(type)) +
              attrValue("Target", xml::safeText(target)) +
              (external ? std::string(" TargetMode=\"External\"") : std::string()) + "/>";
    return id;
  }

  zip::Package& zip_;
  std::string mainPath_, folder_, relsPath_;
  mutable const DocxPackage* package_ = nullptr;
  mutable std::set<std::string> styles_;
  std::set<std::string> extensions_;
  std::string rels_, added_;
  bool relsLoaded_ = false;
  int relationships_ = 0, pictures_ = 0, drawingId_ = 100000;
};

// One item of the page in order: an anchored block, or page content without an anchor.
struct PageItem {
  pugi::xml_node element;
  std::optional<BlockAnchor> anchor;
};

bool editableOff(pugi::xml_node n) {
  return std::string_view(n.attribute("contenteditable").value()) == "false";
}

bool isNotesList(pugi::xml_node list) {
  const std::string_view id = list.child("li").attribute("id").value();
  return id.starts_with("footnote-") || id.starts_with("endnote-");
}

bool hasAnchorInside(pugi::xml_node n) {
  return static_cast<bool>(n.find_node(
      [](pugi::xml_node d) { return static_cast<bool>(d.attribute(kBlockAnchorAttribute)); }));
}

void collectItems(pugi::xml_node parent, std::vector<PageItem>& items, int depth) {
  if (depth > kMaxDepth) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      if (hasVisibleText(n.value())) items.push_back({n, std::nullopt});
      continue;
    }
    if (n.type() != pugi::node_element) continue;
    if (editableOff(n)) continue;  // headers, footers and other read-only page furniture
    const std::string_view name = n.name();
    if (const pugi::xml_attribute a = n.attribute(kBlockAnchorAttribute)) {
      items.push_back({n, parseAnchor(a.value())});
      // A list item's nested lists hold blocks of their own.
      if (name == "li") {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
          const std::string_view cn = c.name();
          if (cn == "ul" || cn == "ol") collectItems(c, items, depth + 1);
        }
      }
      continue;
    }
    if ((name == "ul" || name == "ol") && isNotesList(n)) continue;  // the notes keep their part
    if (name == "ul" || name == "ol" || ((name == "div" || name == "li") && hasAnchorInside(n))) {
      collectItems(n, items, depth + 1);
      continue;
    }
    items.push_back({n, std::nullopt});
  }
}

struct BodyChild {
  pugi::xml_node node;
  std::size_t start = 0, end = 0;
  bool shown = false;
  bool emitted = false;
};

std::string serialize(pugi::xml_node node) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
      out.append(static_cast<const char*>(data), size);
    }
  } writer;
  node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.out;
}

}  // namespace

std::vector<std::uint8_t> patchDocxPackage(std::span<const std::uint8_t> original,
                                           const PageContent& page) {
  const DocxPackage package(original);
  const std::string mainPath = package.mainDocumentPath();
  if (mainPath.empty()) throw WordError("Not a Word document: the package has no document part");
  zip::Package zip =
      zip::Package::load(std::vector<std::uint8_t>(original.begin(), original.end()));
  const std::string text = zip.readText(mainPath);

  pugi::xml_document doc;
  const auto parsed = doc.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!parsed) {
    throw WordError("Damaged document part " + mainPath + ": " + parsed.description());
  }
  pugi::xml_node body = doc.document_element().child("w:body");
  if (std::string_view(doc.document_element().name()) != "w:document" || !body) {
    throw WordError("Not a Word document: " + mainPath +
                    " holds no WordprocessingML body under the usual prefixes");
  }

  // The body's children with their place in the text.
  std::vector<BodyChild> children;
  bool offsetsKnown = true;
  for (pugi::xml_node n = body.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    BodyChild child{n};
    const std::ptrdiff_t at = n.offset_debug();
    if (at > 0 && static_cast<std::size_t>(at) < text.size() && text[at - 1] == '<' &&
        text.compare(static_cast<std::size_t>(at), std::strlen(n.name()), n.name()) == 0) {
      child.start = static_cast<std::size_t>(at - 1);
      child.end = elementEnd(text, child.start);
      if (child.end == std::string_view::npos) offsetsKnown = false;
    } else {
      offsetsKnown = false;
    }
    child.shown = showsOnPage(n);
    children.push_back(child);
  }
  // Each child's bytes run up to the next child, so the white space between them stays too.
  for (std::size_t k = 0; offsetsKnown && k + 1 < children.size(); ++k) {
    if (children[k + 1].start < children[k].end)
      offsetsKnown = false;
    else
      children[k].end = children[k + 1].start;
  }
  auto original_xml = [&](const BodyChild& c) {
    return offsetsKnown ? text.substr(c.start, c.end - c.start) : serialize(c.node);
  };

  std::vector<PageItem> items;
  collectItems(page.root(), items, 0);
  for (const PageItem& item : items) {
    if (!item.anchor) continue;
    if (item.anchor->index >= children.size()) {
      throw WordError("The edited content does not belong to this document (block " +
                      std::to_string(item.anchor->index) + " is not in it)");
    }
    const bool pageTable = std::string_view(item.element.name()) == "table";
    const std::string_view kind = children[item.anchor->index].node.name();
    if (pageTable && kind != "w:tbl" && kind != "w:sdt" && kind != "w:customXml") {
      throw WordError("The edited content does not belong to this document (block " +
                      std::to_string(item.anchor->index) + " is no table)");
    }
  }

  PatchParts parts(zip, mainPath);
  parts.useStyles(package);

  std::string out;
  std::size_t hiddenNext = 0;  // body children before this one were looked at
  // Children the page never showed keep their place before the next shown block.
  auto emitHiddenBefore = [&](std::size_t index) {
    for (; hiddenNext < index && hiddenNext < children.size(); ++hiddenNext) {
      BodyChild& c = children[hiddenNext];
      if (!c.shown && !c.emitted) {
        out += original_xml(c);
        c.emitted = true;
      }
    }
  };
  // Loose inline content between blocks gathers into one new paragraph.
  pugi::xml_document loose;
  pugi::xml_node pending = loose.append_child("p");
  bool pendingUsed = false;
  auto flushLoose = [&] {
    if (pendingUsed) out += writePageBlock(pending, parts);
    loose.reset();
    pending = loose.append_child("p");
    pendingUsed = false;
  };
  bool lastWasTable = false;
  for (std::size_t i = 0; i < items.size();) {
    const PageItem& item = items[i];
    const std::string_view name = item.element.name();
    if (!item.anchor) {
      if (item.element.type() != pugi::node_element || !isPageBlock(name)) {
        pending.append_copy(item.element);
        pendingUsed = true;
        ++i;
        continue;
      }
      flushLoose();
      if (name == "table" && lastWasTable) out += "<w:p/>";
      out += writePageBlock(item.element, parts);
      lastWasTable = name == "table";
      ++i;
      continue;
    }
    flushLoose();
    // The page blocks that came from this body child: the block and the copies made by
    // splitting it, or the blocks of a content control or a text box.
    const std::size_t index = item.anchor->index;
    std::size_t j = i;
    bool allMatch = true;
    std::vector<std::size_t> changed;
    while (j < items.size() && items[j].anchor && items[j].anchor->index == index) {
      const bool match = blockHashOfElement(items[j].element) == items[j].anchor->hash;
      allMatch = allMatch && match;
      if (!match || j == i) changed.push_back(j);
      ++j;
    }
    emitHiddenBefore(index);
    hiddenNext = std::max(hiddenNext, index + 1);
    BodyChild& child = children[index];
    const std::string_view kind = child.node.name();
    if (allMatch) {
      out += original_xml(child);
    } else if (kind == "w:p") {
      for (std::size_t k = 0; k < changed.size(); ++k) {
        pugi::xml_document copy;
        pugi::xml_node p = copy.append_copy(child.node);
        const bool edited =
            patchParagraph(p, items[changed[k]].element, {k == 0, k + 1 == changed.size()});
        out += edited ? serialize(p) : original_xml(child);
      }
    } else if (kind == "w:tbl" && name == "table") {
      pugi::xml_document copy;
      pugi::xml_node table = copy.append_copy(child.node);
      if (patchTable(table, item.element, parts)) {
        out += serialize(table);
      } else {
        if (lastWasTable) out += "<w:p/>";
        out += writePageBlock(item.element, parts);
      }
    } else {
      // A content control or another wrapper whose blocks changed: written anew.
      for (std::size_t k = i; k < j; ++k) out += writePageBlock(items[k].element, parts);
    }
    child.emitted = true;
    lastWasTable = kind == "w:tbl";
    i = j;
  }
  flushLoose();
  emitHiddenBefore(children.size());

  // The body's content between its start tag and the first child, and after the last.
  std::string document;
  if (offsetsKnown && !children.empty()) {
    document = text.substr(0, children.front().start) + out + text.substr(children.back().end);
  } else {
    for (pugi::xml_node n = body.first_child(); n;) {
      pugi::xml_node next = n.next_sibling();
      body.remove_child(n);
      n = next;
    }
    pugi::xml_node holder = body.append_child("ov-holder");
    const std::string marker = serialize(doc.document_element());
    (void)holder;
    const std::size_t at = marker.find("<ov-holder/>");
    document = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
               marker.substr(0, at) + out +
               marker.substr(at + std::string_view("<ov-holder/>").size());
  }
  zip.put(mainPath, document);
  parts.finish();
  return zip.generate(zip::Method::Deflate);
}

}  // namespace orvane::word
