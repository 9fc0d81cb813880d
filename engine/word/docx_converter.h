#pragma once
// The .docx to HTML converter's shared state and helpers. The converter's work is spread
// over files by concern: docx_blocks.cpp (the block walker: paragraphs, lists, text
// boxes), docx_tables.cpp, docx_runs.cpp (runs, fields, links, notes), docx_inline_objects.cpp
// (pictures and drawings) and docx_to_html.cpp (parts, notes and the entry point).
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "containers/xml_tree.h"
#include "word/docx_numbering.h"
#include "word/docx_package.h"
#include "word/docx_styles.h"
#include "word/docx_to_html.h"
#include "word/inline_writer.h"
#include "word/style_vocabulary.h"

namespace orvane::word::docx_html {

using RelMap = std::map<std::string, Relationship, std::less<>>;

// Nesting of tables, text boxes and inline containers beyond this is not followed.
inline constexpr int kMaxDepth = 48;
inline constexpr std::size_t kMaxMessages = 500;
// Base64 image data carried in one fragment; pictures beyond it are left undrawn.
inline constexpr std::size_t kMaxImageText = std::size_t{512} << 20;

inline std::string_view attr(pugi::xml_node node, const char* name) {
  return node.attribute(name).value();
}

inline bool isOneOf(std::string_view value, std::initializer_list<std::string_view> options) {
  for (auto o : options) {
    if (value == o) return true;
  }
  return false;
}

// Marks and deleted content that may stand among blocks and among runs alike and carry
// nothing the page shows: passed over without a message.
inline bool isSilentMarker(std::string_view name) {
  return isOneOf(
      name, {"w:del", "w:moveFrom", "w:bookmarkEnd", "w:proofErr", "w:permStart", "w:permEnd",
             "w:commentRangeStart", "w:commentRangeEnd", "w:moveFromRangeStart",
             "w:moveFromRangeEnd", "w:moveToRangeStart", "w:moveToRangeEnd", "w:sdtPr",
             "w:sdtEndPr", "w:customXmlPr", "w:customXmlInsRangeStart", "w:customXmlInsRangeEnd",
             "w:customXmlDelRangeStart", "w:customXmlDelRangeEnd"});
}

// The form of an mc:AlternateContent to read: the fallback, which every consumer must
// understand (VML text boxes, plain pictures), or the first choice when there is none.
inline pugi::xml_node alternative(pugi::xml_node alternateContent) {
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
  TextFormatting paragraphFormat;         // its style chain and own properties
  std::vector<pugi::xml_node> textBoxes;  // contents to write after the paragraph
  std::vector<Field> fields;
  int hiddenFields = 0;                          // open fields still in their instructions
  std::size_t lastCloseTag = std::string::npos;  // where the last paragraph's end tag begins
  std::size_t lastBlockEnd = std::string::npos;
  // Blocks of the body carry an anchor naming the body child they came from.
  pugi::xml_node anchorParent;            // the body, in the story that walks it
  std::optional<std::size_t> blockIndex;  // the body child being written
  std::vector<std::size_t>* blockEnds = nullptr;  // the body's cut points, when wanted
  std::vector<std::size_t>* rowEnds = nullptr;    // cut points between its tables' rows
};

// The anchor attribute (" data-ov-block=…") for a block of `st` written as `elementHtml`;
// empty outside the body.
std::string anchorAttribute(const Story& st, std::string_view elementHtml);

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
  InlineFormat runFormat(pugi::xml_node rPr, const std::string* linkTag,
                         const TextFormatting& paragraph);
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
  void readLayout(pugi::xml_node body, DocxLayout& layout);
  std::string headerFooter(std::string_view relId);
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
  DocxNumbering numbering_;
  std::unique_ptr<XmlPart> stylesPart_;  // the styles keep nodes of it
  std::set<std::string, std::less<>> spanStyles_;
  std::set<std::string, std::less<>> shownHeaderFooters_;  // relationship ids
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

}  // namespace orvane::word::docx_html
