/*
 * Reads the style sheet from the table stream and resolves each defined style into final character
 * and paragraph properties, and reads the font table's names. readStd cuts one STD into its
 * identifier, kind, base index and sprm groups. The constructor walks the length-prefixed STDs,
 * then builds each style from its base's resolved copy plus its own sprms. A per-style state stops
 * base chains that loop or run too deep, and those fall back to fallback_.
 */
#include "word/doc_styles.h"

#include <algorithm>

#include "containers/little_endian.h"
#include "containers/utf16.h"

namespace orvane::word {
namespace {

constexpr std::size_t kMaxStyles = 4096;
constexpr int kMaxBaseDepth = 16;
constexpr int kNoBase = 0x0FFF;

uint16_t u16At(std::span<const uint8_t> b, std::size_t at) {
  // Reads past the end give 0, so a truncated STD or STSH yields zeros rather than failing.
  return at + 2 <= b.size() ? le::u16(b, at) : 0;
}

struct RawStyle {
  bool defined = false;
  int sti = 0x0FFE, stk = 0, base = kNoBase;
  std::span<const uint8_t> papx, chpx;
};

// One STD: its fixed part of `baseSize` bytes, its name, then its property groups.
RawStyle readStd(std::span<const uint8_t> std, std::size_t baseSize) {
  RawStyle s;
  if (std.size() < 10 || baseSize < 10) return s;
  s.defined = true;
  s.sti = u16At(std, 0) & 0x0FFF;
  s.stk = u16At(std, 2) & 0x000F;
  s.base = u16At(std, 2) >> 4;
  const std::size_t cupx = u16At(std, 4) & 0x000F;
  std::size_t at = baseSize;
  // The name is a 16-bit count, that many UTF-16 units and a zero unit, so a six-letter name
  // advances `at` by 2 + 12 + 2 = 16.
  at += 2 + 2 * std::size_t{u16At(std, at)} + 2;  // the name and its terminating zero
  for (std::size_t i = 0; i < cupx && at + 2 <= std.size(); ++i) {
    const std::size_t cb = u16At(std, at);
    at += 2;
    if (at + cb > std.size()) break;
    const auto upx = std.subspan(at, cb);
    // A paragraph style (stk 1) holds paragraph sprms in its first group and character sprms in
    // its second; a character style (stk 2) holds character sprms first. The paragraph group's
    // first two bytes come before its sprms.
    if (s.stk == 1 && i == 0) {
      s.papx = upx.size() >= 2 ? upx.subspan(2) : upx.subspan(upx.size());
    } else if ((s.stk == 1 && i == 1) || (s.stk == 2 && i == 0)) {
      s.chpx = upx;
    }
    // Groups are padded to an even length.
    at += cb + (cb % 2);
  }
  return s;
}

}  // namespace

DocStyleSheet::DocStyleSheet(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  if (uint64_t{fc} + lcb > table.size() || lcb < 2) return;
  const auto stsh = table.subspan(fc, lcb);
  const std::size_t cbStshi = u16At(stsh, 0);
  const std::size_t cstd = std::min<std::size_t>(u16At(stsh, 2), kMaxStyles);
  const std::size_t baseSize = u16At(stsh, 4);
  fallback_.chars.font = u16At(stsh, 2 + 12);
  std::vector<RawStyle> raw;
  std::size_t at = 2 + cbStshi;
  for (std::size_t i = 0; i < cstd && at + 2 <= stsh.size(); ++i) {
    const std::size_t cb = u16At(stsh, at);
    at += 2;
    if (at + cb > stsh.size()) break;
    // An empty slot still takes its place, so indices into raw stay equal to style indices.
    raw.push_back(cb ? readStd(stsh.subspan(at, cb), baseSize) : RawStyle{});
    at += cb;
  }
  styles_.resize(raw.size());
  // Resolves each style after its bases; a chain that loops or runs too deep stops.
  std::vector<int> state(raw.size(), 0);  // 0 not yet, 1 in progress, 2 done
  // Returning a reference into styles_ holds because styles_ was sized above and never grows
  // during resolution. A style met again while in progress, or past kMaxBaseDepth, gets fallback_.
  auto resolve = [&](auto& self, std::size_t i, int depth) -> const DocStyle& {
    if (state[i] == 2) return styles_[i];
    if (state[i] == 1 || depth > kMaxBaseDepth) return fallback_;
    state[i] = 1;
    const RawStyle& r = raw[i];
    DocStyle out = fallback_;
    if (r.base != kNoBase && static_cast<std::size_t>(r.base) < raw.size() && raw[r.base].defined) {
      out = self(self, r.base, depth + 1);
    }
    out.defined = r.defined;
    out.sti = r.sti;
    // Taken before this style's sprms apply, so toggles compare against the base style rather than
    // against sprms applied earlier in the same group.
    const CharProps base = out.chars;
    forEachSprm(r.chpx, [&](uint16_t code, std::span<const uint8_t> op) {
      applyCharSprm(out.chars, base, code, op);
    });
    forEachSprm(r.papx, [&](uint16_t code, std::span<const uint8_t> op) {
      applyParaSprm(out.para, code, op);
    });
    // Table properties never come from a style here.
    out.para.inTable = out.para.ttp = out.para.innerCell = out.para.innerTtp = false;
    out.para.itap = 0;
    out.para.headerRow = false;
    out.para.tableDef = {};
    out.para.vertMerges.clear();
    styles_[i] = std::move(out);
    state[i] = 2;
    return styles_[i];
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].defined) resolve(resolve, i, 0);
  }
}

std::vector<std::string> readFontNames(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  std::vector<std::string> names;
  if (uint64_t{fc} + lcb > table.size() || lcb < 4) return names;
  const auto sttb = table.subspan(fc, lcb);
  const std::size_t count = std::min<std::size_t>(u16At(sttb, 0), 1024);
  std::size_t at = 4;
  // Each FFN follows its one-byte length, and its name is UTF-16 from byte 39 up to a zero unit.
  // An FFN too short for a name still pushes an empty one, so later fonts keep their index.
  for (std::size_t i = 0; i < count && at < sttb.size(); ++i) {
    const std::size_t cb = sttb[at];
    at += 1;
    if (at + cb > sttb.size()) break;
    const auto ffn = sttb.subspan(at, cb);
    std::u16string name;
    for (std::size_t k = 39; k + 2 <= ffn.size(); k += 2) {
      const char16_t c = le::u16(ffn, k);
      if (c == 0) break;
      name += c;
    }
    names.push_back(utf16::toUtf8(name));
    at += cb;
  }
  return names;
}

}  // namespace orvane::word
