#include "containers/deflate_splice.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace orvane::zip {
namespace {

constexpr std::size_t kWindow = 32768;
constexpr int kMaxBits = 15;

// Reads bits least significant first, as deflate stores them, through a 64-bit buffer.
// Bits past the end read as zero; failed() tells whether any of them were consumed.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : data_(data) {}

  std::size_t pos() const { return next_ * 8 - count_; }  // in bits
  bool failed() const { return pos() > data_.size() * 8; }

  // The next n (at most 32) bits, not consumed.
  uint32_t peek(int n) {
    if (count_ < 32) refill();
    return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
  }
  void skip(int n) {  // after a peek of at least n bits
    buffer_ >>= n;
    count_ -= n;
  }
  uint32_t bits(int n) {
    const uint32_t v = peek(n);
    skip(n);
    return v;
  }
  void seek(std::size_t bit) {
    next_ = bit >> 3;
    buffer_ = 0;
    count_ = 0;
    if (bit & 7) bits(static_cast<int>(bit & 7));
  }

 private:
  void refill() {
    if (next_ + 8 <= data_.size()) {  // whole bytes up to 56 bits or more in one load
      uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | data_[next_ + i];
      buffer_ |= word << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      const uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
      ++next_;
      buffer_ |= byte << count_;
      count_ += 8;
    }
  }
  std::span<const uint8_t> data_;
  std::size_t next_ = 0;  // the next byte to load
  uint64_t buffer_ = 0;
  int count_ = 0;  // bits in the buffer
};

// A canonical Huffman code: a table indexed by the stream's next bits for the codes of up to
// kFastBits bits (symbol << 4 | length, 0 where none fits), and the counts per length and
// symbols in code order for the longer ones, which are rare.
constexpr int kFastBits = 10;

struct Huffman {
  int fastBits = 0;
  std::array<uint16_t, 1 << kFastBits> fast{};
  std::array<uint16_t, kMaxBits + 1> count{};
  std::array<uint16_t, 320> symbol{};
};

bool build(Huffman& h, const uint8_t* lengths, int n) {
  h.count.fill(0);
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  int left = 1, maxLength = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    left = left * 2 - h.count[len];
    if (left < 0) return false;  // over-subscribed
    if (h.count[len]) maxLength = len;
  }
  h.fastBits = std::min(maxLength, kFastBits);
  const std::size_t fastSize = std::size_t{1} << h.fastBits;
  std::fill_n(h.fast.begin(), fastSize, uint16_t{0});
  std::array<uint16_t, kMaxBits + 1> offs{};
  std::array<uint32_t, kMaxBits + 1> next{};
  for (int len = 1; len < kMaxBits; ++len) {
    offs[len + 1] = offs[len] + h.count[len];
    next[len + 1] = (next[len] + h.count[len]) << 1;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (!len) continue;
    h.symbol[offs[len]++] = static_cast<uint16_t>(s);
    const uint32_t code = next[len]++;
    if (len > h.fastBits) continue;
    uint32_t reversed = 0;  // the stream holds codes most significant bit first
    for (int i = 0; i < len; ++i) reversed |= ((code >> i) & 1) << (len - 1 - i);
    const auto entry = static_cast<uint16_t>(s << 4 | len);
    for (std::size_t i = reversed; i < fastSize; i += std::size_t{1} << len) h.fast[i] = entry;
  }
  return true;
}

