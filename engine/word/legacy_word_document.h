#pragma once
// A Word 97-2003 document (.doc) read with its formatting: the stories apart (main text,
// header and footer, notes), each a list of paragraphs of formatted inline content, with
// list labels, headings, table roles, links and pictures.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "word/doc_lists.h"
#include "word/doc_sprms.h"
#include "word/text_box_frame.h"

namespace orvane::word {

struct DocInline {
  enum class Kind {
    Text,
    LineBreak,
    Picture,
    NoteReference,
    CheckBox,
    CommentReference
  } kind = Kind::Text;
  std::string text;      // UTF-8, for Text
  CharProps props;       // resolved: paragraph style, then the run's own properties
  int link = -1;         // index into LegacyDocument::links
  int picture = -1;      // index into LegacyDocument::pictures
  int note = -1;         // index into LegacyDocument::notes, or ::comments for a comment
  bool checked = false;  // for CheckBox
};

struct DocParagraph {
  ParaProps props;       // resolved: style, then the paragraph's own properties
  CharProps styleChars;  // the paragraph style's character properties
  int heading = 0;       // 1-6 for h1-h6
  std::optional<ListLabel> label;
  std::vector<DocInline> inlines;
  // Table role: depth 0 outside tables; a cell's last paragraph ends the cell, and a
  // row's end paragraph (holding no content) ends the row.
  int depth = 0;
  bool cellEnd = false, rowEnd = false;
  // A row end's table definition (the sprmTDefTable operand: cell edges and merges).
  // props.tableDef is always empty here: the stream it pointed into is gone.
  std::vector<uint8_t> rowDefinition;
  int textBox = -1;     // the text box (LegacyDocument::textBoxes) the paragraph stands in
  int sectionEnd = -1;  // the section (LegacyDocument::sections) the paragraph ends
};

using DocStory = std::vector<DocParagraph>;

struct DocNote {
  bool endnote = false;
  int id = 0;  // 1-based position among the document's footnotes or endnotes
  DocStory content;
};

struct DocComment {
  std::string initials;  // the author's, as the document gives them
  std::string author;    // from the document's table of comment authors; may be empty
  DocStory content;
};

struct DocPictureData {
  std::string mime;  // empty: a kind of picture the page cannot draw
  std::vector<uint8_t> bytes;
  int widthTwips = 0, heightTwips = 0;
  // For a picture the page cannot draw: its record as stored (see storedPicture), and
  // whether a save can carry it.
  uint16_t blipType = 0, blipInstance = 0;
  std::vector<uint8_t> blip;
  bool storable = false;
};

// The page of the last section, in twips; 0 where the document says nothing.
struct DocPage {
  int widthTwips = 0, heightTwips = 0;
  int topTwips = 0, rightTwips = 0, bottomTwips = 0, leftTwips = 0;
  int headerTwips = 0, footerTwips = 0;  // from the page's edge to the header, the footer
};

// The first section's headers and footers as stored, by the pages they stand on.
struct DocHeadersFooters {
  DocStory evenHeader, oddHeader, evenFooter, oddFooter, firstHeader, firstFooter;
  bool titlePage = false;    // the first page shows its own
  bool facingPages = false;  // even pages show their own
};

// A section of a document with more than one: its page, and its headers and footers (those
// it leaves empty continue the section's before it).
struct DocSection {
  DocPage page;
  DocHeadersFooters headersFooters;
};

struct LegacyDocument {
  // The header and footer the page shows: the odd pages', else the first page's.
  DocStory body, header, footer;
  DocHeadersFooters headersFooters;
  DocPage page;
  // Each section, when there are more than one; each but the last ends with the paragraph
  // of the body that says so.
  std::vector<DocSection> sections;
  CharProps baseChars;               // the default paragraph style's character formatting
  std::vector<DocNote> notes;        // in the order of their first reference
  std::vector<DocComment> comments;  // in the order of their references
  std::vector<std::string> links;    // safe link targets
  std::vector<DocPictureData> pictures;
  std::vector<TextBoxFrame> textBoxes;  // of the main text, in the order they are shown
  std::vector<std::string> fonts;       // font table names by index
  std::vector<std::string> messages;    // what could not be carried over
};

// Throws as readLegacyWord does. Damaged tables are read as far as they make sense and
// never followed out of their streams.
LegacyDocument readLegacyDocument(std::span<const std::uint8_t> bytes);

}  // namespace orvane::word
