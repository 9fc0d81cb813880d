#include "word/docx_patch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "containers/spliced_put.h"
#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "word/block_anchor.h"
#include "word/docx_block_writer.h"
#include "word/docx_package.h"
#include "word/docx_patch_list_item.h"
#include "word/docx_patch_notes.h"
#include "word/docx_patch_paragraph.h"
#include "word/docx_patch_parts.h"
#include "word/docx_patch_table.h"
#include "word/html_text.h"
#include "word/word_error.h"
#include "word/xml_print.h"
#include "word/xml_spans.h"

namespace orvane::word {
namespace {

constexpr int kMaxDepth = 64;
constexpr int kLevel = 6;  // the level generate() deflates written entries at

// One item of the page in order: an anchored block, or page content without an anchor.
struct PageItem {
  pugi::xml_node element;
  std::optional<BlockAnchor> anchor;
  bool kept = false;  // a stub the page sent for a block it did not change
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

// A kept block is sent empty; one that holds content (pasted with the attribute) is read as
// it stands.
bool isStub(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = c.name();
    if (c.type() == pugi::node_element && (name == "ul" || name == "ol")) continue;
    if (c.type() == pugi::node_pcdata && !hasVisibleText(c.value())) continue;
    return false;
  }
  return true;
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
      const auto anchor = parseAnchor(a.value());
      items.push_back({n, anchor, anchor && n.attribute(kKeptAttribute) && isStub(n)});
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
    // A list wholly new to the page is written whole, as a list of its own.
    if ((name == "ul" || name == "ol") && !hasAnchorInside(n)) {
      items.push_back({n, std::nullopt});
      continue;
    }
    if (name == "ul" || name == "ol" || ((name == "div" || name == "li") && hasAnchorInside(n))) {
      collectItems(n, items, depth + 1);
      continue;
    }
    items.push_back({n, std::nullopt});
  }
}

// The anchored list item a new item takes its paragraph from: the nearest anchored item of
// its own list (before it, then after it), else the item its list is nested in, one level
// up.
struct ListNeighbour {
  BlockAnchor anchor;
  int deeper = 0;  // levels the new item stands below the neighbour
};
std::optional<ListNeighbour> listNeighbour(pugi::xml_node li) {
  auto anchored = [](pugi::xml_node n) -> std::optional<BlockAnchor> {
    if (std::string_view(n.name()) != "li") return std::nullopt;
    return parseAnchor(n.attribute(kBlockAnchorAttribute).value());
  };
  for (pugi::xml_node n = li.previous_sibling(); n; n = n.previous_sibling()) {
    if (auto a = anchored(n)) return ListNeighbour{*a, 0};
  }
  for (pugi::xml_node n = li.next_sibling(); n; n = n.next_sibling()) {
    if (auto a = anchored(n)) return ListNeighbour{*a, 0};
  }
  const pugi::xml_node list = li.parent();
  if (auto a = anchored(list.parent())) return ListNeighbour{*a, 1};
  return std::nullopt;
}

// A child element of the body as it stands in the text: from its "<" up to the next child
// (so the white space after it goes with it).
struct ChildSpan {
  std::size_t start = 0, end = 0;
  std::string_view name;
};

struct BodyLayout {
  std::size_t rootStart = 0;     // "<w:document"
  std::size_t contentStart = 0;  // after the body's start tag
  std::size_t contentEnd = 0;    // the body's end tag
  bool declaresRelationships = false;
  std::vector<ChildSpan> children;
};

// Where the body and its children stand in the main document part's text; nullopt when the
// text holds no w:document with a w:body, or is cut short.
std::optional<BodyLayout> scanBody(std::string_view text) {
  BodyLayout layout;
  const std::size_t root = nextTag(text, 0);
  if (root == std::string_view::npos || tagName(text, root) != "w:document") return std::nullopt;
  layout.rootStart = root;
  const std::size_t rootEnd = startTagEnd(text, root);
  if (rootEnd == std::string_view::npos || text[rootEnd - 2] == '/') return std::nullopt;
  layout.declaresRelationships =
      text.substr(root, rootEnd - root).find("xmlns:r=") != std::string_view::npos;
  // The root's children up to the body.
  std::size_t at = rootEnd;
  std::size_t body = std::string_view::npos;
  while (true) {
    const std::size_t lt = nextTag(text, at);
    if (lt == std::string_view::npos || text[lt + 1] == '/') return std::nullopt;
    if (tagName(text, lt) == "w:body") {
      body = lt;
      break;
    }
    at = elementEnd(text, lt);
    if (at == std::string_view::npos) return std::nullopt;
  }
  const std::size_t bodyEnd = startTagEnd(text, body);
  if (bodyEnd == std::string_view::npos) return std::nullopt;
  layout.contentStart = layout.contentEnd = bodyEnd;
  if (text[bodyEnd - 2] == '/') return std::nullopt;  // <w:body/>: no end tag to keep
  at = bodyEnd;
  std::size_t close = std::string_view::npos;  // the body's end tag
  while (close == std::string_view::npos) {
    const std::size_t lt = nextTag(text, at);
    if (lt == std::string_view::npos) return std::nullopt;
    if (text[lt + 1] == '/') {
      if (tagName(text, lt + 1) != "w:body") return std::nullopt;
      close = lt;
      break;
    }
    const std::size_t end = elementEnd(text, lt);
    if (end == std::string_view::npos) return std::nullopt;
    if (!layout.children.empty()) layout.children.back().end = lt;
    layout.children.push_back({lt, end, tagName(text, lt)});
    at = end;
  }
  // The last child keeps the white space before the body's end tag.
  if (!layout.children.empty()) {
    layout.children.back().end = close;
    layout.contentStart = layout.children.front().start;
  }
  layout.contentEnd = close;
  return layout;
}

struct BodyChild {
  ChildSpan span;
  const std::string* text = nullptr;
  bool emitted = false;
  std::shared_ptr<pugi::xml_document> parsed;  // on first use

