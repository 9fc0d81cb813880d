#include "word/docx_patch_list_item.h"

#include <algorithm>
#include <string_view>

#include "word/docx_patch_paragraph.h"
#include "word/xml_print.h"

namespace orvane::word {
namespace {

constexpr int kMaxLevel = 8;   // w:ilvl runs from 0 to 8
constexpr int kMaxDepth = 64;  // nesting the page may hold; deeper lists stay out

bool isList(pugi::xml_node n) {
  const std::string_view name = n.name();
  return name == "ul" || name == "ol";
}

// Sets the paragraph's list level; false when it holds no numbering of its own (a
// style's numbering has no level the paragraph could move).
bool setLevel(pugi::xml_node p, int level) {
  pugi::xml_node numPr = p.child("w:pPr").child("w:numPr");
  if (!numPr || !numPr.child("w:numId")) return false;
  pugi::xml_node ilvl = numPr.child("w:ilvl");
  if (!ilvl) ilvl = numPr.prepend_child("w:ilvl");
  pugi::xml_attribute val = ilvl.attribute("w:val");
  if (!val) val = ilvl.append_attribute("w:val");
  val.set_value(std::clamp(level, 0, kMaxLevel));
  return true;
}

int levelOf(pugi::xml_node p) {
  return p.child("w:pPr").child("w:numPr").child("w:ilvl").attribute("w:val").as_int();
}

void writeItem(pugi::xml_node neighbour, pugi::xml_node item, int level, bool numbered,
               BlockWriterParts& parts, std::string& out, int depth);

void writeNested(pugi::xml_node neighbour, pugi::xml_node item, int level, bool numbered,
                 BlockWriterParts& parts, std::string& out, int depth) {
  for (pugi::xml_node list = item.first_child(); list; list = list.next_sibling()) {
    if (!isList(list)) continue;
    if (!numbered || depth >= kMaxDepth) {
      // Without a level to set, the nested list is a list of its own.
      out += writePageBlock(list, parts);
      continue;
    }
    for (pugi::xml_node li = list.child("li"); li; li = li.next_sibling("li")) {
      writeItem(neighbour, li, level + 1, numbered, parts, out, depth + 1);
    }
  }
}

void writeItem(pugi::xml_node neighbour, pugi::xml_node item, int level, bool numbered,
               BlockWriterParts& parts, std::string& out, int depth) {
  pugi::xml_document copy;
  pugi::xml_node p = copy.append_copy(neighbour);
  // Neither the first nor the last copy: the neighbour keeps its section break and marks.
  patchParagraph(p, item, {false, false}, &parts);
  if (numbered && setLevel(p, level) && levelOf(p) != levelOf(neighbour)) {
    // The neighbour's own indent would hold the item at the neighbour's depth.
    p.child("w:pPr").remove_child("w:ind");
  }
  out += printXml(p);
  writeNested(neighbour, item, level, numbered, parts, out, depth);
}

}  // namespace

std::string writeItemLikeNeighbour(pugi::xml_node neighbour, pugi::xml_node item, int deeper,
                                   BlockWriterParts& parts) {
  const bool numbered =
      static_cast<bool>(neighbour.child("w:pPr").child("w:numPr").child("w:numId"));
  std::string out;
  writeItem(neighbour, item, levelOf(neighbour) + deeper, numbered, parts, out, 0);
  return out;
}

}  // namespace orvane::word
