#pragma once
// Inline pictures of a Word 97-2003 document: the picture header (PICF) in the Data
// stream and the Office Drawing picture (BLIP) behind it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane::word {

struct DocPicture {
  std::string mime;                // "image/png", "image/jpeg", "image/gif"; empty: another kind
  std::span<const uint8_t> bytes;  // the image file, inside the Data stream
  int widthTwips = 0, heightTwips = 0;  // shown size; 0 when not given
  // The picture record (BLIP) as stored, for a kind the page cannot draw: a save writes the
  // picture from it (see storedPicture).
  uint16_t blipType = 0, blipInstance = 0;
  std::span<const uint8_t> blip;
};

// The document's picture store (the drawing group in the table stream): each stored
// picture by its 1-based number, and the picture number of each drawn shape.
class PictureStore {
 public:
  PictureStore() = default;
  // `dggInfo` is the drawing group's place in the table stream; stored pictures that are
  // not inside it lie in the WordDocument stream.
  PictureStore(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb,
               std::span<const uint8_t> wordDocument);

  std::span<const uint8_t> blip(uint32_t pib) const;
  // The picture a drawn shape shows; nothing when it shows none.
  std::optional<DocPicture> shapePicture(uint32_t spid) const;
  uint32_t pibOfShape(uint32_t spid) const;

 private:
  std::vector<std::span<const uint8_t>> blips_;        // whole BLIP records
  std::vector<std::pair<uint32_t, uint32_t>> shapes_;  // spid, pib
};

// The picture at `offset` of the Data stream; nothing when no picture header is there, or
// when neither the header nor the store holds the picture.
std::optional<DocPicture> readPicture(std::span<const uint8_t> data, uint32_t offset,
                                      const PictureStore& store);

}  // namespace orvane::word
