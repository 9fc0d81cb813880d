/*
 * Rebuilds a Word 97-2003 document's text from the CLX piece table and the WordDocument stream.
 * parseClx skips Prc entries and reads the Pcdt into piece boundaries and each descriptor's
 * FcCompressed. decodePieces turns those into stream offsets and widths, drops pieces whose bytes
 * overlap earlier ones, and appends the rest in piece order with a PieceSpan each.
 * decodeFallbackText reads one range as a single piece. Both use appendChars for the decoding.
 */
#include "word/doc_text.h"

#include <algorithm>
#include <numeric>

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

// Windows-1252 at 0x80-0x9F; 0 where the code page assigns nothing.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Compressed pieces map only these bytes (0x82-0x8C, 0x91-0x9C, 0x9F); every other byte
// is the character of the same code.
char16_t compressedChar(uint8_t b) {
  // The table index is b - 0x80, so 0x93 reads entry 0x13; any byte outside the listed ranges
  // stays as its own code.
  const bool mapped = (b >= 0x82 && b <= 0x8C) || (b >= 0x91 && b <= 0x9C) || b == 0x9F;
  return mapped ? kCp1252High[b - 0x80] : b;
}

char16_t cp1252Char(uint8_t b) {
  // Maps every byte of 0x80-0x9F whose table entry is nonzero, a wider test than compressedChar's
  // fixed ranges.
  if (b < 0x80 || b > 0x9F || kCp1252High[b - 0x80] == 0) return b;
  return kCp1252High[b - 0x80];
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Appends `count` characters from `at` (cut at the end of the stream) and returns how
// many text positions they took.
std::size_t appendChars(std::span<const uint8_t> stream, uint64_t at, std::size_t count,
                        uint32_t per, bool cp1252, std::u16string& out) {
  if (at >= stream.size()) return 0;
  const uint64_t avail = stream.size() - at;
  const auto begin = static_cast<std::size_t>(at);
  if (per == 1) {
    const auto n = static_cast<std::size_t>(std::min<uint64_t>(count, avail));
    for (std::size_t i = 0; i < n; ++i) {
      out += cp1252 ? cp1252Char(stream[begin + i]) : compressedChar(stream[begin + i]);
    }
    return n;
  }
  // Bytes for the UTF-16 case, cut at the stream end. With 5 bytes left and count 3, two units are
  // read and the odd fifth byte becomes U+FFFD, still 3 positions.
  const auto bytes = static_cast<std::size_t>(std::min<uint64_t>(uint64_t{count} * 2, avail));
  const std::size_t first = out.size();
  for (std::size_t i = 0; i + 1 < bytes; i += 2) out += le::u16(stream, begin + i);
  if (bytes % 2) out += u'\uFFFD';  // odd trailing byte
  // Unpaired surrogates become U+FFFD; a pair keeps its two positions.
  for (std::size_t i = first; i < out.size(); ++i) {
    const char16_t c = out[i];
    // A high surrogate followed by a low one is kept, and both are stepped over.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 &&
        out[i + 1] <= 0xDFFF) {
      ++i;
    } else if (isSurrogate(c)) {
      out[i] = u'\uFFFD';
    }
  }
  return out.size() - first;
}

uint8_t byteAt(std::span<const uint8_t> b, uint64_t at) { return at < b.size() ? b[at] : 0; }
uint32_t u32At(std::span<const uint8_t> b, uint64_t at) {
  return at + 4 <= b.size() ? le::u32(b, static_cast<std::size_t>(at)) : 0;
}

}  // namespace

