#include "word/docx_to_html.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "containers/base64.h"
#include "containers/container_error.h"
#include "containers/xml_tree.h"
#include "word/docx_package.h"
#include "word/docx_styles.h"
#include "word/html_text.h"
#include "word/inline_writer.h"
#include "word/symbol_fonts.h"

namespace orvane::word {
namespace {

using RelMap = std::map<std::string, Relationship, std::less<>>;

// Nesting of tables, text boxes and inline containers beyond this is not followed.
constexpr int kMaxDepth = 48;
constexpr std::size_t kMaxMessages = 500;
// Base64 image data carried in one fragment; pictures beyond it are left undrawn.
constexpr std::size_t kMaxImageText = std::size_t{512} << 20;

// Image types that travel as data URIs; anything else is given a source no browser
// draws, so the page shows its notice box in the picture's place.
constexpr std::array<std::string_view, 5> kImageTypes = {"image/png", "image/gif", "image/jpeg",
                                                         "image/svg+xml", "image/tiff"};
constexpr std::string_view kUndrawableSource = "data:,";

std::string_view attr(pugi::xml_node node, const char* name) {
  return node.attribute(name).value();
}

// A toggle property (w:b, w:i, ...): on unless its value says off.
bool toggleOn(pugi::xml_node property) {
  if (!property) return false;
  const std::string_view v = attr(property, "w:val");
  return !(v == "0" || v == "false" || v == "off" || v == "none");
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> options) {
  for (auto o : options) {
    if (value == o) return true;
  }
  return false;
}

// Marks and deleted content that may stand among blocks and among runs alike and carry
// nothing the page shows: passed over without a message.
bool isSilentMarker(std::string_view name) {
  return isOneOf(
      name, {"w:del", "w:moveFrom", "w:bookmarkEnd", "w:proofErr", "w:permStart", "w:permEnd",
             "w:commentRangeStart", "w:commentRangeEnd", "w:moveFromRangeStart",
             "w:moveFromRangeEnd", "w:moveToRangeStart", "w:moveToRangeEnd", "w:sdtPr",
             "w:sdtEndPr", "w:customXmlPr", "w:customXmlInsRangeStart", "w:customXmlInsRangeEnd",
             "w:customXmlDelRangeStart", "w:customXmlDelRangeEnd"});
}

// The form of an mc:AlternateContent to read: the fallback, which every consumer must
// understand (VML text boxes, plain pictures), or the first choice when there is none.
pugi::xml_node alternative(pugi::xml_node alternateContent) {
  const pugi::xml_node fallback = alternateContent.child("mc:Fallback");
  return fallback ? fallback : alternateContent.child("mc:Choice");
}

// Calls `visit` for each descendant element named `name`, in document order.
template <typename Visit>
void forEachDescendant(pugi::xml_node root, std::string_view name, Visit visit) {
  for (auto n = xml::nextInScope(root, root); n; n = xml::nextInScope(n, root)) {
    if (n.type() == pugi::node_element && name == n.name()) visit(n);
  }
}

// Open complex field (w:fldChar begin ... separate ... end).
struct Field {
  std::string instruction;
  bool inResult = false;
  const std::string* linkTag = nullptr;  // the link its result carries (own or inherited)
};

// A run of blocks written to one place: the body, a cell, a note, a text box.
struct Story {
  explicit Story(std::string& target, const RelMap& relationships)
      : out(target), rels(relationships) {}
  std::string& out;
  const RelMap& rels;
  struct OpenList {
    int level;
    bool bullet;
  };
  std::vector<OpenList> lists;
  std::string pendingAnchors;             // bookmarks of blocks that were left out
  std::optional<InlineWriter> paragraph;  // kept open across a deleted paragraph mark
  pugi::xml_node paragraphProperties;     // of the last paragraph added to it
  std::vector<pugi::xml_node> textBoxes;  // contents to write after the paragraph
  std::vector<Field> fields;
  int hiddenFields = 0;                          // open fields still in their instructions
  std::size_t lastCloseTag = std::string::npos;  // where the last paragraph's end tag begins
  std::size_t lastBlockEnd = std::string::npos;
};

class Converter {
 public:
  explicit Converter(const DocxPackage& package) : package_(package) {}
  DocxHtml run();

 private:
  // Messages
  void note(std::string message);

  // Blocks
  void blocks(pugi::xml_node parent, Story& st);
  void paragraph(pugi::xml_node p, Story& st);
  void finishParagraph(Story& st, bool ignoreDeletedMark);
  void writeTextBoxes(Story& st);
  void table(pugi::xml_node tbl, Story& st);
  void closeLists(Story& st);
  void finishStory(Story& st);
  std::string cellContent(pugi::xml_node tc, const Story& outer);

