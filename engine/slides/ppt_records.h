#pragma once
// Records of the .ppt presentation stream (and of the drawings inside it): headers,
// flat walks, and text atoms. Every read is bounds-checked: bytes past the end read as 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::slides::ppt {

// Record types shared by the text reader and the drawing reader.
inline constexpr uint16_t kTextCharsAtom = 4000;
inline constexpr uint16_t kTextBytesAtom = 4008;

struct PptRecord {
  uint64_t off = 0;
  uint8_t ver = 0;
  uint16_t inst = 0;
  uint16_t type = 0;
  uint32_t len = 0;
  uint64_t body = 0;
  uint64_t end() const { return body + len; }
};

// The stream as little-endian fields; bytes past its end read as 0.
class Stream {
 public:
  explicit Stream(const std::vector<uint8_t>& bytes) : b_(bytes) {}
  uint64_t size() const { return b_.size(); }
  uint8_t u8(uint64_t at) const { return at < b_.size() ? b_[at] : 0; }
  uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
  uint32_t u32(uint64_t at) const {
    return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16);
  }
  PptRecord header(uint64_t at) const {
    PptRecord r;
    r.off = at;
    const uint16_t verInst = u16(at);
    r.ver = verInst & 0xF;
    r.inst = verInst >> 4;
    r.type = u16(at + 2);
    r.len = u32(at + 4);
    r.body = at + 8;
    return r;
  }
  // A header at `at` whose body lies inside the stream, of the given type.
  std::optional<PptRecord> recordOfType(uint64_t at, uint16_t type) const {
    if (at + 8 > size()) return std::nullopt;
    PptRecord r = header(at);
    if (r.type != type || r.end() > size()) return std::nullopt;
    return r;
  }

 private:
  const std::vector<uint8_t>& b_;
};

// Flat walk of [start, end): stops at the first record whose body would run past the end.
inline std::vector<PptRecord> listRecords(const Stream& s, uint64_t start, uint64_t end) {
  std::vector<PptRecord> out;
  uint64_t at = start;
  while (at + 8 <= end) {
    PptRecord r = s.header(at);
    if (r.end() > end) break;
    out.push_back(r);
    at = r.end();
  }
  return out;
}

// Windows-1252 for 0x80-0x9F; the five unassigned bytes keep their own value.
inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// An atom's text as code points; lone surrogates become U+FFFD.
inline std::u32string decodeAtom(const Stream& s, const PptRecord& r) {
  std::u32string out;
  if (r.type == kTextBytesAtom) {
    out.reserve(r.len);
    for (uint64_t i = 0; i < r.len; ++i) {
      const uint8_t c = s.u8(r.body + i);
      out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    return out;
  }
  out.reserve(r.len / 2);
  char32_t high = 0;
  for (uint64_t i = 0; i + 1 < r.len; i += 2) {
    const char32_t u = s.u16(r.body + i);
    if (high != 0) {
      if (u >= 0xDC00 && u <= 0xDFFF) {
        out.push_back(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
        high = 0;
        continue;
      }
      out.push_back(0xFFFD);
      high = 0;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      high = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(u);
    }
  }
  if (high != 0) out.push_back(0xFFFD);
  return out;
}

}  // namespace orvane::slides::ppt