std::optional<PieceTable> parseClx(std::span<const uint8_t> table, uint32_t fcClx,
                                   uint32_t lcbClx) {
  const uint64_t end = std::min<uint64_t>(uint64_t{fcClx} + lcbClx, table.size());
  uint64_t at = fcClx;
  while (at < end) {
    const uint8_t kind = table[at];
    if (kind == 0x01) {  // Prc: skip its property modifiers
      // A Prc is a kind byte, a 16-bit size and that many bytes.
      const uint64_t cb = byteAt(table, at + 1) | (byteAt(table, at + 2) << 8);
      at += 3 + cb;
      continue;
    }
    if (kind != 0x02) return std::nullopt;
    const uint64_t lcb = u32At(table, at + 1);
    const uint64_t plc = at + 5;
    // A PlcPcd of n pieces is n + 1 four-byte positions and n eight-byte descriptors, so lcb = 4 +
    // 12n; lcb 28 gives n = 2, and at least 16 means at least one piece.
    if (lcb < 16 || (lcb - 4) % 12 != 0 || plc + lcb > table.size()) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>((lcb - 4) / 12);
    PieceTable out;
    out.cps.reserve(n + 1);
    out.fcCompressed.reserve(n);
    for (std::size_t i = 0; i <= n; ++i) {
      out.cps.push_back(le::u32(table, static_cast<std::size_t>(plc + 4 * i)));
      // Decreasing positions would let pieces claim text twice over.
      if (i > 0 && out.cps[i] < out.cps[i - 1]) return std::nullopt;
    }
    const uint64_t pcds = plc + 4 * (n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      // FcCompressed sits 2 bytes into each 8-byte descriptor.
      out.fcCompressed.push_back(le::u32(table, static_cast<std::size_t>(pcds + 8 * i + 2)));
    }
    return out;
  }
  return std::nullopt;
}

DocText decodePieces(std::span<const uint8_t> wordDocument, const PieceTable& table) {
  const std::size_t n = table.fcCompressed.size();
  struct Source {
    uint64_t start;
    uint32_t per;
    std::size_t count;  // characters present in the stream
  };
  std::vector<Source> sources(n);
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t fc = table.fcCompressed[i];
    // Bit 30 marks 8-bit text, whose byte offset is the stored value halved; otherwise the value
    // is the byte offset of UTF-16 text.
    const bool compressed = fc & 0x40000000u;
    const uint32_t abs = fc & 0x3FFFFFFFu;
    Source& s = sources[i];
    s.per = compressed ? 1 : 2;
    s.start = compressed ? abs / 2 : abs;
    const uint64_t wanted = table.cps[i + 1] - table.cps[i];
    const uint64_t avail = s.start < wordDocument.size() ? wordDocument.size() - s.start : 0;
    // Characters present, rounded up: with 5 bytes left at 2 per character this gives 3, and
    // appendChars turns the last of them into U+FFFD.
    s.count = static_cast<std::size_t>(std::min<uint64_t>(wanted, (avail + s.per - 1) / s.per));
  }
  // A piece whose bytes overlap an earlier piece's (in stream order) is left out, so the
  // text never exceeds the stream however the pieces are arranged.
  std::vector<std::size_t> byStart(n);
  std::iota(byStart.begin(), byStart.end(), 0);
  // Stable, so among pieces starting at the same offset the one earlier in table order is the one
  // kept.
  std::stable_sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
    return sources[a].start < sources[b].start;
  });
  std::vector<bool> keep(n, false);
  uint64_t reached = 0;
  for (std::size_t i : byStart) {
    const Source& s = sources[i];
    if (s.count == 0) continue;
    // Starts inside bytes a kept piece already covers, so it is dropped; reached only ever moves
    // forward.
    if (s.start < reached) continue;
    keep[i] = true;
    reached = s.start + uint64_t{s.per} * s.count;
  }

  DocText out;
  // Kept pieces go out in table order. strStart is the text length so far, and cp keeps the
  // piece's own position, because dropped pieces break the link between text index and character
  // position.
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    const Source& s = sources[i];
    PieceSpan span{static_cast<uint32_t>(s.start), s.per, out.text.size(), 0, table.cps[i]};
    span.length = appendChars(wordDocument, s.start, s.count, s.per, false, out.text);
    out.pieces.push_back(span);
  }
  return out;
}

DocText decodeFallbackText(std::span<const uint8_t> wordDocument, uint32_t fcMin, uint32_t fcMac,
                           bool extChar) {
  DocText out;
  if (fcMac <= fcMin) return out;
  const uint32_t per = extChar ? 2 : 1;
  PieceSpan span{fcMin, per, 0, 0};
  // The count rounds up so an odd last byte still counts: 7 bytes at 2 per character ask for 4.
  span.length = appendChars(wordDocument, fcMin, (fcMac - fcMin) / per + (fcMac - fcMin) % per, per,
                            true, out.text);
  out.pieces.push_back(span);
  return out;
}

}  // namespace orvane::word
