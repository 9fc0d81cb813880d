/*
 * Finds the image behind an inline picture, walking Office Drawing record trees. readPicture reads
 * the header in the Data stream, then searches the records after it for an image record. When
 * there is none, it takes the shape's picture number, directly or through the shape list
 * PictureStore built from the drawing group, and looks the record up in the store. blipPicture
 * turns an image record into a DocPicture and keeps the raw record when the image is not PNG, JPEG
 * or GIF.
 */
#include "word/doc_pictures.h"

#include <algorithm>

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

constexpr uint16_t kShapeFile = 0x0066;  // a picture name follows the header
// Limits recursion into nested containers.
constexpr int kMaxDepth = 8;

struct Record {
  uint16_t verInstance;
  uint16_t type;
  std::span<const uint8_t> body;
};

std::optional<Record> recordAt(std::span<const uint8_t> b, std::size_t at) {
  // Each record has an 8-byte header: version and instance, type, and a 32-bit body length. A body
  // that runs past the buffer gives nothing, which ends every walk.
  if (at + 8 > b.size()) return std::nullopt;
  const uint32_t len = le::u32(b, at + 4);
  if (len > b.size() - at - 8) return std::nullopt;
  return Record{le::u16(b, at), le::u16(b, at + 2), b.subspan(at + 8, len)};
}

// Detection is by file signature only; any other format gives an empty string.
std::string mimeOf(std::span<const uint8_t> image) {
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return image.size() >= sig.size() && std::equal(sig.begin(), sig.end(), image.begin());
  };
  if (starts({0x89, 'P', 'N', 'G'})) return "image/png";
  if (starts({0xFF, 0xD8, 0xFF})) return "image/jpeg";
  if (starts({'G', 'I', 'F', '8'})) return "image/gif";
  return "";
}

std::optional<DocPicture> blipPicture(const Record& r);

// Looks through a list of records (descending into containers) for the first picture.
std::optional<DocPicture> findBlip(std::span<const uint8_t> b, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  std::size_t at = 0;
  while (auto r = recordAt(b, at)) {
    at += 8 + r->body.size();
    // A version nibble of 0xF marks a container, which is searched before its later siblings.
    if ((r->verInstance & 0x000F) == 0x000F) {  // a container
      if (auto found = findBlip(r->body, depth + 1)) return found;
      continue;
    }
    if (r->type == 0xF007 && r->body.size() >= 36) {  // a picture entry holding its picture
      // The byte at 33 gives the length of a name after the 36-byte fixed part; the embedded image
      // record follows the name.
      const std::size_t nameBytes = r->body[33];
      if (36 + nameBytes <= r->body.size()) {
        if (auto found = findBlip(r->body.subspan(36 + nameBytes), depth + 1)) return found;
      }
      continue;
    }
    // Image record types lie from F018 to F117, and the first such record is taken.
    if (r->type < 0xF018 || r->type > 0xF117) continue;
    return blipPicture(*r);
  }
  return std::nullopt;
}

// The shape's identifier (FSP) and picture number (pib in its property table) found in a
// list of records, descending into containers.
void shapeIds(std::span<const uint8_t> b, int depth, uint32_t& spid, uint32_t& pib) {
  if (depth > kMaxDepth) return;
  std::size_t at = 0;
  while (auto r = recordAt(b, at)) {
    at += 8 + r->body.size();
    if ((r->verInstance & 0x000F) == 0x000F) {
      shapeIds(r->body, depth + 1, spid, pib);
    } else if (r->type == 0xF00A && r->body.size() >= 4) {
      // A later shape record or property overwrites an earlier one, so the last one in tree order
      // wins.
      spid = le::u32(r->body, 0);
    } else if (r->type == 0xF00B || r->type == 0xF121 || r->type == 0xF122) {
      // The instance counts 6-byte property entries. Each holds a 16-bit id, with its top two bits
      // masked off, and a 32-bit value; id 0x0104 carries the picture number.
      const std::size_t count = r->verInstance >> 4;
      for (std::size_t i = 0; i < count && 6 * i + 6 <= r->body.size(); ++i) {
        if ((le::u16(r->body, 6 * i) & 0x3FFF) == 0x0104) pib = le::u32(r->body, 6 * i + 2);
      }
    }
  }
}