  // The child as a tree of its own; the text was well-formed where the page came from, a
  // child that is not fails the save.
  pugi::xml_node node() {
    if (!parsed) {
      parsed = std::make_shared<pugi::xml_document>();
      const std::string_view xml =
          std::string_view(*text).substr(span.start, span.end - span.start);
      const auto result = parsed->load_buffer(
          xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
      if (!result || !parsed->document_element()) {
        throw WordError("Damaged document part: body block " + std::string(span.name) +
                        " is not well-formed XML");
      }
    }
    return parsed->document_element();
  }
};

// A paragraph of a text box as the page shows it, with the same paragraph of the box's other
// form (the choice and the fallback of an alternative) when there is one.
struct BoxParagraph {
  pugi::xml_node shown;
  pugi::xml_node twin;
};

void boxesIn(pugi::xml_node n, std::vector<pugi::xml_node>& boxes, int depth) {
  if (depth > kMaxDepth) return;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (std::string_view(c.name()) == "w:txbxContent") {
      boxes.push_back(c);
    } else {
      boxesIn(c, boxes, depth + 1);
    }
  }
}

// The paragraphs of a body paragraph's text boxes in the order the page shows them (the
// converter reads an alternative's fallback, else its choice); an empty list when it has
// none, nullopt when a box holds more than paragraphs or boxes of its own.
std::optional<std::vector<BoxParagraph>> textBoxParagraphs(pugi::xml_node p) {
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> boxes;  // shown, twin
  // Document order, alternatives taken whole.
  std::function<void(pugi::xml_node, int)> walk = [&](pugi::xml_node n, int depth) {
    if (depth > kMaxDepth) return;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = c.name();
      if (name == "mc:AlternateContent") {
        const pugi::xml_node fallback = c.child("mc:Fallback");
        const pugi::xml_node choice = c.child("mc:Choice");
        std::vector<pugi::xml_node> shown, other;
        boxesIn(fallback ? fallback : choice, shown, depth + 1);
        if (fallback) boxesIn(choice, other, depth + 1);
        for (std::size_t k = 0; k < shown.size(); ++k) {
          boxes.emplace_back(shown[k], other.size() == shown.size() ? other[k] : pugi::xml_node());
        }
      } else if (name == "w:txbxContent") {
        boxes.emplace_back(c, pugi::xml_node());
      } else {
        walk(c, depth + 1);
      }
    }
  };
  walk(p, 0);
  std::vector<BoxParagraph> out;
  auto shownParagraphs = [](pugi::xml_node box) -> std::optional<std::vector<pugi::xml_node>> {
    std::vector<pugi::xml_node> list;
    for (pugi::xml_node c = box.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !showsOnPage(c)) continue;
      if (std::string_view(c.name()) != "w:p") return std::nullopt;
      std::vector<pugi::xml_node> nested;
      boxesIn(c, nested, 0);
      if (!nested.empty()) return std::nullopt;
      list.push_back(c);
    }
    return list;
  };
  for (const auto& [shown, twin] : boxes) {
    const auto paragraphs = shownParagraphs(shown);
    if (!paragraphs) return std::nullopt;
    const auto twins = twin ? shownParagraphs(twin) : std::nullopt;
    const bool paired = twins && twins->size() == paragraphs->size();
    for (std::size_t k = 0; k < paragraphs->size(); ++k) {
      out.push_back({(*paragraphs)[k], paired ? (*twins)[k] : pugi::xml_node()});
    }
  }
  return out;
}