  // Inline content
  void inlineChildren(pugi::xml_node parent, Story& st, const std::string* linkTag);
  void run(pugi::xml_node r, Story& st, const std::string* linkTag);
  void runContent(pugi::xml_node parent, Story& st, const InlineFormat& format,
                  const std::string* elementLink);
  void fieldChar(pugi::xml_node fldChar, Story& st, const InlineFormat& format);
  void drawing(pugi::xml_node drawing, Story& st, const InlineFormat& format);
  void vmlPicture(pugi::xml_node pict, Story& st, const InlineFormat& format);
  void noteReference(pugi::xml_node ref, bool endnote, Story& st, const InlineFormat& format);
  void checkBox(bool checked, Story& st, const InlineFormat& format);
  std::optional<std::string> imageMarkup(const RelMap& rels, std::string_view relId,
                                         std::string_view alt);
  // Start tags of links, kept once per distinct tag: formats refer to them by address.
  const std::string* linkTag(std::string_view url, std::string_view anchor, std::string_view frame);
  const std::string* hyperlinkTag(const std::string& instruction);
  std::string bookmarkAnchor(std::string_view name);
  InlineFormat runFormat(pugi::xml_node rPr, const std::string* linkTag);
  static bool visible(const Story& st) { return st.hiddenFields == 0; }
  static const std::string* effectiveLink(const Story& st, const std::string* elementLink) {
    return !st.fields.empty() && st.fields.back().linkTag ? st.fields.back().linkTag : elementLink;
  }
  InlineWriter& writer(Story& st) {
    if (!st.paragraph) st.paragraph.emplace();
    return *st.paragraph;
  }

  // Parts
  std::unique_ptr<XmlPart> loadRelated(const RelMap& rels, std::string_view type,
                                       std::string* path = nullptr);
  void reportUnconvertedParts(const RelMap& rels);
  void writeNotes(std::string& out);

  struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
  };
  bool tooDeep() {
    if (depth_ <= kMaxDepth) return false;
    note("Content nested too deeply was left out");
    return true;
  }

  const DocxPackage& package_;
  RelMap documentRels_;
  DocxStyles styles_;
  std::unique_ptr<XmlPart> footnotesPart_, endnotesPart_;
  RelMap footnoteRels_, endnoteRels_;
  std::map<std::string, pugi::xml_node, std::less<>> footnotes_, endnotes_;
  struct NoteRef {
    bool endnote;
    std::string id;
  };
  std::vector<NoteRef> noteOrder_;
  std::set<std::string, std::less<>> notesSeen_;
  int noteReferences_ = 0;
  std::vector<std::string> messages_;
  std::set<std::string, std::less<>> messageSet_;
  std::set<std::string, std::less<>> bookmarks_;
  std::set<std::string, std::less<>> linkTags_;
  std::size_t imageText_ = 0;
  int depth_ = 0;
};

void Converter::note(std::string message) {
  // Names from the document may be long or not even UTF-8.
  message = cleanText(message);
  if (messages_.size() >= kMaxMessages || messageSet_.contains(message)) return;
  messageSet_.insert(message);
  messages_.push_back(std::move(message));
}

// ---------------------------------------------------------------------------------------
// Blocks

void Converter::blocks(pugi::xml_node parent, Story& st) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    if (name == "w:p") {
      paragraph(n, st);
    } else if (name == "w:tbl") {
      table(n, st);
    } else if (name == "w:sdt") {
      blocks(n.child("w:sdtContent"), st);
    } else if (name == "w:customXml" || name == "w:ins" || name == "w:moveTo") {
      blocks(n, st);
    } else if (name == "mc:AlternateContent") {
      blocks(alternative(n), st);
    } else if (name == "w:bookmarkStart") {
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

void Converter::paragraph(pugi::xml_node p, Story& st) {
  writer(st);
  st.paragraphProperties = p.child("w:pPr");
  inlineChildren(p, st, {});
  finishParagraph(st, false);
}

void Converter::closeLists(Story& st) {
  while (!st.lists.empty()) {
    st.out += st.lists.back().bullet ? "</li></ul>" : "</li></ol>";
    st.lists.pop_back();
  }
}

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
  std::optional<bool> bullet;
  int listLevel = 0;
  if (!heading && !noteText) {
    std::optional<std::string> numId;
    std::optional<int> ilvl;
    if (const pugi::xml_node numPr = pPr.child("w:numPr")) {
      if (auto v = childVal(numPr, "w:numId")) numId = std::string(*v);
      if (auto v = childVal(numPr, "w:ilvl")) ilvl = parseInt(*v);
    }
    if (!numId && styleId) {
      if (auto inherited = styles_.styleNumbering(*styleId)) {
        numId = inherited->numId;
        if (!ilvl) ilvl = inherited->ilvl;
      }
    }
    listLevel = ilvl.value_or(0);
    if (numId && listLevel >= 0 && listLevel <= 4) bullet = styles_.isBullet(*numId, listLevel);
  }
  if (!heading && !noteText && !bullet && styleId && style &&
      !(styleName == "Normal" || id == "Body" || styleName == "Body")) {
    note("Paragraph style not carried over: " + std::string(styleName.empty() ? id : styleName));
  }

  if (content.hasContent()) {
    if (bullet) {
      while (!st.lists.empty() && st.lists.back().level > listLevel) {
        st.out += st.lists.back().bullet ? "</li></ul>" : "</li></ol>";
        st.lists.pop_back();
      }
      if (!st.lists.empty() && st.lists.back().level == listLevel &&
          st.lists.back().bullet == *bullet) {
        st.out += "</li><li>";
      } else {
        if (!st.lists.empty() && st.lists.back().level == listLevel) {
          st.out += st.lists.back().bullet ? "</li></ul>" : "</li></ol>";
          st.lists.pop_back();
        }
        // A deeper level opens its list inside the open item of the level above.
        st.out += *bullet ? "<ul><li>" : "<ol><li>";
        st.lists.push_back({listLevel, *bullet});
      }
      st.out += st.pendingAnchors;
      st.out += content.html();
      st.lastCloseTag = st.lastBlockEnd = std::string::npos;
    } else {
      closeLists(st);
      const std::string tag = heading ? "h" + std::to_string(heading) : "p";
      st.out += "<" + tag + ">";
      st.out += st.pendingAnchors;
      st.out += content.html();
      st.lastCloseTag = st.out.size();
      st.out += "</" + tag + ">";
      st.lastBlockEnd = st.out.size();
    }
    st.pendingAnchors.clear();
  } else {
    st.pendingAnchors += content.anchors();  // an empty paragraph is left out
  }
  writeTextBoxes(st);
}

void Converter::writeTextBoxes(Story& st) {
  if (st.textBoxes.empty()) return;
  std::vector<pugi::xml_node> boxes;
  boxes.swap(st.textBoxes);
  closeLists(st);
  for (pugi::xml_node box : boxes) {
    Story inner(st.out, st.rels);
    blocks(box, inner);
    finishStory(inner);
  }
  st.lastCloseTag = st.lastBlockEnd = std::string::npos;
}

void Converter::finishStory(Story& st) {
  finishParagraph(st, true);
  closeLists(st);
}

std::string Converter::cellContent(pugi::xml_node tc, const Story& outer) {
  std::string html;
  Story cell(html, outer.rels);
  blocks(tc, cell);
  finishStory(cell);
  return html;
}

void Converter::table(pugi::xml_node tbl, Story& st) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  finishParagraph(st, true);
  closeLists(st);