std::optional<DocPicture> blipPicture(const Record& rec) {
  const Record* r = &rec;
  {
    const uint16_t instance = r->verInstance >> 4;
    DocPicture pic;
    switch (r->type) {
      case 0xF01D:  // JPEG
      case 0xF02A:
      case 0xF01E:    // PNG
      case 0xF01F:    // DIB
      case 0xF029: {  // TIFF
        // One or two 16-byte identifiers, then a tag byte.
        const bool twoIds = instance == 0x46B || instance == 0x6E1 || instance == 0x6E3 ||
                            instance == 0x6E5 || instance == 0x7A9 || instance == 0x6E9;
        // With one identifier the image starts after 17 bytes, with two after 33.
        const std::size_t skip = (twoIds ? 32 : 16) + 1;
        if (r->body.size() > skip) pic.bytes = r->body.subspan(skip);
        // Writers disagree on the identifiers: the other count when the image is not here.
        const std::size_t other = (twoIds ? 16 : 32) + 1;
        // The other layout is tried only when the first found no known signature.
        if (mimeOf(pic.bytes).empty() && r->body.size() > other) pic.bytes = r->body.subspan(other);
        break;
      }
      default:  // metafiles and others: shown as a picture this page cannot draw
        break;
    }
    pic.mime = mimeOf(pic.bytes);
    // For unknown kinds, bytes is cleared, and the record body, type and instance are kept for
    // writing the picture back.
    if (pic.mime.empty()) {
      pic.bytes = {};
      pic.blipType = r->type;
      pic.blipInstance = instance;
      pic.blip = r->body;
    }
    return pic;
  }
}

// Collects the shapes of a drawing (spid, pib) from its containers.
void collectShapes(std::span<const uint8_t> b, int depth,
                   std::vector<std::pair<uint32_t, uint32_t>>& out) {
  if (depth > kMaxDepth) return;
  std::size_t at = 0;
  while (auto r = recordAt(b, at)) {
    at += 8 + r->body.size();
    if (r->type == 0xF004) {  // one shape
      uint32_t spid = 0, pib = 0;
      // Only shapes with a nonzero picture number are recorded.
      shapeIds(r->body, 0, spid, pib);
      if (pib) out.emplace_back(spid, pib);
    } else if ((r->verInstance & 0x000F) == 0x000F) {
      collectShapes(r->body, depth + 1, out);
    }
  }
}

}  // namespace

PictureStore::PictureStore(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb,
                           std::span<const uint8_t> wordDocument) {
  // The 64-bit sum keeps fc + lcb from wrapping.
  if (uint64_t{fc} + lcb > table.size()) return;
  const auto dgg = table.subspan(fc, lcb);
  const auto group = recordAt(dgg, 0);
  if (!group || group->type != 0xF000) return;
  std::size_t at = 0;
  while (auto r = recordAt(group->body, at)) {
    at += 8 + r->body.size();
    // Picture entries sit in the F001 container. Each entry takes a slot even when empty, so a
    // picture number still maps to its position.
    if (r->type != 0xF001) continue;
    std::size_t e = 0;
    while (auto entry = recordAt(r->body, e)) {
      e += 8 + entry->body.size();
      std::span<const uint8_t> blip;
      if (entry->type == 0xF007 && entry->body.size() >= 36) {
        const std::size_t nameBytes = entry->body[33];
        // When the name leaves no room for a record, the image is stored in the WordDocument
        // stream instead.
        if (36 + nameBytes < entry->body.size()) {
          blip = entry->body.subspan(36 + nameBytes);
        } else {
          // Kept elsewhere: in the WordDocument stream at foDelay.
          const uint32_t foDelay = le::u32(entry->body, 28);
          if (auto delayed = recordAt(wordDocument, foDelay)) {
            // The slot covers the delayed record's header and body, and recordAt can parse it
            // again later.
            blip = wordDocument.subspan(foDelay, 8 + delayed->body.size());
          }
        }
      }
      blips_.push_back(blip);
    }
  }
  // The drawings follow the group, each after a one-byte label.
  std::size_t next = 8 + group->body.size();
  // Each drawing is preceded by one byte. The walk stops at the first record that does not fit.
  while (next + 1 < dgg.size()) {
    const auto drawing = recordAt(dgg, next + 1);
    if (!drawing) break;
    collectShapes(drawing->body, 0, shapes_);
    next += 1 + 8 + drawing->body.size();
  }
}

