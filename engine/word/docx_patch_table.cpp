/*
 * Patches a Word table in place from the page's edited table by pairing rows and cells one to one.
 * patchTableAt keeps undeleted w:tr rows and the cells that start a merge, and pairs them with the
 * page's tr and td/th elements. It returns false on any count mismatch or content control, and
 * does so before it changes anything. Each pair then goes through patchCell, which patches
 * paragraphs and nested tables one by one when the cell's shown blocks line up with the page's,
 * and otherwise rewrites the cell's content from the page while keeping its w:tcPr. showsOnPage
 * decides which original elements count, by looking for visible text or objects.
 */
#include "word/docx_patch_table.h"

#include <string>
#include <string_view>
#include <vector>

#include "word/docx_patch_paragraph.h"
#include "word/html_text.h"

namespace orvane::word {
namespace {

// Nesting limit for list recursion and for patching nested tables, so deep nesting cannot recurse
// without end.
constexpr int kMaxDepth = 32;

// Rows of a page table in order, whether they are direct tr children or sit inside thead, tbody or
// tfoot; rows nested deeper, such as in an inner table, are not counted.
std::vector<pugi::xml_node> pageRows(pugi::xml_node table) {
  std::vector<pugi::xml_node> rows;
  for (pugi::xml_node c = table.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = c.name();
    if (name == "tr") rows.push_back(c);
    if (name == "thead" || name == "tbody" || name == "tfoot") {
      for (pugi::xml_node tr = c.child("tr"); tr; tr = tr.next_sibling("tr")) rows.push_back(tr);
    }
  }
  return rows;
}

// A cell that continues a vertical or horizontal merge has no page cell of its own. Any vMerge or
// hMerge value other than "restart", including a missing value, counts as continuing.
bool continuesMerge(pugi::xml_node tc) {
  const pugi::xml_node tcPr = tc.child("w:tcPr");
  const pugi::xml_node v = tcPr.child("w:vMerge");
  if (v && std::string_view(v.attribute("w:val").value()) != "restart") return true;
  const pugi::xml_node h = tcPr.child("w:hMerge");
  return h && std::string_view(h.attribute("w:val").value()) != "restart";
}

// Page elements that start a block of their own, h1 to h6 included; any other element counts as
// inline.
bool isBlockName(std::string_view name) {
  return name == "p" || name == "table" || name == "ul" || name == "ol" || name == "li" ||
         name == "div" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6');
}

// Flattens a list into its items in document order, with nested items after their parent item,
// e.g. ul(li A, ul(li B)) gives A, B. Lists nested deeper than kMaxDepth levels are dropped.
void collectItems(pugi::xml_node list, std::vector<pugi::xml_node>& out, int depth) {
  if (depth > kMaxDepth) return;
  for (pugi::xml_node li = list.child("li"); li; li = li.next_sibling("li")) {
    out.push_back(li);
    for (pugi::xml_node c = li.first_child(); c; c = c.next_sibling()) {
      const std::string_view name = c.name();
      if (name == "ul" || name == "ol") collectItems(c, out, depth + 1);
    }
  }
}

// The page blocks of a cell, or nothing when the cell mixes text and blocks.
std::optional<std::vector<pugi::xml_node>> cellBlocks(pugi::xml_node cell) {
  // Sorts the children into block elements and loose content, meaning inline elements or text that
  // is not only white space.
  bool blocks = false, loose = false;
  for (pugi::xml_node c = cell.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      (isBlockName(c.name()) ? blocks : loose) = true;
    } else if (c.type() == pugi::node_pcdata && hasVisibleText(c.value())) {
      loose = true;
    }
  }
  std::vector<pugi::xml_node> out;
  // A cell of only inline content is a single block, the cell itself; an empty cell gives no
  // blocks at all.
  if (!blocks) {
    if (loose) out.push_back(cell);
    return out;
  }
  // Mixed content, and any div, cannot be paired with Word paragraphs, so the caller rewrites the
  // cell instead.
  if (loose) return std::nullopt;
  for (pugi::xml_node c = cell.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = c.name();
    if (c.type() != pugi::node_element) continue;
    if (name == "ul" || name == "ol") {
      collectItems(c, out, 0);
    } else if (name == "div") {
      return std::nullopt;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool appendXml(pugi::xml_node parent, const std::string& xml) {
  if (xml.empty()) return true;
  // parse_ws_pcdata keeps text made only of white space, such as a lone space in a w:t, which
  // default parsing would drop.
  return parent.append_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                              pugi::encoding_utf8);
}

void rewriteCell(pugi::xml_node tc, pugi::xml_node cell, BlockWriterParts& parts) {
  // Removes everything except the cell properties, so the cell's width, borders and merge settings
  // stay.
  for (pugi::xml_node n = tc.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    if (std::string_view(n.name()) != "w:tcPr") tc.remove_child(n);
    n = next;
  }
  std::string xml = writePageBlocks(cell, parts);
  // A Word cell has to end with a paragraph, so one empty w:p is added when the written blocks end
  // otherwise, e.g. with a table or with nothing.
  if (!xml.ends_with("</w:p>") && !xml.ends_with("<w:p/>")) xml += "<w:p/>";
  appendXml(tc, xml);
}

void patchCell(pugi::xml_node tc, pugi::xml_node cell, BlockWriterParts& parts, int depth) {
  std::vector<pugi::xml_node> original;
  bool plain = true;
  // Collects the shown w:p and w:tbl children; any other shown element apart from the properties,
  // such as a content control, makes the cell not plain. Hidden elements are ignored on both
  // counts.
  for (pugi::xml_node n = tc.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    if (name == "w:p" || name == "w:tbl") {
      if (showsOnPage(n)) original.push_back(n);
    } else if (name != "w:tcPr" && showsOnPage(n)) {
      plain = false;  // a content control or the like holding shown blocks
    }
  }
  const auto shown = cellBlocks(cell);
  // Patching in place needs the same number of blocks, with tables paired to tables and paragraphs
  // to anything else; e.g. two Word paragraphs line up with p and h2, but not with p and table.
  bool lineUp = plain && shown && shown->size() == original.size();
  for (std::size_t i = 0; lineUp && i < original.size(); ++i) {
    const bool table = std::string_view(original[i].name()) == "w:tbl";
    lineUp = table == (std::string_view((*shown)[i].name()) == "table");
  }
  if (!lineUp) {
    rewriteCell(tc, cell, parts);
    return;
  }
  // A nested table that fails, or lies beyond kMaxDepth, makes the whole cell be rewritten, even
  // after earlier paragraphs in it were patched.
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (std::string_view(original[i].name()) == "w:p") {
      // A false result only means the paragraph was already unchanged, so it needs no handling.
      patchParagraph(original[i], (*shown)[i], {}, &parts);
    } else if (depth > kMaxDepth || !patchTable(original[i], (*shown)[i], parts)) {
      rewriteCell(tc, cell, parts);
      return;
    }
  }
}

bool patchTableAt(pugi::xml_node table, pugi::xml_node pageTable, BlockWriterParts& parts,
                  int depth) {
  std::vector<pugi::xml_node> rows;
  for (pugi::xml_node n = table.first_child(); n; n = n.next_sibling()) {
    const std::string_view name = n.name();
    if (name == "w:tr") {
      // Rows marked as deleted in tracked changes are left out of the pairing. Content controls or
      // custom XML around rows make pairing impossible, so the caller writes the table anew.
      if (!n.child("w:trPr").child("w:del")) rows.push_back(n);
    } else if (name == "w:sdt" || name == "w:customXml") {
      return false;
    }
  }
  const std::vector<pugi::xml_node> shownRows = pageRows(pageTable);
  // Counts are checked row by row, and every pair is collected before any cell changes, so a
  // mismatch anywhere leaves the table untouched.
  if (rows.size() != shownRows.size()) return false;
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> pairs;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<pugi::xml_node> cells, shownCells;
    for (pugi::xml_node n = rows[r].first_child(); n; n = n.next_sibling()) {
      const std::string_view name = n.name();
      if (name == "w:tc" && !continuesMerge(n)) cells.push_back(n);
      if (name == "w:sdt" || name == "w:customXml") return false;
    }
    for (pugi::xml_node n = shownRows[r].first_child(); n; n = n.next_sibling()) {
      const std::string_view name = n.name();
      if (name == "td" || name == "th") shownCells.push_back(n);
    }
    if (cells.size() != shownCells.size()) return false;
    for (std::size_t c = 0; c < cells.size(); ++c) pairs.emplace_back(cells[c], shownCells[c]);
  }
  for (auto& [tc, cell] : pairs) patchCell(tc, cell, parts, depth + 1);
  return true;
}

// Looks below root for anything the page would show: visible text in a w:t, or an object such as a
// note reference, nested table, picture, check box or symbol. It uses an explicit stack and stops
// descending past 60 levels, so a deep tree cannot overflow the call stack.
bool visibleInside(pugi::xml_node root) {
  std::vector<std::pair<pugi::xml_node, int>> todo{{root, 0}};
  while (!todo.empty()) {
    auto [n, depth] = todo.back();
    todo.pop_back();
    const std::string_view name = n.name();
    if (name == "w:t" && hasVisibleText(n.child_value())) return true;
    if (name == "w:footnoteReference" || name == "w:endnoteReference" || name == "w:tbl" ||
        name == "a:blip" || name == "v:imagedata" || name == "w14:checkbox" ||
        name == "w:checkBox" || name == "w:sym") {
      return true;
    }
    if (depth > 60) continue;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) todo.push_back({c, depth + 1});
    }
  }
  return false;
}

}  // namespace

bool patchTable(pugi::xml_node table, pugi::xml_node pageTable, BlockWriterParts& parts) {
  return patchTableAt(table, pageTable, parts, 0);
}

// A table always counts. Paragraphs, and the containers that can hold them, count only when
// something visible lies inside. Any other element, such as a bookmark or section properties, does
// not count.
bool showsOnPage(pugi::xml_node element) {
  const std::string_view name = element.name();
  if (name == "w:tbl") return true;
  if (name == "w:p" || name == "w:sdt" || name == "w:customXml" || name == "w:ins" ||
      name == "w:moveTo" || name == "mc:AlternateContent") {
    return visibleInside(element);
  }
  return false;
}

}  // namespace orvane::word
