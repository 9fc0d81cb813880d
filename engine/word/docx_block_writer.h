#pragma once
// Writes blocks of the Word page (p, h1-h6, lists, tables, and the inline content inside
// them) as WordprocessingML: headings with outline levels, paragraph alignment, indents and
// spacing, run formatting, numbered and bulleted lists, tables with spans and header rows,
// links and pictures. The package the blocks go into supplies relationships, numbering and
// styles through BlockWriterParts.
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/text_box_frame.h"

namespace orvane::word {

// On the page of a document with sections, the last block of each section but the last
// carries the section's number.
inline constexpr const char* kSectionEndAttribute = "data-ov-section-end";

struct ListLevel {
  std::string format = "decimal";  // numFmt: bullet, decimal, lowerLetter, upperLetter, …
  int start = 1;
};

class BlockWriterParts {
 public:
  virtual ~BlockWriterParts() = default;
  // Relationship id of an external link, of a picture part; nullopt when it cannot be added.
  virtual std::optional<std::string> linkRelationship(std::string_view url) = 0;
  virtual std::optional<std::string> pictureRelationship(std::span<const std::uint8_t> bytes,
                                                         std::string_view extension) = 0;
  // numId of a new list with these levels (outermost first); nullopt: lists stay unnumbered.
  virtual std::optional<int> newList(const std::vector<ListLevel>& levels) = 0;
  // Whether the styles part defines a paragraph style of this id (Heading1…).
  virtual bool hasStyle(std::string_view id) const = 0;
  // A unique id for a drawing's properties.
  virtual int nextDrawingId() = 0;

  // The note or comment a reference on the page points to (its href, "#footnote-3",
  // "#comment-1"), when the package
  // writes the page's notes as notes of its own; otherwise the reference stays the text it
  // shows and the notes list is written as paragraphs.
  struct NoteTarget {
    bool endnote = false;
    int id = 0;
    bool comment = false;  // a comment, whatever `endnote` says
  };
  virtual std::optional<NoteTarget> noteTarget(std::string_view /*href*/) { return std::nullopt; }
  // The original of a picture the page shows as its notice box (`data-ov-picture`):
  // the relationship of its part and its size in twips; nothing leaves the picture out.
  struct StoredPictureRef {
    std::string relationship;
    int widthTwips = 0, heightTwips = 0;
  };
  virtual std::optional<StoredPictureRef> storedPicture(int /*index*/) { return std::nullopt; }
  // The frame of the text box a page paragraph stands in, by its number (`data-ov-text-box`);
  // nothing writes its paragraphs in the body.
  virtual const TextBoxFrame* textBoxFrame(int /*number*/) const { return nullptr; }
  // The section properties (w:sectPr) that end the page's section with `block`, the block
  // carrying `kSectionEndAttribute`; empty where it ends none.
  virtual std::string sectionEnd(pugi::xml_node /*block*/) { return {}; }
  // The width between the page's margins, in twips.
  virtual int textWidthTwips() const { return 11906 - 2 * 1440; }
};

// Every block inside `container` (text standing outside any block becomes a paragraph of
// its own). Consecutive tables get an empty paragraph between them so that they stay apart.
// Consecutive paragraphs of one text box the parts know become that box, anchored in the
// paragraph before them.
std::string writePageBlocks(pugi::xml_node container, BlockWriterParts& parts);

// One block element, or a whole list when `block` is ul/ol. A list item on its own is
// written as a paragraph (numbered when `numbering` is given: numId and level).
struct ListPlace {
  int numId = 0;
  int level = 0;
};
std::string writePageBlock(pugi::xml_node block, BlockWriterParts& parts,
                           std::optional<ListPlace> numbering = std::nullopt);

// True for the page elements that stand as blocks.
bool isPageBlock(std::string_view name);

}  // namespace orvane::word
