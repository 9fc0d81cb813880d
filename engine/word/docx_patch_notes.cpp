#include "word/docx_patch_notes.h"

#include <map>
#include <string_view>
#include <vector>

#include "word/docx_patch_paragraph.h"
#include "word/docx_patch_parts.h"
#include "word/xml_print.h"
#include "word/xml_spans.h"

namespace orvane::word {
namespace {

constexpr int kMaxDepth = 64;
using PageNotes = std::map<std::string, pugi::xml_node, std::less<>>;

// The note items of the page by kind ("footnote", "endnote") and id.
void collectNotes(pugi::xml_node parent, PageNotes& footnotes, PageNotes& endnotes, int depth) {
  if (depth > kMaxDepth) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view id = n.attribute("id").value();
    if (std::string_view(n.name()) == "li" && id.starts_with("footnote-")) {
      footnotes.emplace(std::string(id.substr(9)), n);
    } else if (std::string_view(n.name()) == "li" && id.starts_with("endnote-")) {
      endnotes.emplace(std::string(id.substr(8)), n);
    } else {
      collectNotes(n, footnotes, endnotes, depth + 1);
    }
  }
}

// The value of the attribute `name` in the start tag `tag` ("" when absent).
std::string_view attributeIn(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const std::size_t eq = at + name.size();
    if (at == 0 ||
        (tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\n' && tag[at - 1] != '\r')) {
      continue;
    }
    if (eq + 1 >= tag.size() || tag[eq] != '=' || (tag[eq + 1] != '"' && tag[eq + 1] != '\'')) {
      continue;
    }
    const std::size_t close = tag.find(tag[eq + 1], eq + 2);
    if (close == std::string_view::npos) return {};
    return tag.substr(eq + 2, close - eq - 2);
  }
  return {};
}

// Takes out the link back to the reference that the page adds to a note, with the space
// written before it.
void dropBackLinks(pugi::xml_node parent, int depth) {
  if (depth > kMaxDepth) return;
  for (pugi::xml_node n = parent.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    const std::string_view href = n.attribute("href").value();
    if (std::string_view(n.name()) == "a" &&
        (href.starts_with("#footnote-ref-") || href.starts_with("#endnote-ref-"))) {
      pugi::xml_node before = n.previous_sibling();
      if (before.type() == pugi::node_pcdata) {
        std::string text = before.value();
        if (!text.empty() && text.back() == ' ') text.pop_back();
        before.set_value(text.c_str());
      }
      parent.remove_child(n);
    } else if (n.type() == pugi::node_element) {
      dropBackLinks(n, depth + 1);
    }
    n = next;
  }
}

// Patches one note to show the blocks of its page item; false when nothing changed or when
// the note holds more than paragraphs (it is left as it is).
bool patchNote(pugi::xml_node note, pugi::xml_node pageItem, PatchParts& parts) {
  pugi::xml_document scratch;
  const pugi::xml_node item = scratch.append_copy(pageItem);
  dropBackLinks(item, 0);
  std::vector<pugi::xml_node> paragraphs, blocks;
  for (pugi::xml_node n = note.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    if (std::string_view(n.name()) != "w:p") return false;
    paragraphs.push_back(n);
  }
  for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    if (name != "p" && !(name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
      return false;
    }
    blocks.push_back(n);
  }
  if (paragraphs.empty() || blocks.empty()) return false;
  bool changed = false;
  const std::size_t common = std::min(paragraphs.size(), blocks.size());
  for (std::size_t k = 0; k < common; ++k) {
    changed = patchParagraph(paragraphs[k], blocks[k], {}, &parts) || changed;
  }
  // Paragraphs added on the page are copies of the last one; removed ones go.
  pugi::xml_node last = paragraphs[common - 1];
  pugi::xml_node model = last;
  for (std::size_t k = common; k < blocks.size(); ++k) {
    last = note.insert_copy_after(model, last);
    patchParagraph(last, blocks[k], {false, false}, &parts);
    changed = true;
  }
  for (std::size_t k = common; k < paragraphs.size(); ++k) {
    note.remove_child(paragraphs[k]);
    changed = true;
  }
  return changed;
}

// The notes part's text with each note the page changed written anew; empty when none
// changed or the part cannot be read as expected.
std::string patchPart(std::string_view text, std::string_view rootName, std::string_view noteName,
                      const PageNotes& notes, PatchParts& parts) {
  const std::size_t root = nextTag(text, 0);
  if (root == std::string_view::npos || tagName(text, root) != rootName) return {};
  const std::size_t rootEnd = startTagEnd(text, root);
  if (rootEnd == std::string_view::npos || text[rootEnd - 2] == '/') return {};
  std::string out;
  std::size_t copied = 0;  // text before this is in `out`
  bool changed = false;
  for (std::size_t at = rootEnd;;) {
    const std::size_t lt = nextTag(text, at);
    if (lt == std::string_view::npos) return {};
    if (text[lt + 1] == '/') break;
    const std::size_t end = elementEnd(text, lt);
    if (end == std::string_view::npos) return {};
    at = end;
    if (tagName(text, lt) != noteName) continue;
    const std::size_t tagEnd = startTagEnd(text, lt);
    const auto found = notes.find(attributeIn(text.substr(lt, tagEnd - lt), "w:id"));
    if (found == notes.end()) continue;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data() + lt, end - lt, pugi::parse_default | pugi::parse_ws_pcdata,
                         pugi::encoding_utf8)) {
      continue;
    }
    if (!patchNote(doc.document_element(), found->second, parts)) continue;
    out.append(text, copied, lt - copied);
    out += printXml(doc.document_element());
    copied = end;
    changed = true;
  }
  if (!changed) return {};
  out.append(text, copied);
  if (parts.addedRelationships() &&
      text.substr(root, rootEnd - root).find("xmlns:r=") == std::string_view::npos) {
    // Links the notes gained refer to their relationships through this prefix.
    const std::size_t nameEnd = root + 1 + rootName.size();
    out.insert(nameEnd,
               " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
  }
  return out;
}

}  // namespace

void patchNotes(zip::Package& zip, const DocxPackage& package, const std::string& mainPath,
                pugi::xml_node pageRoot) {
  PageNotes footnotes, endnotes;
  collectNotes(pageRoot, footnotes, endnotes, 0);
  if (footnotes.empty() && endnotes.empty()) return;
  for (const auto& [id, rel] : package.relationships(mainPath)) {
    if (rel.external) continue;
    const bool foot = rel.type == "footnotes";
    if (!foot && rel.type != "endnotes") continue;
    const PageNotes& notes = foot ? footnotes : endnotes;
    if (notes.empty()) continue;
    const auto path = package.findEntry(rel.target);
    if (!path || !zip.contains(*path)) continue;
    const std::string text = zip.readText(*path);
    PatchParts parts(zip, package, *path, mainPath);
    std::string patched = patchPart(text, foot ? "w:footnotes" : "w:endnotes",
                                    foot ? "w:footnote" : "w:endnote", notes, parts);
    if (patched.empty()) continue;
    zip.put(*path, patched);
    parts.finish();
  }
}

}  // namespace orvane::word
