#pragma once
// Drawings whose pictures are handed over once per deck. A drawing carries its pictures
// as base64 data URIs; a page showing many drawings would decode the same picture once
// per drawing. Here each distinct picture is kept once and the drawing names it by number
// instead: <image data-picture="N" …/> with no href, for the page to point at the bytes
// it was given for N.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::slides {

// The distinct pictures of one deck's drawings, numbered in the order they were met.
class PictureShelf {
 public:
  // The number of this data URI, shelving it when it is new.
  std::size_t numberOf(std::string_view dataUri);
  std::size_t size() const { return uris_.size(); }

  struct Picture {
    std::string mimeType;  // "image/png", "image/jpeg", …
    std::vector<uint8_t> bytes;
  };
  // Picture N decoded, or nothing for a number never handed out.
  std::optional<Picture> picture(std::size_t number) const;

 private:
  // Hashes the length and a sample of the text: pictures are tens of kilobytes, met once
  // per use; equal samples are told apart by the full comparison of the map's equality.
  struct SampleHash {
    std::size_t operator()(std::string_view uri) const;
  };
  std::deque<std::string> uris_;  // stable addresses for the index's keys
  std::unordered_map<std::string_view, std::size_t, SampleHash> index_;
};

// `svg` (a renderSlide drawing) with each picture's href="data:image/…" replaced by
// data-picture="N", N its number on `shelf`.
std::string sharePictures(std::string_view svg, PictureShelf& shelf);

}  // namespace orvane::slides