  // Rows, also those wrapped in content controls or custom XML.
  std::vector<pugi::xml_node> rows;
  auto collectRows = [&](auto&& self, pugi::xml_node parent, int depth) -> void {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      const std::string_view name = n.name();
      if (name == "w:tr") {
        const pugi::xml_node trPr = n.child("w:trPr");
        if (!trPr.child("w:del")) rows.push_back(n);  // rows tracked as deleted are left out
      } else if ((name == "w:sdt" || name == "w:customXml") && depth < 8) {
        self(self, name == "w:sdt" ? n.child("w:sdtContent") : n, depth + 1);
      } else if (n.type() == pugi::node_element &&
                 !isOneOf(name,
                          {"w:tblPr", "w:tblGrid", "w:bookmarkStart", "w:bookmarkEnd", "w:proofErr",
                           "w:permStart", "w:permEnd", "w:sdtPr", "w:sdtEndPr", "w:customXmlPr",
                           "w:commentRangeStart", "w:commentRangeEnd", "w:tblPrEx"})) {
        note("Table holds something other than rows: " + std::string(name));
      }
    }
  };
  collectRows(collectRows, tbl, 0);

  struct Cell {
    pugi::xml_node tc;
    int column = 0;
    int span = 1;
    int rowSpan = 1;
    bool continuation = false;             // part of a vertical merge started above
    bool hMerge = false;                   // starts or continues an old-style horizontal merge
    std::vector<pugi::xml_node> absorbed;  // cells folded in by a horizontal merge
  };
  std::vector<std::vector<Cell>> grid(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int column =
        parseInt(childVal(rows[r].child("w:trPr"), "w:gridBefore").value_or("0")).value_or(0);
    column = std::clamp(column, 0, 10000);
    auto collectCells = [&](auto&& self, pugi::xml_node parent, int depth) -> void {
      for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        const std::string_view name = n.name();
        if (name == "w:tc") {
          const pugi::xml_node tcPr = n.child("w:tcPr");
          Cell cell{n, column};
          cell.span =
              std::clamp(parseInt(childVal(tcPr, "w:gridSpan").value_or("1")).value_or(1), 1, 1000);
          column = std::min(column + cell.span, 1 << 24);  // no overflow on huge rows
          // The old horizontal merge: a continuing cell widens the cell that started the
          // merge; its content (normally empty) is kept there rather than lost.
          const pugi::xml_node hMerge = tcPr.child("w:hMerge");
          cell.hMerge = static_cast<bool>(hMerge);
          if (hMerge && attr(hMerge, "w:val") != "restart" && !grid[r].empty() &&
              grid[r].back().hMerge) {
            Cell& start = grid[r].back();
            start.span = std::min(start.span + cell.span, 1 << 24);
            start.absorbed.push_back(n);
            continue;
          }
          grid[r].push_back(cell);
        } else if ((name == "w:sdt" || name == "w:customXml") && depth < 8) {
          self(self, name == "w:sdt" ? n.child("w:sdtContent") : n, depth + 1);
        } else if (n.type() == pugi::node_element &&
                   !isOneOf(name,
                            {"w:trPr", "w:tblPrEx", "w:bookmarkStart", "w:bookmarkEnd",
                             "w:proofErr", "w:permStart", "w:permEnd", "w:sdtPr", "w:sdtEndPr",
                             "w:customXmlPr", "w:commentRangeStart", "w:commentRangeEnd"})) {
          note("Table row holds something other than cells: " + std::string(name));
        }
      }
    };
    collectCells(collectCells, rows[r], 0);
  }

  // Leading rows marked to repeat as header rows.
  std::size_t headerRows = 0;
  while (headerRows < rows.size() &&
         toggleOn(rows[headerRows].child("w:trPr").child("w:tblHeader"))) {
    ++headerRows;
  }

  // Vertical merges, within the head and within the body.
  auto resolveMerges = [&](std::size_t from, std::size_t to) {
    std::map<int, Cell*> open;  // column -> first cell of the merge running there
    for (std::size_t r = from; r < to; ++r) {
      std::map<int, Cell*> next;
      for (Cell& cell : grid[r]) {
        const pugi::xml_node vMerge = cell.tc.child("w:tcPr").child("w:vMerge");
        const std::string_view value = attr(vMerge, "w:val");
        const bool continues = vMerge && value != "restart";
        if (continues) {
          if (auto it = open.find(cell.column); it != open.end()) {
            cell.continuation = true;
            ++it->second->rowSpan;
            next[cell.column] = it->second;
            continue;
          }
        }
        if (vMerge) next[cell.column] = &cell;  // a merge starts here
      }
      open.swap(next);
    }
  };
  resolveMerges(0, headerRows);
  resolveMerges(headerRows, rows.size());

  std::string& out = st.out;
  auto writeRows = [&](std::size_t from, std::size_t to, const char* cellTag) {
    for (std::size_t r = from; r < to; ++r) {
      out += "<tr>";
      for (const Cell& cell : grid[r]) {
        if (cell.continuation) continue;
        out += '<';
        out += cellTag;
        if (cell.span > 1) out += " colspan=\"" + std::to_string(cell.span) + "\"";
        if (cell.rowSpan > 1) out += " rowspan=\"" + std::to_string(cell.rowSpan) + "\"";
        out += '>';
        out += cellContent(cell.tc, st);
        for (const pugi::xml_node tc : cell.absorbed) out += cellContent(tc, st);
        out += "</";
        out += cellTag;
        out += '>';
      }
      out += "</tr>";
    }
  };
  out += "<table>";
  if (headerRows > 0) {
    out += "<thead>";
    writeRows(0, headerRows, "th");
    out += "</thead>";
    if (headerRows < rows.size()) {
      out += "<tbody>";
      writeRows(headerRows, rows.size(), "td");
      out += "</tbody>";
    }
  } else {
    writeRows(0, rows.size(), "td");
  }
  out += "</table>";
  st.lastCloseTag = st.lastBlockEnd = std::string::npos;
}

