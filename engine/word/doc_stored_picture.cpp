#include "word/doc_stored_picture.h"

#include <libdeflate.h>

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

constexpr std::uint32_t kMaxMetafile = 64u << 20;
constexpr std::size_t kMetafileHeader = 34;  // size, bounds, extent, saved size, compression

std::optional<std::vector<std::uint8_t>> metafileBytes(std::span<const std::uint8_t> rest) {
  if (rest.size() < kMetafileHeader) return std::nullopt;
  const std::uint32_t size = le::u32(rest, 0);
  const std::uint32_t saved = le::u32(rest, 28);
  const std::uint8_t compression = rest[32];
  const auto data = rest.subspan(kMetafileHeader);
  if (size == 0 || size > kMaxMetafile || saved > data.size()) return std::nullopt;
  // Deflate packs at most about 1032 to 1: a larger stated size is a lie.
  if (compression == 0 && size > std::uint64_t{saved} * 1032 + 1024) return std::nullopt;
  if (compression == 0xFE) {  // stored as it is
    if (size > data.size()) return std::nullopt;
    return std::vector<std::uint8_t>(data.begin(), data.begin() + size);
  }
  if (compression != 0) return std::nullopt;
  std::vector<std::uint8_t> out(size);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return std::nullopt;
  std::size_t actual = 0;
  const auto result =
      libdeflate_zlib_decompress(d, data.data(), saved, out.data(), out.size(), &actual);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS || actual != size) return std::nullopt;
  return out;
}

bool startsWith(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

}  // namespace

std::optional<StoredPicture> storedPicture(std::uint16_t type, std::uint16_t instance,
                                           std::span<const std::uint8_t> body) {
  // One identifier of 16 bytes, two when the instance is the odd one of its pair.
  const std::size_t ids = (instance & 1) ? 32 : 16;
  switch (type) {
    case 0xF01A:    // EMF
    case 0xF01B: {  // WMF
      if (body.size() < ids) return std::nullopt;
      auto bytes = metafileBytes(body.subspan(ids));
      if (!bytes) return std::nullopt;
      if (type == 0xF01A) {
        if (bytes->size() < 44 || le::u32(*bytes, 0) != 1 || le::u32(*bytes, 40) != 0x464D4520) {
          return std::nullopt;  // not an EMF header record
        }
        return StoredPicture{std::move(*bytes), "emf", "image/x-emf"};
      }
      if (!startsWith(*bytes, {0xD7, 0xCD, 0xC6, 0x9A}) && !startsWith(*bytes, {0x01, 0x00}) &&
          !startsWith(*bytes, {0x02, 0x00})) {
        return std::nullopt;
      }
      return StoredPicture{std::move(*bytes), "wmf", "image/x-wmf"};
    }
    case 0xF029:    // TIFF
    case 0xF01F: {  // device-independent bitmap
      if (body.size() <= ids + 1) return std::nullopt;
      const auto image = body.subspan(ids + 1);  // after the tag byte
      if (type == 0xF029) {
        if (!startsWith(image, {'I', 'I', 0x2A, 0x00}) &&
            !startsWith(image, {'M', 'M', 0x00, 0x2A}))
          return std::nullopt;
        return StoredPicture{{image.begin(), image.end()}, "tiff", "image/tiff"};
      }
      // A bitmap file is the DIB behind a 14-byte file header that says where the pixels
      // start: after the info header and the colour table.
      if (image.size() < 40 || image.size() > kMaxMetafile) return std::nullopt;
      const std::uint32_t infoSize = le::u32(image, 0);
      const std::uint16_t bits = le::u16(image, 14);
      std::uint32_t colours = le::u32(image, 32);
      if (infoSize < 40 || infoSize > image.size()) return std::nullopt;
      if (colours == 0 && bits <= 8) colours = 1u << bits;
      const std::uint64_t offset = 14 + std::uint64_t{infoSize} + 4ull * colours;
      if (offset > 14 + image.size()) return std::nullopt;
      std::vector<std::uint8_t> bytes = {'B', 'M'};
      const auto put32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
      };
      put32(static_cast<std::uint32_t>(14 + image.size()));
      put32(0);
      put32(static_cast<std::uint32_t>(offset));
      bytes.insert(bytes.end(), image.begin(), image.end());
      return StoredPicture{std::move(bytes), "bmp", "image/bmp"};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace orvane::word