std::span<const uint8_t> PictureStore::blip(uint32_t pib) const {
  // Number 0 and numbers past the store give an empty span, which recordAt rejects, so lookups
  // give nothing.
  return pib >= 1 && pib <= blips_.size() ? blips_[pib - 1] : std::span<const uint8_t>();
}

std::optional<DocPicture> PictureStore::shapePicture(uint32_t spid) const {
  const auto r = recordAt(blip(pibOfShape(spid)), 0);
  if (!r) return std::nullopt;
  return blipPicture(*r);
}

uint32_t PictureStore::pibOfShape(uint32_t spid) const {
  // The first shape with this id wins; 0 means none.
  for (const auto& [id, pib] : shapes_) {
    if (id == spid) return pib;
  }
  return 0;
}

std::optional<DocPicture> readPicture(std::span<const uint8_t> data, uint32_t offset,
                                      const PictureStore& store) {
  // 0x44 is the smallest header the reads below need.
  if (uint64_t{offset} + 0x44 > data.size()) return std::nullopt;
  const auto rest = data.subspan(offset);
  const uint32_t lcb = le::u32(rest, 0);
  const uint16_t cbHeader = le::u16(rest, 4);
  // lcb is the total size and cbHeader the header size. A header below 0x44 or larger than the
  // total is rejected.
  if (cbHeader < 0x44 || lcb < cbHeader) return std::nullopt;
  // The total is clipped to the end of the stream.
  const auto picf = rest.first(std::min<std::size_t>(lcb, rest.size()));
  if (picf.size() < cbHeader) return std::nullopt;
  std::size_t at = cbHeader;
  if (le::u16(picf, 6) == kShapeFile) {
    if (at >= picf.size()) return std::nullopt;
    // The name is a length byte followed by that many bytes.
    at += 1 + std::size_t{picf[at]};
  }
  if (at > picf.size()) return std::nullopt;
  auto pic = findBlip(picf.subspan(at), 0);
  if (!pic) {
    // The picture itself is in the store: by the shape's picture number, or by the number
    // its drawing gives the shape.
    uint32_t spid = 0, pib = 0;
    shapeIds(picf.subspan(at), 0, spid, pib);
    // A picture number from the property table wins; otherwise the shape id is looked up in the
    // store's shape list.
    if (!pib && spid) pib = store.pibOfShape(spid);
    if (auto r = recordAt(store.blip(pib), 0)) pic = blipPicture(*r);
  }
  if (!pic) return std::nullopt;
  const int goalX = static_cast<int16_t>(le::u16(picf, 28));
  const int goalY = static_cast<int16_t>(le::u16(picf, 30));
  const int scaleX = le::u16(picf, 32), scaleY = le::u16(picf, 34);
  if (goalX > 0 && goalY > 0) {
    // The goal size in twips is scaled in thousandths: goal 1440 at scale 500 gives 720. A scale
    // of 0 leaves it unscaled.
    pic->widthTwips = scaleX ? goalX * scaleX / 1000 : goalX;
    pic->heightTwips = scaleY ? goalY * scaleY / 1000 : goalY;
  }
  return pic;
}

}  // namespace orvane::word