// ---------------------------------------------------------------------------------------
// Inline content

const std::string* Converter::linkTag(std::string_view url, std::string_view anchor,
                                      std::string_view frame) {
  std::string target(url);
  if (!anchor.empty()) target += "#" + std::string(anchor);
  if (target.empty()) return nullptr;
  const auto href = safeHref(target);
  if (!href) {
    note("Link target not carried over (only http, https, mailto and bookmarks are kept)");
    return nullptr;
  }
  std::string tag = "<a href=\"";
  appendEscaped(tag, *href, true);
  tag += '"';
  if (!frame.empty()) {
    tag += " target=\"";
    appendEscaped(tag, frame, true);
    tag += '"';
  }
  tag += '>';
  return &*linkTags_.insert(std::move(tag)).first;
}

void Converter::inlineChildren(pugi::xml_node parent, Story& st, const std::string* link) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    if (name == "w:r") {
      run(n, st, link);
    } else if (name == "w:hyperlink") {
      std::string url;
      if (const std::string_view id = attr(n, "r:id"); !id.empty()) {
        if (auto rel = st.rels.find(id); rel != st.rels.end()) {
          url = rel->second.target;
        } else {
          note("Link relationship missing: " + std::string(id));
        }
      }
      inlineChildren(n, st, linkTag(url, attr(n, "w:anchor"), attr(n, "w:tgtFrame")));
    } else if (isOneOf(name,
                       {"w:ins", "w:moveTo", "w:smartTag", "w:customXml", "w:dir", "w:bdo"})) {
      inlineChildren(n, st, link);
    } else if (name == "w:sdt") {
      const pugi::xml_node box = n.child("w:sdtPr").child("w14:checkbox");
      if (box) {
        if (visible(st)) {
          const std::string_view v = attr(box.child("w14:checked"), "w14:val");
          InlineFormat format;
          format.linkTag = effectiveLink(st, link);
          checkBox(v == "1" || v == "true", st, format);
        }
      } else {
        inlineChildren(n.child("w:sdtContent"), st, link);
      }
    } else if (name == "w:fldSimple") {
      const std::string instruction(attr(n, "w:instr"));
      const std::string* fieldLink = hyperlinkTag(instruction);
      if (!fieldLink && !st.fields.empty()) fieldLink = st.fields.back().linkTag;
      const std::size_t depth = st.fields.size();
      st.fields.push_back(Field{instruction, true, fieldLink});
      inlineChildren(n, st, link);
      // Fields left open inside the simple field end with it.
      while (st.fields.size() > depth) {
        if (!st.fields.back().inResult) --st.hiddenFields;
        st.fields.pop_back();
      }
    } else if (name == "w:bookmarkStart") {
      if (visible(st)) {
        const std::string markup = bookmarkAnchor(attr(n, "w:name"));
        if (!markup.empty()) writer(st).anchor(markup);
      }
    } else if (name == "mc:AlternateContent") {
      inlineChildren(alternative(n), st, link);
    } else if (name == "m:oMathPara" || name == "m:oMath") {
      note("Equations are not converted");
      if (visible(st)) {
        std::string text;
        forEachDescendant(n, "m:t", [&](pugi::xml_node t) { text += t.child_value(); });
        InlineFormat format;
        format.linkTag = link;
        writer(st).text(format, text);
      }
    } else if (!isSilentMarker(name) &&
               !isOneOf(name, {"w:pPr", "w:smartTagPr", "mc:Choice", "mc:Fallback"})) {
      note("Unsupported element " + std::string(name));
    }
  }
}

