// The block walker of the .docx converter: paragraphs, headings, lists and text boxes.
#include <string>
#include <utility>

#include "word/block_anchor.h"
#include "word/docx_converter.h"
#include "word/html_text.h"
#include "word/style_vocabulary.h"

namespace orvane::word::docx_html {

// Returns nothing when the story has no block index, which is the case outside the body. Otherwise
// the anchor pairs that index with a hash of the element's markup, so callers pass the whole
// element as it will read, including its pending anchors and content.
std::string anchorAttribute(const Story& st, std::string_view elementHtml) {
  if (!st.blockIndex) return {};
  return std::string(" ") + kBlockAnchorAttribute + "=\"" +
         anchorValue(*st.blockIndex, blockHashOfHtml(elementHtml)) + "\"";
}

// Walks the element children of `parent` into `st`, recursing into content controls, custom XML,
// insertions, moves and alternate content. DepthGuard counts this call and all nested ones, and
// tooDeep stops the walk once kMaxDepth is passed.
void Converter::blocks(pugi::xml_node parent, Story& st) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  std::size_t bodyIndex = 0;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    // Only direct children of the anchor parent advance the index. Blocks reached through a
    // recursive call keep the index of the body child that encloses them, because there `parent`
    // is no longer the anchor parent.
    if (parent == st.anchorParent) st.blockIndex = bodyIndex++;
    // Where the body stands between whole top-level blocks, the page may cut it.
    if (st.blockEnds && st.lists.empty() && !st.paragraph && st.pendingAnchors.empty() &&
        !st.out.empty() && (st.blockEnds->empty() || st.blockEnds->back() < st.out.size())) {
      // The offset where this child's output will begin counts as a cut point only when no list,
      // open paragraph or pending bookmark would be split. It must also lie strictly past the last
      // cut, so a child that wrote nothing adds no duplicate.
      st.blockEnds->push_back(st.out.size());
    }
    const std::string_view name = n.name();
    if (name == "w:p") {
      paragraph(n, st);
    } else if (name == "w:tbl") {
      table(n, st);
    } else if (name == "w:sdt") {
      // Only the control's content is walked; its w:sdtPr is never visited.
      blocks(n.child("w:sdtContent"), st);
    } else if (name == "w:customXml" || name == "w:ins" || name == "w:moveTo") {
      blocks(n, st);
    } else if (name == "mc:AlternateContent") {
      blocks(alternative(n), st);
    } else if (name == "w:bookmarkStart") {
      // Bookmark anchors wait in pendingAnchors and are emitted inside the next block that gets
      // written.
      st.pendingAnchors += bookmarkAnchor(attr(n, "w:name"));
    } else if (name == "w:altChunk") {
      note("Embedded foreign content (altChunk) is not converted");
    } else if (name == "m:oMathPara" || name == "m:oMath") {
      note("Equations are not converted");
    } else if (!isSilentMarker(name) &&
               !isOneOf(name, {"w:sectPr", "w:tcPr", "w:footnotePr", "w:endnotePr"})) {
      note("Unsupported element " + std::string(name));
    }
  }
}

// writer() makes a new InlineWriter only when none is open. After a paragraph whose mark was
// deleted, this paragraph's runs join the same writer, and its properties replace the earlier
// ones.
void Converter::paragraph(pugi::xml_node p, Story& st) {
  writer(st);
  const pugi::xml_node pPr = p.child("w:pPr");
  st.paragraphProperties = pPr;
  // Runs are measured against their paragraph's formatting: the style chain and the
  // paragraph's own properties (the paragraph mark's run properties format only the mark).
  const std::optional<std::string_view> styleId = childVal(pPr, "w:pStyle");
  // An absent or undefined style id falls back to the default paragraph style.
  st.paragraphFormat = styles_.paragraphStyleFormatting(
      styleId && styles_.find(*styleId) ? *styleId : styles_.defaultParagraphStyle());
  styles_.applyParagraphProperties(pPr, st.paragraphFormat);
  inlineChildren(p, st, {});
  finishParagraph(st, false);
}