int decode(BitReader& in, const Huffman& h) {
  const uint32_t bits = in.peek(kMaxBits);
  if (const uint16_t entry = h.fast[bits & ((1u << h.fastBits) - 1)]) {
    in.skip(entry & 15);
    return in.failed() ? -1 : entry >> 4;
  }
  // A longer code, or none: walked a bit at a time in code order.
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    code |= static_cast<int>((bits >> (len - 1)) & 1);
    const int count = h.count[len];
    if (code - count < first) {
      in.skip(len);
      return in.failed() ? -1 : h.symbol[index + (code - first)];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

constexpr uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Where a block starts: its header's first bit and the inflated bytes before it.
struct Block {
  std::size_t bit = 0;
  std::size_t out = 0;
};

// The blocks of a raw deflate stream, ending with an entry for the stream's end (the bit
// after the final block's end code, and the inflated size). Counts output without keeping
// it; distances are checked against what came before. nullopt for a damaged stream.
std::optional<std::vector<Block>> blocksOf(std::span<const uint8_t> data) {
  BitReader in{data};
  std::vector<Block> blocks;
  std::size_t out = 0;
  Huffman lit, dist, lencode;
  for (bool last = false; !last;) {
    blocks.push_back({in.pos(), out});
    last = in.bits(1) != 0;
    const uint32_t type = in.bits(2);
    if (in.failed()) return std::nullopt;
    if (type == 0) {
      in.seek((in.pos() + 7) & ~std::size_t{7});
      const uint32_t len = in.bits(16), nlen = in.bits(16);
      if (in.failed() || len != (~nlen & 0xFFFF)) return std::nullopt;
      if (in.pos() + std::size_t{len} * 8 > data.size() * 8) return std::nullopt;
      in.seek(in.pos() + std::size_t{len} * 8);
      out += len;
      continue;
    }
    if (type == 3) return std::nullopt;
    std::array<uint8_t, 320> lengths{};
    int nlen = 288, ndist = 30;
    if (type == 1) {
      for (int s = 0; s < 144; ++s) lengths[s] = 8;
      for (int s = 144; s < 256; ++s) lengths[s] = 9;
      for (int s = 256; s < 280; ++s) lengths[s] = 7;
      for (int s = 280; s < 288; ++s) lengths[s] = 8;
      for (int s = 0; s < 30; ++s) lengths[288 + s] = 5;
    } else {
      nlen = static_cast<int>(in.bits(5)) + 257;
      ndist = static_cast<int>(in.bits(5)) + 1;
      const int ncode = static_cast<int>(in.bits(4)) + 4;
      if (in.failed() || nlen > 286 || ndist > 30) return std::nullopt;
      static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
      std::array<uint8_t, 19> codeLengths{};
      for (int k = 0; k < ncode; ++k) codeLengths[kOrder[k]] = static_cast<uint8_t>(in.bits(3));
      if (in.failed() || !build(lencode, codeLengths.data(), 19)) return std::nullopt;
      for (int k = 0; k < nlen + ndist;) {
        const int sym = decode(in, lencode);
        if (sym < 0) return std::nullopt;
        if (sym < 16) {
          lengths[k < nlen ? k : 288 + (k - nlen)] = static_cast<uint8_t>(sym);
          ++k;
          continue;
        }
        int repeat = 0;
        uint8_t value = 0;
        if (sym == 16) {
          if (k == 0) return std::nullopt;
          const int prev = k - 1;
          value = lengths[prev < nlen ? prev : 288 + (prev - nlen)];
          repeat = 3 + static_cast<int>(in.bits(2));
        } else if (sym == 17) {
          repeat = 3 + static_cast<int>(in.bits(3));
        } else {
          repeat = 11 + static_cast<int>(in.bits(7));
        }
        if (in.failed() || k + repeat > nlen + ndist) return std::nullopt;
        for (; repeat > 0; --repeat, ++k) lengths[k < nlen ? k : 288 + (k - nlen)] = value;
      }
      if (lengths[256] == 0) return std::nullopt;  // no end code
    }
    if (!build(lit, lengths.data(), nlen) || !build(dist, lengths.data() + 288, ndist)) {
      return std::nullopt;
    }
    while (true) {
      const int sym = decode(in, lit);
      if (sym < 0) return std::nullopt;
      if (sym < 256) {
        ++out;
        continue;
      }
      if (sym == 256) break;
      const int l = sym - 257;
      if (l >= 29) return std::nullopt;
      const std::size_t length = kLengthBase[l] + in.bits(kLengthExtra[l]);
      const int d = decode(in, dist);
      if (d < 0 || d >= 30) return std::nullopt;
      in.bits(kDistanceExtra[d]);
      if (in.failed()) return std::nullopt;
      out += length;
    }
  }
  blocks.push_back({in.pos(), out});
  return blocks;
}

// Appends bits [from, to) of `src` to a bit stream held in `out` with `outBits` used.
void appendBits(std::vector<uint8_t>& out, std::size_t& outBits, std::span<const uint8_t> src,
                std::size_t from, std::size_t to) {
  out.resize((outBits + (to - from) + 7) / 8 + 1, 0);
  std::size_t i = from;
  if ((outBits & 7) == (from & 7) && to - from >= 16) {
    // The same place in a byte on both sides: whole bytes are copied as they are.
    for (; i & 7; ++i, ++outBits) {
      out[outBits >> 3] |= static_cast<uint8_t>(((src[i >> 3] >> (i & 7)) & 1) << (outBits & 7));
    }
    const std::size_t bytes = (to - i) >> 3;
    std::memcpy(&out[outBits >> 3], &src[i >> 3], bytes);
    i += bytes * 8;
    outBits += bytes * 8;
  }
  const unsigned shift = outBits & 7;
  while (i + 8 <= to) {
    // Eight source bits starting at i (possibly straddling two bytes).
    const std::size_t byte = i >> 3;
    const unsigned offset = i & 7;
    uint32_t v = src[byte] >> offset;
    if (offset) v |= static_cast<uint32_t>(src[byte + 1]) << (8 - offset);
    v &= 0xFF;
    out[outBits >> 3] |= static_cast<uint8_t>(v << shift);
    if (shift) out[(outBits >> 3) + 1] |= static_cast<uint8_t>(v >> (8 - shift));
    i += 8;
    outBits += 8;
  }
  while (i < to) {
    const uint8_t bit = (src[i >> 3] >> (i & 7)) & 1;
    out[outBits >> 3] |= static_cast<uint8_t>(bit << (outBits & 7));
    ++i;
    ++outBits;
  }
}

void appendValue(std::vector<uint8_t>& out, std::size_t& outBits, uint32_t value, int n) {
  out.resize((outBits + n + 7) / 8 + 1, 0);
  for (int i = 0; i < n; ++i, ++outBits) {
    out[outBits >> 3] |= static_cast<uint8_t>(((value >> i) & 1) << (outBits & 7));
  }
}

// An empty stored block: it ends on a byte boundary of the stream.
void emptyStoredBlock(std::vector<uint8_t>& out, std::size_t& outBits) {
  appendValue(out, outBits, 0, 3);
  outBits = (outBits + 7) & ~std::size_t{7};
  appendValue(out, outBits, 0x0000, 16);
  appendValue(out, outBits, 0xFFFF, 16);
}

// Empty blocks that bring the stream to `phase` bits past a byte boundary (even phases
// only): a stored block's length sits on a byte boundary, so copied stored blocks must keep
// the phase they had.
void alignTo(std::vector<uint8_t>& out, std::size_t& outBits, unsigned phase) {
  if ((outBits & 7) == phase) return;
  emptyStoredBlock(out, outBits);
  for (; (outBits & 7) != phase;) {
    appendValue(out, outBits, 2, 3);  // not final, fixed codes
    appendValue(out, outBits, 0, 7);  // the end code
  }
}

// The lengths of the common beginning and end of two texts, the end no longer than what
// the beginning leaves. Compared a page at a time first.
constexpr std::size_t kPage = 4096;

std::size_t commonPrefix(std::string_view a, std::string_view b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n + kPage <= limit && std::memcmp(a.data() + n, b.data() + n, kPage) == 0) n += kPage;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t prefix) {
  const std::size_t limit = std::min(a.size(), b.size()) - prefix;
  std::size_t n = 0;
  while (n + kPage <= limit && std::memcmp(a.data() + a.size() - n - kPage,
                                           b.data() + b.size() - n - kPage, kPage) == 0) {
    n += kPage;
  }
  while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

}  // namespace

uint32_t crc32(std::string_view text) { return libdeflate_crc32(0, text.data(), text.size()); }

std::optional<std::vector<uint8_t>> spliceDeflate(std::span<const uint8_t> stored,
                                                  std::string_view original,
                                                  std::string_view updated, int level) {
  const auto blocks = blocksOf(stored);
  if (!blocks || blocks->back().out != original.size()) return std::nullopt;
  // The common beginning and end of both texts.
  const std::size_t prefix = commonPrefix(original, updated);
  const std::size_t suffix = commonSuffix(original, updated, prefix);
  // The last block starting in the common beginning, and the first one after it whose text
  // and window lie in the common end (or the stream's end).
  std::size_t head = 0;
  while (head + 1 < blocks->size() - 1 && (*blocks)[head + 1].out <= prefix) ++head;
  const std::size_t tailStart = original.size() - suffix + kWindow;
  std::size_t tail = head + 1;
  while (tail < blocks->size() - 1 &&
         ((*blocks)[tail].out < tailStart || ((*blocks)[tail].bit & 1) != 0)) {
    ++tail;
  }
  const bool keepsTail = tail < blocks->size() - 1;
  const Block from = (*blocks)[head];
  const Block to = (*blocks)[tail];
  if (from.out == 0 && !keepsTail) return std::nullopt;  // nothing to reuse
  const std::size_t middleEnd =
      keepsTail ? to.out + updated.size() - original.size() : updated.size();

  // The middle, deflated anew as a stream of its own.
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (!compressor) return std::nullopt;
  const std::string_view middle = updated.substr(from.out, middleEnd - from.out);
  std::vector<uint8_t> fresh(libdeflate_deflate_compress_bound(compressor, middle.size()));
  fresh.resize(libdeflate_deflate_compress(compressor, middle.data(), middle.size(), fresh.data(),
                                           fresh.size()));
  libdeflate_free_compressor(compressor);
  if (fresh.empty()) return std::nullopt;
  const auto freshBlocks = blocksOf(fresh);
  if (!freshBlocks) return std::nullopt;

  std::vector<uint8_t> out;
  out.reserve(stored.size() + fresh.size());
  std::size_t bits = 0;
  appendBits(out, bits, stored, 0, from.bit);
  alignTo(out, bits, 0);  // the new middle may hold stored blocks of its own
  const std::size_t freshStart = bits;
  appendBits(out, bits, fresh, 0, freshBlocks->back().bit);
  if (keepsTail) {
    // The new middle's final block is final no more: the kept end follows it.
    const std::size_t finalBit = freshStart + (*freshBlocks)[freshBlocks->size() - 2].bit;
    out[finalBit >> 3] &= static_cast<uint8_t>(~(1u << (finalBit & 7)));
    alignTo(out, bits, to.bit & 7);
    appendBits(out, bits, stored, to.bit, blocks->back().bit);
  }
  out.resize((bits + 7) / 8);

  // Checked by inflating it.
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return std::nullopt;
  // Left uninitialised: the inflater writes every byte that is compared.
  const std::unique_ptr<uint8_t[]> check(new uint8_t[std::max<std::size_t>(updated.size(), 1)]);
  std::size_t got = 0;
  const auto result =
      libdeflate_deflate_decompress(d, out.data(), out.size(), check.get(), updated.size(), &got);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS || got != updated.size() ||
      (got && std::memcmp(check.get(), updated.data(), got) != 0)) {
    return std::nullopt;
  }
  return out;
}

}  // namespace orvane::zip