InlineFormat Converter::runFormat(pugi::xml_node rPr, const std::string* link) {
  InlineFormat f;
  f.linkTag = link;
  for (pugi::xml_node n = rPr.first_child(); n; n = n.next_sibling()) {
    const std::string_view name = n.name();
    if (name == "w:b") {
      f.strong = toggleOn(n);
    } else if (name == "w:i") {
      f.em = toggleOn(n);
    } else if (name == "w:strike" || name == "w:dstrike") {
      f.strike = f.strike || toggleOn(n);
    } else if (name == "w:vertAlign") {
      const std::string_view v = attr(n, "w:val");
      f.vertical = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
    } else if (name == "w:rStyle") {
      const std::string_view id = attr(n, "w:val");
      const StyleInfo* style = styles_.find(id);
      if (!style) {
        note("Character style used but not defined: " + std::string(id));
      } else if (style->name == "Strong") {
        f.styleStrong = true;
      } else if (!isOneOf(style->name,
                          {"Hyperlink", "footnote reference", "endnote reference",
                           "annotation reference", "Footnote anchor", "Endnote anchor"})) {
        note("Character style not carried over: " + style->name);
      }
    }
  }
  return f;
}

void Converter::run(pugi::xml_node r, Story& st, const std::string* link) {
  runContent(r, st, runFormat(r.child("w:rPr"), {}), link);
}

void Converter::runContent(pugi::xml_node parent, Story& st, const InlineFormat& baseFormat,
                           const std::string* elementLink) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    // Field characters and instructions count even where the field hides its content.
    if (name == "w:fldChar") {
      fieldChar(n, st, baseFormat);
      continue;
    }
    if (name == "w:instrText" || name == "w:delInstrText") {
      if (!st.fields.empty() && !st.fields.back().inResult) {
        for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling()) {
          if (st.fields.back().instruction.size() < 4096) st.fields.back().instruction += t.value();
        }
      }
      continue;
    }
    if (!visible(st)) continue;
    // A field's link applies from its separator to its end, which may lie inside this run.
    InlineFormat format = baseFormat;
    format.linkTag = effectiveLink(st, elementLink);
    if (name == "w:t") {
      for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling()) {
        std::string_view value = t.value();
        // A line end inside text is a space in Word, while the page keeps white space as
        // it stands: only a break element breaks the line.
        std::string spaced;
        if (value.find_first_of("\r\n") != std::string_view::npos) {
          spaced = value;
          std::replace_if(
              spaced.begin(), spaced.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
          value = spaced;
        }
        writer(st).text(format, value);
      }
    } else if (name == "w:tab" || name == "w:ptab") {
      writer(st).text(format, "\t");
    } else if (name == "w:br" || name == "w:cr") {
      const std::string_view type = attr(n, "w:type");
      if (type.empty() || type == "textWrapping" || name == "w:cr") {
        writer(st).element(format, "<br>", false);
      } else if (type != "page" && type != "column") {
        note("Unsupported break type: " + std::string(type));
      }
    } else if (name == "w:noBreakHyphen") {
      writer(st).text(format, "\u2011");
    } else if (name == "w:softHyphen") {
      writer(st).text(format, "\u00AD");
    } else if (name == "w:sym") {
      const std::string_view hex = attr(n, "w:char");
      char32_t value = 0;
      bool ok = !hex.empty() && hex.size() <= 6;
      for (char c : hex) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) ok = false;
        value = value * 16 + static_cast<char32_t>(digit < 0 ? 0 : digit);
      }
      const auto mapped = ok ? mapSymbolChar(attr(n, "w:font"), value) : std::nullopt;
      if (mapped) {
        std::string text;
        appendUtf8(text, *mapped);
        writer(st).text(format, text);
      } else {
        note("Symbol character not mapped: " + std::string(attr(n, "w:font")) + " " +
             std::string(hex.substr(0, 8)));
      }
    } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
      noteReference(n, name == "w:endnoteReference", st, format);
    } else if (name == "w:drawing") {
      drawing(n, st, format);
    } else if (name == "w:pict" || name == "w:object") {
      vmlPicture(n, st, format);
    } else if (name == "mc:AlternateContent") {
      runContent(alternative(n), st, baseFormat, elementLink);
    } else if (name == "w:ruby") {
      for (pugi::xml_node r = n.child("w:rubyBase").child("w:r"); r; r = r.next_sibling("w:r")) {
        runContent(r, st, runFormat(r.child("w:rPr"), {}), elementLink);
      }
    } else if (!isOneOf(name, {"w:rPr", "w:delText", "w:lastRenderedPageBreak", "w:footnoteRef",
                               "w:endnoteRef", "w:separator", "w:continuationSeparator",
                               "w:annotationRef", "w:commentReference", "w:pgNum", "w:dayShort",
                               "w:dayLong", "w:monthShort", "w:monthLong", "w:yearShort",
                               "w:yearLong"})) {
      note("Unsupported element " + std::string(name));
    }
  }
}

