/*
 * Shelves each distinct picture data URI of a deck once and rewrites drawings to name it by
 * number. sharePictures replaces each data-URI href with a data-picture attribute, using the
 * number that numberOf returns for that URI. picture later turns a shelved URI back into its MIME
 * type and decoded bytes. Numbers are positions in uris_, handed out from 0 in the order URIs are
 * first met.
 */
#include "slides/shared_pictures.h"

#include <functional>

#include "containers/base64.h"

namespace orvane::slides {

std::size_t PictureShelf::SampleHash::operator()(std::string_view uri) const {
  constexpr std::size_t kSamples = 64;
  std::string sample;
  sample.reserve(kSamples + sizeof(std::size_t));
  // At most 64 characters are sampled: a 100-character URI gives step 2 and 50 samples, a
  // 6400-character one gives step 101 and 64 samples.
  const std::size_t step = uri.size() / kSamples + 1;
  for (std::size_t i = 0; i < uri.size(); i += step) sample += uri[i];
  const std::size_t size = uri.size();
  // The length's bytes are appended so that URIs whose samples match but whose lengths differ
  // still hash differently.
  sample.append(reinterpret_cast<const char*>(&size), sizeof size);
  return std::hash<std::string_view>{}(sample);
}

std::size_t PictureShelf::numberOf(std::string_view dataUri) {
  if (auto hit = index_.find(dataUri); hit != index_.end()) return hit->second;
  // A deque keeps its elements in place on emplace_back, so the view kept as the map key stays
  // valid as later URIs are added.
  const std::string_view kept = uris_.emplace_back(dataUri);
  index_.emplace(kept, uris_.size() - 1);
  return uris_.size() - 1;
}

std::optional<PictureShelf::Picture> PictureShelf::picture(std::size_t number) const {
  if (number >= uris_.size()) return std::nullopt;
  // Shelved only from drawings, whose pictures are "data:image/TYPE;base64,DATA" with TYPE
  // one the drawing allows (png, jpeg, jpg, gif, bmp, webp).
  std::string_view uri = uris_[number];
  constexpr std::string_view kScheme = "data:", kBase64 = ";base64,";
  const auto marker = uri.find(kBase64);
  if (!uri.starts_with(kScheme) || marker == std::string_view::npos) return std::nullopt;
  std::string type(uri.substr(kScheme.size(), marker - kScheme.size()));
  // Both spellings come out as "image/jpeg".
  if (type == "image/jpg") type = "image/jpeg";
  auto bytes = decodeBase64(uri.substr(marker + kBase64.size()));
  if (!bytes) return std::nullopt;
  return Picture{std::move(type), std::move(*bytes)};
}

std::string sharePictures(std::string_view svg, PictureShelf& shelf) {
  // Only the drawing's own attributes hold this sequence: its texts escape every quote.
  constexpr std::string_view kHref = " href=\"data:image/";
  std::string out;
  out.reserve(svg.size() / 4);
  while (true) {
    const auto start = svg.find(kHref);
    // Seven is the length of ` href="`, so the search for the closing quote starts at the URI
    // itself. With no href or no closing quote, the remaining text is copied unchanged.
    const auto end = start == std::string_view::npos ? start : svg.find('"', start + 7);
    if (end == std::string_view::npos) break;
    out += svg.substr(0, start);
    const std::string_view uri = svg.substr(start + 7, end - start - 7);
    out += " data-picture=\"" + std::to_string(shelf.numberOf(uri)) + '"';
    svg.remove_prefix(end + 1);
  }
  out += svg;
  return out;
}

}  // namespace orvane::slides
