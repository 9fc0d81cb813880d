/*
 * Reads a picture's pixel width and height from the header bytes of a base64 data URI. Only a
 * prefix of the payload is decoded. The format is chosen by its leading magic bytes, and each
 * format's reader takes the two sides from fixed offsets or, for JPEG, from a walk over its
 * segments. Every result passes through checked, so the caller gets either a plausible size or {0,
 * 0}.
 */
#include "slides/picture_size.h"

#include <cstdint>
#include <vector>

#include "containers/base64.h"

namespace orvane::slides {
namespace {

// Headers sit near the start; a JPEG's frame header may follow metadata, so a generous
// prefix is decoded, never the whole picture.
constexpr std::size_t kPrefixChars = 256 * 1024;
// Any side above 65536 pixels is treated as unreadable, as is any side of zero or below.
constexpr int kMaxSide = 1 << 16;

unsigned be16(const std::vector<uint8_t>& b, std::size_t i) { return b[i] << 8 | b[i + 1]; }
unsigned le16(const std::vector<uint8_t>& b, std::size_t i) { return b[i] | b[i + 1] << 8; }
std::uint32_t be32(const std::vector<uint8_t>& b, std::size_t i) {
  return std::uint32_t(be16(b, i)) << 16 | be16(b, i + 2);
}
// The cast back to signed lets a BMP's negative height come through as a negative number.
std::int32_t le32(const std::vector<uint8_t>& b, std::size_t i) {
  return static_cast<std::int32_t>(le16(b, i) | std::uint32_t(le16(b, i + 2)) << 16);
}

std::pair<int, int> checked(long long w, long long h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return {0, 0};
  return {static_cast<int>(w), static_cast<int>(h)};
}

// The walk starts at offset 2, just past SOI. The guard i + 9 < size keeps the frame header's
// reads at i+5..i+8 inside the buffer.
std::pair<int, int> jpegSize(const std::vector<uint8_t>& b) {
  std::size_t i = 2;
  while (i + 9 < b.size()) {
    if (b[i] != 0xFF) return {0, 0};
    const unsigned marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // SOI, TEM and RST0-RST7 are standalone markers with no length field, so only the two marker
    // bytes are skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    // SOF0-SOF15, except DHT (C4), JPG (C8) and DAC (CC), carry the height at i+5 and the width at
    // i+7.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return checked(be16(b, i + 7), be16(b, i + 5));
    // Other segments are skipped by their big-endian length, which counts itself but not the
    // marker. For example, FF E0 00 10 advances i by 18.
    i += 2 + be16(b, i + 2);
  }
  return {0, 0};
}

}  // namespace

std::pair<int, int> pictureSize(std::string_view uri) {
  const auto comma = uri.find(";base64,");
  if (!uri.starts_with("data:image/") || comma == std::string_view::npos) return {0, 0};
  std::string_view data = uri.substr(comma + 8);
  if (data.size() > kPrefixChars) data = data.substr(0, kPrefixChars);
  const auto bytes = decodeBase64(data);
  // 26 bytes covers the furthest fixed read, which is bytes 22-25 of a BMP height.
  if (!bytes || bytes->size() < 26) return {0, 0};
  const auto& b = *bytes;
  // PNG's IHDR puts the width at byte 16 and the height at byte 20.
  if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
    return checked(be32(b, 16), be32(b, 20));
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return checked(le16(b, 6), le16(b, 8));
  if (b[0] == 'B' && b[1] == 'M') {
    // A negative BMP height marks top-down rows, so its magnitude is used.
    const long long h = le32(b, 22);
    return checked(le32(b, 18), h < 0 ? -h : h);
  }
  if (b[0] == 0xFF && b[1] == 0xD8) return jpegSize(b);
  return {0, 0};
}

}  // namespace orvane::slides
