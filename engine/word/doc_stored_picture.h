#pragma once
// A picture of a .doc that the page cannot draw (a metafile, TIFF, a device-independent
// bitmap) turned back into a file of its own kind, so that a save can carry it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::word {

struct StoredPicture {
  std::vector<std::uint8_t> bytes;
  std::string extension;    // "emf", "wmf", "tiff", "bmp"
  std::string contentType;  // "image/x-emf", …
};

// The picture file held by a picture record (BLIP) of the given type and instance, whose
// body is `body`. Nothing for a kind no .docx reader takes (PICT), for a damaged record,
// or for a compressed metafile that does not inflate to its stated size (at most 64 MB).
std::optional<StoredPicture> storedPicture(std::uint16_t type, std::uint16_t instance,
                                           std::span<const std::uint8_t> body);

}  // namespace orvane::word