void Converter::fieldChar(pugi::xml_node fldChar, Story& st, const InlineFormat& format) {
  const std::string_view type = attr(fldChar, "w:fldCharType");
  if (type == "begin") {
    // A check-box form field shows its state where the field starts.
    if (const pugi::xml_node box = fldChar.child("w:ffData").child("w:checkBox");
        box && visible(st)) {
      const pugi::xml_node checked = box.child("w:checked");
      checkBox(checked ? toggleOn(checked) : toggleOn(box.child("w:default")), st, format);
    }
    st.fields.push_back(Field{});
    ++st.hiddenFields;
  } else if (type == "separate") {
    if (st.fields.empty() || st.fields.back().inResult) {
      note("Field separator without a field start");
      return;
    }
    Field& field = st.fields.back();
    field.inResult = true;
    --st.hiddenFields;
    const std::string* inherited =
        st.fields.size() >= 2 ? st.fields[st.fields.size() - 2].linkTag : nullptr;
    const std::string* own = hyperlinkTag(field.instruction);
    field.linkTag = own ? own : inherited;
  } else if (type == "end") {
    if (st.fields.empty()) {
      note("Field end without a field start");
      return;
    }
    if (!st.fields.back().inResult) --st.hiddenFields;
    st.fields.pop_back();
  }
}

const std::string* Converter::hyperlinkTag(const std::string& instruction) {
  // HYPERLINK "url" \l "bookmark" \t "frame" \o "tip"; other switches take no argument.
  std::vector<std::string> words;
  const std::string& s = instruction;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n') {
      ++i;
    } else if (s[i] == '"') {
      const auto close = s.find('"', i + 1);
      words.push_back(
          s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
      i = close == std::string::npos ? s.size() : close + 1;
    } else {
      std::size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '"') ++j;
      words.push_back(s.substr(i, j - i));
      i = j;
    }
  }
  if (words.empty() || asciiLower(words[0]) != "hyperlink") return nullptr;
  std::string url, anchor, frame;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string word = asciiLower(words[i]);
    const bool hasArgument = i + 1 < words.size();
    if (word == "\\l" && hasArgument) {
      anchor = words[++i];
    } else if (word == "\\t" && hasArgument) {
      frame = words[++i];
    } else if (word == "\\o" && hasArgument) {
      ++i;
    } else if (!word.starts_with("\\") && url.empty()) {
      url = words[i];
    }
  }
  if (url.empty() && anchor.empty()) return nullptr;
  return linkTag(url, anchor, frame);
}

// An empty anchor for a bookmark, once per name; "_GoBack" (the last edit position) is
// no bookmark a reader made.
std::string Converter::bookmarkAnchor(std::string_view name) {
  if (name.empty() || name == "_GoBack" || bookmarks_.contains(name)) return {};
  bookmarks_.emplace(name);
  std::string markup = "<a id=\"";
  appendEscaped(markup, name, true);
  markup += "\"></a>";
  return markup;
}

void Converter::checkBox(bool checked, Story& st, const InlineFormat& format) {
  writer(st).element(
      format, checked ? "<input type=\"checkbox\" checked>" : "<input type=\"checkbox\">", true);
}

void Converter::noteReference(pugi::xml_node ref, bool endnote, Story& st,
                              const InlineFormat& format) {
  const std::string id(attr(ref, "w:id"));
  const std::string kind = endnote ? "endnote" : "footnote";
  const int number = ++noteReferences_;
  std::string markup = "<sup><a href=\"#";
  appendEscaped(markup, kind + "-" + id, true);
  markup += "\" id=\"";
  appendEscaped(markup, kind + "-ref-" + id, true);
  markup += "\">[" + std::to_string(number) + "]</a></sup>";
  // The reference is its own sup and a: not inside a link or another sup.
  InlineFormat plain = format;
  plain.linkTag = nullptr;
  plain.vertical = 0;
  writer(st).element(plain, markup, true);
  const std::string key = kind + ":" + id;
  if (!notesSeen_.contains(key)) {
    notesSeen_.insert(key);
    noteOrder_.push_back({endnote, id});
  }
}

