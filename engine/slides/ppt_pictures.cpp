#include "slides/ppt_pictures.h"

#include "containers/base64.h"

namespace orvane::slides::ppt {
namespace {

constexpr std::size_t kMaxPictureBytes = 64u << 20;
// Every use of a picture is a copy of its data URI: bounded per deck.
constexpr std::size_t kMaxHandedOutPictureBytes = 256u << 20;

}  // namespace

PictureStore::PictureStore(const Stream& stream, const std::vector<uint8_t>* pics)
    : s(stream), pictures(pics) {}

void PictureStore::addBlip(const PptRecord& fbse) { blips.push_back(fbse); }

std::string PictureStore::copy(std::size_t index) {
  const std::string& uri = picture(index);
  if (!charge(uri.size())) return {};
  return uri;
}

bool PictureStore::charge(std::size_t bytes) {
  if (handedOutBytes + bytes > kMaxHandedOutPictureBytes) return false;
  handedOutBytes += bytes;
  return true;
}

// The blip record of picture `index` (1-based): inside its FBSE or in the Pictures
// stream at the FBSE's offset.
std::optional<std::pair<const Stream*, PptRecord>> PictureStore::blipRecord(
    std::size_t index, const Stream& pics) const {
  if (index == 0 || index > blips.size()) return std::nullopt;
  const PptRecord& fbse = blips[index - 1];
  if (fbse.len < 36) return std::nullopt;
  const uint64_t nameLen = s.u8(fbse.body + 33);
  const uint64_t embedded = fbse.body + 36 + nameLen;
  if (embedded + 8 <= fbse.end()) {
    const PptRecord r = s.header(embedded);
    if (r.end() <= fbse.end()) return std::pair{&s, r};
  }
  const uint64_t at = s.u32(fbse.body + 28);  // foDelay
  if (at + 8 > pics.size()) return std::nullopt;
  const PptRecord r = pics.header(at);
  if (r.end() > pics.size()) return std::nullopt;
  return std::pair{&pics, r};
}

// Picture `index` as a data URI; "" for a missing one or one the page cannot draw
// (metafiles and TIFF, marked as undrawable).
const std::string& PictureStore::picture(std::size_t index) {
  auto cached = pictureUris.find(index);
  if (cached != pictureUris.end()) return cached->second;
  std::string& uri = pictureUris[index];
  static const std::vector<uint8_t> kNone;
  const Stream pics(pictures ? *pictures : kNone);
  const auto found = blipRecord(index, pics);
  if (!found) return uri;
  const auto& [from, r] = *found;
  // Two UIDs when the instance is the second of its pair (odd).
  const uint64_t uids = (r.inst & 1) ? 32 : 16;
  const char* type = nullptr;
  bool dib = false;
  switch (r.type) {
    case 0xF01E:
      type = "image/png";
      break;
    case 0xF01D:
    case 0xF02A:
      type = "image/jpeg";
      break;
    case 0xF01F:
      type = "image/bmp";
      dib = true;
      break;
    case 0xF01A:  // EMF, WMF, PICT and TIFF: the notice box stands for them
    case 0xF01B:
    case 0xF01C:
    case 0xF029:
      undrawable_[index] = true;
      return uri;
    default:
      return uri;
  }
  const uint64_t start = r.body + uids + 1;  // after the UIDs and the tag byte
  if (start > r.end()) return uri;
  const uint64_t length = r.end() - start;
  if (pictureBytes + length > kMaxPictureBytes) return uri;
  pictureBytes += length;
  std::vector<uint8_t> data;
  data.reserve(length + 14);
  if (dib) {  // a BMP file header before the device-independent bitmap
    const uint32_t headerSize = from->u32(start);
    const uint16_t bits = from->u16(start + 14);
    const uint32_t colors = from->u32(start + 32);
    const uint32_t palette = bits <= 8 ? 4 * (colors ? colors : (1u << bits)) : 0;
    const uint32_t total = static_cast<uint32_t>(length + 14);
    const uint32_t offset = 14 + headerSize + palette;
    const uint8_t head[14] = {'B',
                              'M',
                              uint8_t(total),
                              uint8_t(total >> 8),
                              uint8_t(total >> 16),
                              uint8_t(total >> 24),
                              0,
                              0,
                              0,
                              0,
                              uint8_t(offset),
                              uint8_t(offset >> 8),
                              uint8_t(offset >> 16),
                              uint8_t(offset >> 24)};
    data.insert(data.end(), head, head + 14);
  }
  for (uint64_t i = 0; i < length; ++i) data.push_back(from->u8(start + i));
  uri = std::string("data:") + type + ";base64," + encodeBase64(data);
  return uri;
}

}  // namespace orvane::slides::ppt