void Converter::closeLists(Story& st) {
  while (!st.lists.empty()) {
    st.out += st.lists.back().bullet ? "</li></ul>" : "</li></ol>";
    st.lists.pop_back();
  }
}

// A deleted or moved-away paragraph mark returns early and leaves the writer open, so the next
// paragraph continues it. finishStory passes true so a trailing joined paragraph is still written.
void Converter::finishParagraph(Story& st, bool ignoreDeletedMark) {
  if (!st.paragraph) return;
  const pugi::xml_node pPr = st.paragraphProperties;
  const pugi::xml_node markProps = pPr.child("w:rPr");
  if (!ignoreDeletedMark && (markProps.child("w:del") || markProps.child("w:moveFrom"))) {
    return;  // joined to the next paragraph
  }
  InlineWriter content = std::move(*st.paragraph);
  st.paragraph.reset();
  content.closeAll();

  // The first rule that matches decides what the paragraph becomes.
  const std::optional<std::string_view> styleId = childVal(pPr, "w:pStyle");
  const StyleInfo* style = styleId ? styles_.find(*styleId) : nullptr;
  if (styleId && !style) note("Paragraph style used but not defined: " + std::string(*styleId));
  const std::string_view id = styleId.value_or("");
  const std::string_view styleName = style ? std::string_view(style->name) : std::string_view{};
  // "Heading1", "Heading 1" or "heading 1" up to 6.
  auto headingLevel = [](std::string_view text, std::string_view prefix) {
    if (text.size() != prefix.size() + 1 || !text.starts_with(prefix)) return 0;
    const char digit = text.back();
    return digit >= '1' && digit <= '6' ? digit - '0' : 0;
  };
  int heading = headingLevel(id, "Heading");
  if (!heading) heading = headingLevel(styleName, "Heading ");
  if (!heading) heading = headingLevel(styleName, "heading ");
  if (!heading && (id == "Heading" || styleName == "Heading")) heading = 1;
  const bool noteText = isOneOf(
      styleName, {"footnote text", "endnote text", "annotation text", "Footnote", "Endnote"});
  // Localised and custom heading styles are known by their outline level (0 to 5; 9 is
  // body text).
  if (!heading && !noteText) {
    std::optional<int> outline;
    if (auto direct = childVal(pPr, "w:outlineLvl")) outline = parseInt(*direct);
    if (!outline && style) outline = styles_.outlineLevel(id);
    // A direct w:outlineLvl wins over the style's. A value of 2 becomes h3, while 9 or any value
    // outside 0 to 5 leaves the paragraph unheaded.
    if (outline && *outline >= 0 && *outline <= 5) heading = *outline + 1;
  }
  std::optional<ListLabel> label;
  int listLevel = 0;
  if (!heading && !noteText) {
    std::optional<std::string> numId;
    std::optional<int> ilvl;
    if (const pugi::xml_node numPr = pPr.child("w:numPr")) {
      if (auto v = childVal(numPr, "w:numId")) numId = std::string(*v);
      if (auto v = childVal(numPr, "w:ilvl")) ilvl = parseInt(*v);
    }
    // Numbering comes from the style only when the paragraph names no numId, and the paragraph's
    // own ilvl still wins over the style's.
    if (!numId && styleId) {
      if (auto inherited = styles_.styleNumbering(*styleId)) {
        numId = inherited->numId;
        if (!ilvl) ilvl = inherited->ilvl;
      }
    }
    listLevel = ilvl.value_or(0);
    // An empty numbered paragraph still takes its number, as in the document.
    if (numId) label = numbering_.next(*numId, listLevel, styles_);
  }

  // Formatting beyond what the page's base already gives; a list's own nesting stands
  // for the indents of its items.
  TextFormatting own = formattingBeyond(st.paragraphFormat, styles_.baseFormatting());
  if (label) {
    own.marginLeftPt.reset();
    own.textIndentPt.reset();
  }
  std::string styleText = styleAttribute(own);
  std::string styleMarkup;
  if (!styleText.empty()) {
    styleMarkup = " style=\"";
    appendEscaped(styleMarkup, styleText, true);
    styleMarkup += '"';
  }

  if (content.hasContent()) {
    if (label) {
      const bool bullet = label->bullet;
      std::string item = "<li";
      item += styleMarkup;
      item += " data-ov-label=\"";
      appendEscaped(item, label->text, true);
      item += '"';
      // Only numbered items carry value, so restarts and skipped numbers survive on the page.
      if (!bullet) item += " value=\"" + std::to_string(label->value) + "\"";
      item += anchorAttribute(st, item + '>' + st.pendingAnchors + content.html() + "</li>");
      item += '>';
      // Lists deeper than this item are closed first. With open levels 0, 1 and 2 and an item at
      // level 1, level 2 is popped; if level 1 is the same kind, the item only ends the previous
      // one.
      while (!st.lists.empty() && st.lists.back().level > listLevel) {
        st.out += st.lists.back().bullet ? "</li></ul>" : "</li></ol>";
        st.lists.pop_back();
      }
      if (!st.lists.empty() && st.lists.back().level == listLevel &&
          st.lists.back().bullet == bullet) {
        st.out += "</li>" + item;
      } else {
        // At the same level but of the other kind (bullet versus numbered), the open list is
        // closed and a new one is opened.
        if (!st.lists.empty() && st.lists.back().level == listLevel) {
          st.out += st.lists.back().bullet ? "</li></ul>" : "</li></ol>";
          st.lists.pop_back();
        }
        // A deeper level opens its list inside the open item of the level above.
        st.out += bullet ? "<ul>" : "<ol>";
        st.out += item;
        st.lists.push_back({listLevel, bullet});
      }
      st.out += st.pendingAnchors;
      st.out += content.html();
      // After a list item the output no longer ends in a paragraph's end tag, so both positions
      // are cleared.
      st.lastCloseTag = st.lastBlockEnd = std::string::npos;
    } else {
      closeLists(st);
      const std::string tag = heading ? "h" + std::to_string(heading) : "p";
      st.out += "<" + tag + styleMarkup +
                anchorAttribute(st, "<" + tag + styleMarkup + ">" + st.pendingAnchors +
                                        content.html() + "</" + tag + ">") +
                ">";
      st.out += st.pendingAnchors;
      st.out += content.html();
      // lastCloseTag marks where the end tag begins and lastBlockEnd where it ends.
      st.lastCloseTag = st.out.size();
      st.out += "</" + tag + ">";
      st.lastBlockEnd = st.out.size();
    }
    st.pendingAnchors.clear();
  } else {
    // An empty paragraph is not written, but its bookmarks are carried forward to the next written
    // block.
    st.pendingAnchors += content.anchors();  // an empty paragraph is left out
  }
  // Text boxes collected while writing this paragraph's runs are written right after it.
  writeTextBoxes(st);
}

// The swap empties st.textBoxes before walking. Each box is written through a fresh Story that
// shares the output, the relationships and the block index, but starts with no open lists, anchors
// or fields. Open lists are closed first because the boxes' blocks stand at top level.
void Converter::writeTextBoxes(Story& st) {
  if (st.textBoxes.empty()) return;
  std::vector<pugi::xml_node> boxes;
  boxes.swap(st.textBoxes);
  closeLists(st);
  for (pugi::xml_node box : boxes) {
    Story inner(st.out, st.rels);
    inner.blockIndex = st.blockIndex;
    blocks(box, inner);
    finishStory(inner);
  }
  st.lastCloseTag = st.lastBlockEnd = std::string::npos;
}

// Writes any paragraph left open by a deleted mark and closes all lists, so the story's markup
// ends balanced.
void Converter::finishStory(Story& st) {
  finishParagraph(st, true);
  closeLists(st);
}

}  // namespace orvane::word::docx_html