// Walks a drawing or VML subtree for pictures and text boxes, without entering the
// content of a text box (its own pictures belong to its paragraphs).
template <typename Visit>
void walkGraphic(pugi::xml_node root, Visit visit) {
  pugi::xml_node n = root.first_child();
  while (n) {
    bool descend = n.type() == pugi::node_element && visit(n);
    if (descend && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      if (n == root) return;
    }
    if (n) n = n.next_sibling();
  }
}

void Converter::drawing(pugi::xml_node drawingNode, Story& st, const InlineFormat& format) {
  for (pugi::xml_node frame = drawingNode.first_child(); frame; frame = frame.next_sibling()) {
    if (frame.type() != pugi::node_element) continue;
    const pugi::xml_node docPr = frame.child("wp:docPr");
    const std::string_view description = attr(docPr, "descr");
    const std::string_view alt = hasVisibleText(description) ? description : attr(docPr, "title");
    bool found = false;
    walkGraphic(frame, [&](pugi::xml_node n) {
      const std::string_view name = n.name();
      if (name == "w:txbxContent") {
        st.textBoxes.push_back(n);
        found = true;
        return false;
      }
      if (name == "mc:Choice") return false;
      if (name == "a:blip") {
        found = true;
        if (const std::string_view embed = attr(n, "r:embed"); !embed.empty()) {
          if (auto markup = imageMarkup(st.rels, embed, alt)) {
            writer(st).element(format, *markup, true);
          }
        } else if (!attr(n, "r:link").empty()) {
          note("Linked picture outside the document not read");
        }
        return false;
      }
      return true;
    });
    if (!found) {
      const std::string_view uri = attr(frame.child("a:graphic").child("a:graphicData"), "uri");
      if (uri.find("chart") != std::string_view::npos) {
        note("Charts are not converted");
      } else if (uri.find("diagram") != std::string_view::npos) {
        note("Diagrams are not converted");
      } else {
        note("Drawing shapes are not converted");
      }
    }
  }
}

void Converter::vmlPicture(pugi::xml_node pict, Story& st, const InlineFormat& format) {
  bool found = false;
  walkGraphic(pict, [&](pugi::xml_node n) {
    const std::string_view name = n.name();
    if (name == "w:txbxContent") {
      st.textBoxes.push_back(n);
      found = true;
      return false;
    }
    if (name == "v:imagedata") {
      found = true;
      std::string_view id = attr(n, "r:id");
      if (id.empty()) id = attr(n, "o:relid");
      const std::string_view shapeAlt = attr(n.parent(), "alt");
      const std::string_view alt = hasVisibleText(shapeAlt) ? shapeAlt : attr(n, "o:title");
      if (!id.empty()) {
        if (auto markup = imageMarkup(st.rels, id, alt)) writer(st).element(format, *markup, true);
      } else if (!attr(n, "r:href").empty() || !attr(n, "src").empty()) {
        note("Linked picture outside the document not read");
      }
      return false;
    }
    return true;
  });
  if (!found && pict.name() == std::string_view("w:pict")) note("Drawing shapes are not converted");
}

std::optional<std::string> Converter::imageMarkup(const RelMap& rels, std::string_view relId,
                                                  std::string_view alt) {
  const auto rel = rels.find(relId);
  if (rel == rels.end()) {
    note("Picture relationship missing: " + std::string(relId));
    return std::nullopt;
  }
  if (rel->second.external) {
    note("Linked picture outside the document not read");
    return std::nullopt;
  }
  const auto path = package_.findEntry(rel->second.target);
  if (!path) {
    note("Picture part missing: " + rel->second.target);
    return std::nullopt;
  }
  const std::string type = package_.contentType(*path);
  std::string_view knownType;
  for (auto t : kImageTypes) {
    if (t == type) knownType = t;
  }
  std::string markup = "<img src=\"";
  if (knownType.empty()) {
    note("Picture type not shown: " + (type.empty() ? std::string("unknown") : type).substr(0, 80));
    markup += kUndrawableSource;
  } else {
    std::vector<std::uint8_t> bytes;
    try {
      bytes = package_.readBytes(*path);
    } catch (const std::exception&) {
      note("Picture part cannot be read: " + *path);
      return std::nullopt;
    }
    const std::size_t textSize = (bytes.size() + 2) / 3 * 4;
    if (imageText_ + textSize > kMaxImageText) {
      note("Pictures beyond the size limit are not shown");
      markup += kUndrawableSource;
    } else {
      imageText_ += textSize;
      markup += "data:";
      markup += knownType;
      markup += ";base64,";
      markup += encodeBase64(bytes);
    }
  }
  markup += "\" alt=\"";
  appendEscaped(markup, alt, true);
  markup += "\">";
  return markup;
}

// ---------------------------------------------------------------------------------------
// Parts

