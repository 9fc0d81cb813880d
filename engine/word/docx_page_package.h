#pragma once
// A new .docx package holding everything the Word page shows, for a page that did not come
// from a .docx (a legacy .doc): headings with outline levels, formatting, numbered lists,
// tables, links, pictures and notes, on the source's page with its header and footer.
#include <cstdint>
#include <string>
#include <vector>

#include "word/doc_stored_picture.h"
#include "word/page_markup.h"
#include "word/text_box_frame.h"

namespace orvane::word {

// A section of the original: its page and its headers and footers.
struct SectionSource {
  // Page size and margins in twips; A4 with one-inch margins where 0.
  int widthTwips = 0, heightTwips = 0;
  int topTwips = 0, rightTwips = 0, bottomTwips = 0, leftTwips = 0;
  int headerTwips = 0, footerTwips = 0;  // edge to header and footer; 708 where 0
  // Header and footer as page fragments (the converter's HTML); empty: none.
  std::string header, footer;
  // The first page's, written when `titlePage`; the even pages', written when the source
  // has `evenAndOdd` (the header and footer above are then the odd pages').
  std::string firstHeader, firstFooter, evenHeader, evenFooter;
  bool titlePage = false;
};

// What the original holds beyond the page's content: its last (or only) section, and the
// sections before it.
struct PageSource : SectionSource {
  bool evenAndOdd = false;
  // The sections before the last, in order; the page block that ends one carries its number
  // in `kSectionEndAttribute`.
  std::vector<SectionSource> earlierSections;
  // The originals of the pictures the page shows as notice boxes, by their
  // `data-ov-picture` number; an empty entry has none.
  struct Picture {
    std::optional<StoredPicture> file;
    int widthTwips = 0, heightTwips = 0;
  };
  std::vector<Picture> pictures;
  // The frames of the text boxes whose paragraphs the page marks with their number.
  std::vector<TextBoxFrame> textBoxes;
};

std::vector<std::uint8_t> writePagePackage(const PageContent& page, const PageSource& source = {});

}  // namespace orvane::word