// A content control (or custom XML element) whose blocks changed keeps its wrapper and
// properties. When its shown blocks line up with the page's, each changed one is patched;
// otherwise its content is written anew from the page.
std::string patchWrapper(pugi::xml_node wrapper, std::span<const PageItem> shown,
                         PatchParts& parts) {
  pugi::xml_document copy;
  pugi::xml_node node = copy.append_copy(wrapper);
  pugi::xml_node content =
      std::string_view(node.name()) == "w:sdt" ? node.child("w:sdtContent") : node;
  std::vector<pugi::xml_node> blocks;
  for (pugi::xml_node n = content.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element && showsOnPage(n)) blocks.push_back(n);
  }
  bool lineUp = content && blocks.size() == shown.size();
  for (std::size_t k = 0; lineUp && k < blocks.size(); ++k) {
    const std::string_view kind = blocks[k].name();
    const bool table = std::string_view(shown[k].element.name()) == "table";
    lineUp = table ? kind == "w:tbl" : kind == "w:p";
  }
  for (std::size_t k = 0; lineUp && k < blocks.size(); ++k) {
    if (shown[k].anchor &&
        (shown[k].kept || blockHashOfElement(shown[k].element) == shown[k].anchor->hash)) {
      continue;
    }
    if (std::string_view(blocks[k].name()) == "w:p") {
      patchParagraph(blocks[k], shown[k].element, {}, &parts);
    } else if (!patchTable(blocks[k], shown[k].element, parts)) {
      lineUp = false;
    }
  }
  if (lineUp) return printXml(node);
  if (!content) return printXml(wrapper);
  // Written anew inside the kept wrapper.
  std::string written;
  for (const PageItem& item : shown) written += writePageBlock(item.element, parts);
  copy.reset();
  node = copy.append_copy(wrapper);
  content = std::string_view(node.name()) == "w:sdt" ? node.child("w:sdtContent") : node;
  pugi::xml_node marker;
  for (pugi::xml_node n = content.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    if (n.type() == pugi::node_element && showsOnPage(n)) {
      if (!marker) marker = content.insert_child_before("ov-holder", n);
      content.remove_child(n);
    }
    n = next;
  }
  if (!marker) marker = content.append_child("ov-holder");
  std::string text = printXml(node);
  const std::size_t at = text.find("<ov-holder/>");
  if (at != std::string::npos) text.replace(at, std::string_view("<ov-holder/>").size(), written);
  return text;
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

  // The body's children are found by scanning the text; only those the save must look
  // into are parsed.
  const auto layout = scanBody(text);
  if (!layout) {
    throw WordError("Not a Word document: " + mainPath +
                    " holds no readable WordprocessingML body under the usual prefixes");
  }
  std::vector<BodyChild> children;
  children.reserve(layout->children.size());
  for (const ChildSpan& span : layout->children) children.push_back(BodyChild{span, &text});
  auto original_xml = [&](const BodyChild& c) {
    return std::string_view(text).substr(c.span.start, c.span.end - c.span.start);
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
    const std::string_view kind = children[item.anchor->index].span.name;
    if (pageTable && kind != "w:tbl" && kind != "w:sdt" && kind != "w:customXml") {
      throw WordError("The edited content does not belong to this document (block " +
                      std::to_string(item.anchor->index) + " is no table)");
    }
  }

  PatchParts parts(zip, package, mainPath, mainPath);

  std::string out;
  out.reserve(text.size() + 4096);
  std::size_t hiddenNext = 0;  // body children before this one were looked at
  // Children the page never showed keep their place before the next shown block.
  auto emitHiddenBefore = [&](std::size_t index) {
    for (; hiddenNext < index && hiddenNext < children.size(); ++hiddenNext) {
      BodyChild& c = children[hiddenNext];
      if (!c.emitted && !showsOnPage(c.node())) {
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
      const bool listItem = item.element.type() == pugi::node_element && name == "li";
      if (!listItem && (item.element.type() != pugi::node_element || !isPageBlock(name))) {
        pending.append_copy(item.element);
        pendingUsed = true;
        ++i;
        continue;
      }
      flushLoose();
      if (name == "li") {
        // An item added to a list of the document joins that list at its own level, with
        // the lists nested in it below.
        if (const auto neighbour = listNeighbour(item.element);
            neighbour && neighbour->anchor.index < children.size() &&
            children[neighbour->anchor.index].span.name == "w:p") {
          out += writeItemLikeNeighbour(children[neighbour->anchor.index].node(), item.element,
                                        neighbour->deeper, parts);
          lastWasTable = false;
          ++i;
          continue;
        }
      }
      if (name == "table" && lastWasTable) out += "<w:p/>";
      out += writePageBlock(item.element, parts);
      lastWasTable = name == "table";
      ++i;
      continue;
    }
    flushLoose();
    // The page blocks that came from this body child: the block and the copies made by
    // splitting it, or the blocks of a content control or a text box. A block the page
    // kept untouched stands as a stub.
    const std::size_t index = item.anchor->index;
    std::size_t j = i;
    bool allMatch = true;
    std::vector<std::size_t> changed;
    while (j < items.size() && items[j].anchor && items[j].anchor->index == index) {
      const bool match =
          items[j].kept || blockHashOfElement(items[j].element) == items[j].anchor->hash;
      allMatch = allMatch && match;
      if (!match || j == i) changed.push_back(j);
      ++j;
    }
    for (std::size_t k = i; k < j && !allMatch; ++k) {
      if (items[k].kept) {
        // A stub stands for its whole source block: beside changed blocks of the same
        // source it cannot say which part it keeps.
        throw WordError("The edited content keeps block " + std::to_string(index) +
                        " in part while changing it");
      }
    }
    emitHiddenBefore(index);
    hiddenNext = std::max(hiddenNext, index + 1);
    BodyChild& child = children[index];
    const std::string_view kind = child.span.name;
    if (allMatch) {
      out += original_xml(child);
    } else if (kind == "w:p") {
      // The page writes a paragraph's text boxes after it, under the same anchor.
      pugi::xml_node host = child.node();
      const auto boxes = textBoxParagraphs(host);
      const std::size_t boxCount = boxes ? boxes->size() : 0;
      std::size_t hostEnd = j;
      if (!boxes) {
        hostEnd = i + 1;  // boxes the save cannot line up keep their bytes
      } else if (j - i > boxCount) {
        hostEnd = j - boxCount;
        for (std::size_t k = hostEnd; k < j; ++k) {
          if (items[k].kept || blockHashOfElement(items[k].element) == items[k].anchor->hash) {
            continue;
          }
          const BoxParagraph& box = (*boxes)[k - hostEnd];
          patchParagraph(box.shown, items[k].element, {}, nullptr);
          if (box.twin) patchParagraph(box.twin, items[k].element, {}, nullptr);
        }
      }
      std::vector<std::size_t> hostChanged;
      for (std::size_t k : changed) {
        if (k < hostEnd) hostChanged.push_back(k);
      }
      for (std::size_t k = 0; k < hostChanged.size(); ++k) {
        const PageItem& block = items[hostChanged[k]];
        pugi::xml_document copy;
        pugi::xml_node p = copy.append_copy(host);
        const bool edited =
            !block.kept &&
            patchParagraph(p, block.element, {k == 0, k + 1 == hostChanged.size()}, &parts);
        out += edited || boxCount > 0 ? printXml(p) : std::string(original_xml(child));
      }
    } else if (kind == "w:tbl" && name == "table") {
      pugi::xml_document copy;
      pugi::xml_node table = copy.append_copy(child.node());
      if (patchTable(table, item.element, parts)) {
        out += printXml(table);
      } else {
        if (lastWasTable) out += "<w:p/>";
        out += writePageBlock(item.element, parts);
      }
    } else if (kind == "w:sdt" || kind == "w:customXml") {
      out += patchWrapper(child.node(), std::span(items).subspan(i, j - i), parts);
    } else {
      for (std::size_t k = i; k < j; ++k) out += writePageBlock(items[k].element, parts);
    }
    child.emitted = true;
    lastWasTable = kind == "w:tbl";
    i = j;
  }
  flushLoose();
  emitHiddenBefore(children.size());

  // The text before the first child and after the last stays as it is.
  std::string document;
  document.reserve(text.size() + out.size() / 8);
  document.append(text, 0, layout->contentStart);
  if (!layout->declaresRelationships) {
    // Links and pictures the save adds refer to relationships through this prefix.
    const std::size_t rootNameEnd = layout->rootStart + std::string_view("<w:document").size();
    document.resize(rootNameEnd);
    document += " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    document.append(text, rootNameEnd, layout->contentStart - rootNameEnd);
  }
  document += out;
  document.append(text, layout->contentEnd);
  // A long part changed in a few places keeps most of its compressed blocks.
  zip::putSpliced(zip, mainPath, text, document, kLevel);
  patchNotes(zip, package, mainPath, page.root());
  parts.finish();
  return zip.generate(zip::Method::Deflate);
}

}  // namespace orvane::word