std::unique_ptr<XmlPart> Converter::loadRelated(const RelMap& rels, std::string_view type,
                                                std::string* pathOut) {
  for (const auto& [id, rel] : rels) {
    if (rel.type != type || rel.external) continue;
    const auto path = package_.findEntry(rel.target);
    if (!path) {
      note("Part missing: " + rel.target);
      return nullptr;
    }
    try {
      auto part = package_.loadXml(*path);
      if (!part->wellFormed) {
        note("Damaged part " + *path + ": " + part->fault);
        return nullptr;
      }
      if (pathOut) *pathOut = *path;
      return part;
    } catch (const std::exception& e) {
      note("Part cannot be read: " + *path);
      return nullptr;
    }
  }
  return nullptr;
}

void Converter::reportUnconvertedParts(const RelMap& rels) {
  for (const auto& [id, rel] : rels) {
    if (rel.external) {
      if (rel.type != "hyperlink") note("External reference not read: " + rel.type);
      continue;
    }
    const bool headerOrFooter = rel.type == "header" || rel.type == "footer";
    if (!headerOrFooter && rel.type != "comments") continue;
    const auto path = package_.findEntry(rel.target);
    if (!path) continue;
    try {
      auto part = package_.loadXml(*path);
      bool hasText = false;
      forEachDescendant(part->root(), "w:t", [&](pugi::xml_node t) {
        hasText = hasText || hasVisibleText(t.child_value());
      });
      if (hasText) {
        note(headerOrFooter ? "Headers and footers are not converted"
                            : "Comments are not converted");
      }
    } catch (const std::exception&) {
    }
  }
}

void Converter::writeNotes(std::string& out) {
  if (noteOrder_.empty()) return;
  const std::size_t listStart = out.size();
  out += "<ol>";
  bool anyNote = false;
  // Notes may refer to further notes: the list grows while it is written.
  for (std::size_t i = 0; i < noteOrder_.size(); ++i) {
    const NoteRef ref = noteOrder_[i];
    const auto& notes = ref.endnote ? endnotes_ : footnotes_;
    const auto found = notes.find(ref.id);
    if (found == notes.end()) {
      note(std::string(ref.endnote ? "Endnote" : "Footnote") + " missing: " + ref.id);
      continue;
    }
    const std::string kind = ref.endnote ? "endnote" : "footnote";
    anyNote = true;
    out += "<li id=\"";
    appendEscaped(out, kind + "-" + ref.id, true);
    out += "\">";
    Story story(out, ref.endnote ? endnoteRels_ : footnoteRels_);
    blocks(found->second, story);
    finishParagraph(story, true);
    std::string backLink = " <a href=\"#";
    appendEscaped(backLink, kind + "-ref-" + ref.id, true);
    backLink += "\">\u2191</a>";
    if (!story.lists.empty()) {
      out += backLink;  // inside the last list item
    } else if (story.lastBlockEnd == out.size() && story.lastCloseTag != std::string::npos) {
      out.insert(story.lastCloseTag, backLink);
    } else {
      out += "<p>" + backLink.substr(1) + "</p>";
    }
    closeLists(story);
    out += "</li>";
  }
  if (anyNote) {
    out += "</ol>";
  } else {
    out.resize(listStart);  // every referenced note was missing
  }
}

DocxHtml Converter::run() {
  const std::string mainPath = package_.mainDocumentPath();
  if (mainPath.empty())
    throw ContainerError("Not a Word document: the package has no document part");
  auto document = package_.loadXml(mainPath);
  if (!document->wellFormed) {
    throw ContainerError("Damaged document part " + mainPath + ": " + document->fault);
  }
  const pugi::xml_node root = document->root();
  if (std::string_view(root.name()) != "w:document") {
    throw ContainerError("Not a Word document: " + mainPath + " holds no WordprocessingML body");
  }
  documentRels_ = package_.relationships(mainPath);
  if (auto styles = loadRelated(documentRels_, "styles")) styles_.readStyles(styles->root());
  if (auto numbering = loadRelated(documentRels_, "numbering")) {
    styles_.readNumbering(numbering->root());
  }
  auto readNotes = [&](const char* type, const char* element, std::unique_ptr<XmlPart>& part,
                       RelMap& rels, std::map<std::string, pugi::xml_node, std::less<>>& byId) {
    std::string path;
    part = loadRelated(documentRels_, type, &path);
    if (!part) return;
    rels = package_.relationships(path);
    for (pugi::xml_node n = part->root().child(element); n; n = n.next_sibling(element)) {
      const std::string_view kind = attr(n, "w:type");
      if (kind.empty() || kind == "normal") byId.emplace(attr(n, "w:id"), n);
    }
  };
  readNotes("footnotes", "w:footnote", footnotesPart_, footnoteRels_, footnotes_);
  readNotes("endnotes", "w:endnote", endnotesPart_, endnoteRels_, endnotes_);
  reportUnconvertedParts(documentRels_);

  DocxHtml result;
  Story body(result.html, documentRels_);
  blocks(root.child("w:body"), body);
  finishStory(body);
  writeNotes(result.html);
  result.messages = std::move(messages_);
  return result;
}

}  // namespace

DocxHtml convertDocxToHtml(std::span<const std::uint8_t> bytes) {
  const DocxPackage package(bytes);
  return Converter(package).run();
}

}  // namespace orvane::word
