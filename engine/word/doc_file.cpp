#include "word/doc_file.h"

#include "containers/compound_file.h"
#include "containers/little_endian.h"
#include "word/legacy_word_reader.h"
#include "word/word_error.h"

namespace orvane::word {
namespace {

constexpr uint16_t kWordIdent = 0xA5EC;
constexpr uint16_t kWord6Ident = 0xA5DC;      // Word 6.0 and 95
constexpr uint16_t kFirstWord97Fib = 0x00C0;  // Word 6.0 and 95 write 101-105
constexpr uint16_t kWhichTableStream = 0x0200;
constexpr uint16_t kEncrypted = 0x0100;
constexpr uint16_t kObfuscated = 0x8000;
constexpr uint16_t kExtChar = 0x1000;

uint16_t u16At(std::span<const uint8_t> b, std::size_t at) {
  return at + 2 <= b.size() ? le::u16(b, at) : 0;
}
uint32_t u32At(std::span<const uint8_t> b, std::size_t at) {
  return at + 4 <= b.size() ? le::u32(b, at) : 0;
}

}  // namespace

DocFile openDocFile(std::span<const uint8_t> bytes) {
  const auto file = cfb::CompoundFile::open({bytes.begin(), bytes.end()});
  // An encrypted .docx is a compound file too: it gets the encrypted-file message.
  if (cfb::holdsEncryptedPackage(file)) throw WordError(kEncryptedMessage);
  // Streams at the root: an embedded document (ObjectPool) has streams of the same names.
  auto wordDocument = file.findStream("/WordDocument");
  if (!wordDocument) throw WordError("缺少 WordDocument 流");
  DocFile doc;
  doc.wordDocument = std::move(*wordDocument);
  const std::span<const uint8_t> stream = doc.wordDocument;
  // Word 6.0/95 files carry their own identifier: they get their own message, not the
  // generic one.
  const uint16_t ident = u16At(stream, 0);
  if ((ident == kWordIdent || ident == kWord6Ident) && u16At(stream, 2) < kFirstWord97Fib) {
    throw WordError(kWord95Message);
  }
  if (ident != kWordIdent) throw WordError("wIdent 校验失败，非 Word 97-2003 格式");
  doc.fib = readFib(stream);
  const uint16_t flags = doc.fib.flags;
  // Encrypted or obfuscated text would come out as noise.
  if (flags & (kEncrypted | kObfuscated)) throw WordError(kEncryptedMessage);
  doc.table = file.findStream(flags & kWhichTableStream ? "/1Table" : "/0Table");
  doc.data = file.findStream("/Data");

  std::optional<PieceTable> pieces;
  if (doc.table && doc.fib.clx.lcb > 0)
    pieces = parseClx(*doc.table, doc.fib.clx.fc, doc.fib.clx.lcb);
  // Without a piece table the text range stands as one piece, so paragraph runs still
  // find their text in it.
  doc.text =
      pieces ? decodePieces(stream, *pieces)
             : decodeFallbackText(stream, u32At(stream, 24), u32At(stream, 28), flags & kExtChar);
  return doc;
}

}  // namespace orvane::word
