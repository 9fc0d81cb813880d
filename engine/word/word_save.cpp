/*
 * Chooses how to save by the original's leading bytes: a compound file (legacy .doc) is written as
 * a new .docx package from the parsed page, while a ZIP package (.docx) is patched. The edited
 * content is parsed first, so malformed content fails before either path runs.
 */
#include "word/word_save.h"

#include <algorithm>

#include "containers/compound_file.h"
#include "word/block_anchor.h"
#include "word/doc_to_html.h"
#include "word/docx_page_package.h"
#include "word/docx_patch.h"
#include "word/legacy_word_reader.h"
#include "word/page_markup.h"
#include "word/word_error.h"

namespace orvane::word {

std::vector<std::uint8_t> saveWordDocument(std::span<const std::uint8_t> original,
                                           std::string_view edited) {
  PageContent page;
  parsePageContent(edited, page);
  // The original must be at least as long as the compound file signature and begin with it.
  const bool compound =
      original.size() >= cfb::kSignature.size() &&
      std::equal(cfb::kSignature.begin(), cfb::kSignature.end(), original.begin());
  if (compound) {
    const auto file =
        cfb::CompoundFile::open(std::vector<std::uint8_t>(original.begin(), original.end()));
    // An encrypted package is refused before the content is checked against the file.
    if (cfb::holdsEncryptedPackage(file)) throw WordError(kEncryptedMessage);
    // Kept blocks stand for a .docx's own XML, which a .doc does not have.
    if (page.root().find_node(
            [](pugi::xml_node n) { return !n.attribute(kKeptAttribute).empty(); })) {
      throw WordError("The edited content stands for blocks of a .docx, not of this .doc file");
    }
    // The new package is built from the page and from what docPageSource reads out of the original
    // bytes.
    return writePagePackage(page, docPageSource(original));
  }
  // "PK" are the first bytes of a ZIP archive.
  if (original.size() >= 4 && original[0] == 'P' && original[1] == 'K') {
    return patchDocxPackage(original, page);
  }
  throw WordError("The original is neither a .docx package nor a .doc file");
}

}  // namespace orvane::word
