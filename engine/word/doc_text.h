#pragma once
// The characters of a Word 97-2003 document: the piece table (CLX) and the text it
// points at in the WordDocument stream.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::word {

// One piece of the document text: where its bytes begin in the WordDocument stream,
// bytes per character (1 compressed, 2 UTF-16), its first text position and its length.
struct PieceSpan {
  uint32_t fc = 0;
  uint32_t per = 1;
  std::size_t strStart = 0;
  std::size_t length = 0;
  uint32_t cp = 0;  // the document's character position of the first character
  uint64_t fcEnd() const { return uint64_t{fc} + uint64_t{per} * length; }
};

struct PieceTable {
  std::vector<uint32_t> cps;           // n + 1 character positions
  std::vector<uint32_t> fcCompressed;  // n FcCompressed values
};

// The text in document (piece) order, one code unit per character position, and the
// pieces it came from. Pieces that overlap an earlier one in the stream are left out.
struct DocText {
  std::u16string text;
  std::vector<PieceSpan> pieces;  // in text order
};

// The piece table in the CLX at [fcClx, fcClx + lcbClx) of the table stream; nothing for
// a missing or malformed one (no Pcdt, a size that is not n pieces or runs past the
// stream, character positions that decrease).
std::optional<PieceTable> parseClx(std::span<const uint8_t> table, uint32_t fcClx, uint32_t lcbClx);

DocText decodePieces(std::span<const uint8_t> wordDocument, const PieceTable& pieces);

// Without a piece table: the bytes [fcMin, fcMac) of the stream as one piece, UTF-16LE
// when `extChar` is set, Windows-1252 otherwise.
DocText decodeFallbackText(std::span<const uint8_t> wordDocument, uint32_t fcMin, uint32_t fcMac,
                           bool extChar);

}  // namespace orvane::word
