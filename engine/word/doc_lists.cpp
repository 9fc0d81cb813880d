/*
 * Parses the list definitions and their overrides from the table stream, then labels list
 * paragraphs one at a time as they are met. The constructor reads the levels of each list, and
 * each override's restart values and replacement levels. next() resolves an override to a level,
 * advances counters kept across calls and builds the label from the level's template. Counters are
 * keyed by list id, so all overrides of one list share one sequence, and next() must be called in
 * document order.
 */
#include "word/doc_lists.h"

#include <algorithm>

#include "containers/little_endian.h"
#include "containers/utf16.h"

namespace orvane::word {
namespace {

// Caps the list and override counts taken from the stream, so a corrupt count cannot drive a huge
// loop.
constexpr std::size_t kMaxLists = 4096;
constexpr int kBulletNfc = 23;
constexpr int kNoNumberNfc = 255;

// Bounded readers: an offset past the end reads as zero.
uint8_t byteAt(std::span<const uint8_t> b, std::size_t at) { return at < b.size() ? b[at] : 0; }
uint16_t u16At(std::span<const uint8_t> b, std::size_t at) {
  return at + 2 <= b.size() ? le::u16(b, at) : 0;
}
uint32_t u32At(std::span<const uint8_t> b, std::size_t at) {
  return at + 4 <= b.size() ? le::u32(b, at) : 0;
}

// Reads one LVL at `at`, moving `at` past it; nothing when it runs past the stream.
template <typename Level>
std::optional<Level> readLevel(std::span<const uint8_t> t, std::size_t& at) {
  // A level's fixed part is 28 bytes. Its paragraph and character property groups follow it, sized
  // by the bytes at 25 and 24, and are skipped. After them comes a 16-bit count of the UTF-16
  // units in the number template.
  if (at + 28 > t.size()) return std::nullopt;
  Level l;
  l.start = static_cast<int32_t>(u32At(t, at));
  l.nfc = byteAt(t, at + 4);
  l.legal = byteAt(t, at + 5) & 0x04;
  const std::size_t cbChpx = byteAt(t, at + 24), cbPapx = byteAt(t, at + 25);
  std::size_t p = at + 28 + cbPapx + cbChpx;
  if (p + 2 > t.size()) return std::nullopt;
  const std::size_t cch = u16At(t, p);
  p += 2;
  if (p + 2 * cch > t.size()) return std::nullopt;
  // The template is kept raw; units below 9 are level placeholders that next() fills in.
  for (std::size_t i = 0; i < cch; ++i) l.text += static_cast<char16_t>(le::u16(t, p + 2 * i));
  at = p + 2 * cch;
  return l;
}

std::u16string roman(int n, bool upper) {
  static const std::pair<int, const char*> kParts[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::u16string out;
  // Values above 3999 are clamped; zero or a negative value yields an empty string. For example,
  // 14 takes "x" and then "iv", giving "xiv".
  n = std::min(n, 3999);
  for (const auto& [value, text] : kParts) {
    for (; n >= value; n -= value) {
      // Subtracting 32 maps each ASCII lowercase letter to its capital.
      for (const char* c = text; *c; ++c) out += static_cast<char16_t>(upper ? *c - 32 : *c);
    }
  }
  return out;
}

std::u16string letters(int n, bool upper) {
  // A-Z, then AA-ZZ, then AAA-ZZZ: the letter repeated.
  const char16_t c = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
  // For example, n = 28 picks (28 - 1) % 26 = 1, so 'b', repeated (27 / 26) + 1 = 2 times, giving
  // "bb". The repeat is capped at 32.
  return std::u16string(static_cast<std::size_t>(std::min((n - 1) / 26 + 1, 32)), c);
}

std::u16string chinese(int n) {
  static const char16_t kDigits[] = u"〇一二三四五六七八九";
  static const char16_t kUnits[] = {0, u'十', u'百', u'千'};
  if (n == 0) return u"〇";
  // From 10000 up, decimal digits are used instead.
  if (n >= 10000) return utf16::fromUtf8(std::to_string(n));
  std::u16string out;
  bool zero = false;
  for (int unit = 3; unit >= 0; --unit) {
    int p = 1;
    for (int i = 0; i < unit; ++i) p *= 10;
    // Digits run from thousands down. A run of zeros after a written digit adds one 〇 before the
    // next nonzero digit, and trailing zeros add nothing. For example, 105 gives 一百, then 〇五.
    const int d = n / p % 10;
    if (d == 0) {
      if (!out.empty()) zero = true;
      continue;
    }
    if (zero) out += u'〇';
    zero = false;
    // "十一", not "一十一", for 10-19.
    if (!(unit == 1 && d == 1 && out.empty())) out += kDigits[d];
    if (unit > 0) out += kUnits[unit];
  }
  return out;
}

}  // namespace

std::u16string formatListNumber(int number, int nfc) {
  // The roman and letter formats have nothing for zero or negatives, so they start at 1.
  if (number < 1 && nfc >= 1 && nfc <= 4) number = 1;
  switch (nfc) {
    case 1:
      return roman(number, true);
    case 2:
      return roman(number, false);
    case 3:
      return letters(number, true);
    case 4:
      return letters(number, false);
    case 22: {  // decimal with a leading zero below 10
      std::string s = std::to_string(number);
      // Negative numbers never get the leading zero.
      if (number >= 0 && number < 10) s = "0" + s;
      return utf16::fromUtf8(s);
    }
    case 10:  // East Asian counting formats
    case 11:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
      // Negative numbers are passed as 0.
      return chinese(std::max(number, 0));
    case kNoNumberNfc:
      return u"";
    default:
      return utf16::fromUtf8(std::to_string(number));
  }
}

DocLists::DocLists(std::span<const uint8_t> t, const Fib& fib) {
  if (fib.plfLst.lcb >= 2 && uint64_t{fib.plfLst.fc} + fib.plfLst.lcb <= t.size()) {
    const std::size_t count = std::min<std::size_t>(
        static_cast<int16_t>(u16At(t, fib.plfLst.fc)) > 0 ? u16At(t, fib.plfLst.fc) : 0, kMaxLists);
    std::size_t at = fib.plfLst.fc + 2;
    std::vector<std::pair<uint32_t, bool>> heads;
    // Each list head is 28 bytes: the list id at 0, and in the byte at 26, bit 0 marks a list with
    // one level instead of nine.
    for (std::size_t i = 0; i < count && at + 28 <= t.size(); ++i, at += 28) {
      heads.emplace_back(u32At(t, at), byteAt(t, at + 26) & 0x01);
    }
    // The levels of every list follow the list heads.
    bool ok = true;
    // Levels follow all the heads, in head order. A level that runs past the stream ends reading,
    // and only the lists completed before it are kept.
    for (const auto& [lsid, simple] : heads) {
      List list{lsid, {}};
      for (int i = 0; ok && i < (simple ? 1 : 9); ++i) {
        auto l = readLevel<Level>(t, at);
        if (!l)
          ok = false;
        else
          list.levels.push_back(std::move(*l));
      }
      if (!ok) break;
      lists_.push_back(std::move(list));
    }
  }
  if (fib.plfLfo.lcb >= 4 && uint64_t{fib.plfLfo.fc} + fib.plfLfo.lcb <= t.size()) {
    // Each override entry is 16 bytes: the list id at 0 and the count of level overrides in byte
    // 12.
    const std::size_t count = std::min<std::size_t>(u32At(t, fib.plfLfo.fc), kMaxLists);
    std::size_t at = fib.plfLfo.fc + 4;
    std::vector<std::size_t> levelCounts;
    for (std::size_t i = 0; i < count && at + 16 <= t.size(); ++i, at += 16) {
      overrides_.push_back({u32At(t, at), {}, {}});
      levelCounts.push_back(byteAt(t, at + 12));
    }
    // Then, per override, its position and its level overrides.
    for (std::size_t i = 0; i < overrides_.size(); ++i) {
      // Four bytes come ahead of each override's level entries and are skipped.
      at += 4;
      for (std::size_t k = 0; k < levelCounts[i] && at + 8 <= t.size(); ++k) {
        const int32_t start = static_cast<int32_t>(u32At(t, at));
        const uint32_t flags = u32At(t, at + 4);
        at += 8;
        // Each level override is 8 bytes: a start value, then a flags word. Its low 4 bits pick
        // the level, 0x10 marks a restart, and 0x20 means a full level record follows.
        const int ilvl = static_cast<int>(flags & 0x0F);
        if (flags & 0x10) overrides_[i].startAt[ilvl] = start;
        if (flags & 0x20) {
          auto l = readLevel<Level>(t, at);
          // A truncated level record ends this override's entries; the next override continues
          // from the current offset.
          if (!l) break;
          overrides_[i].levels[ilvl] = std::move(*l);
        }
      }
    }
  }
  // Every override starts unused, so its restarts apply at the first next() call for it.
  overrideUsed_.assign(overrides_.size(), false);
}

const DocLists::Level* DocLists::level(const Override& o, int ilvl) const {
  // An override's own replacement level takes priority. Otherwise the first list with the same id
  // is used, with ilvl clamped to its last level, so a one-level list serves every ilvl from its
  // single level.
  if (auto it = o.levels.find(ilvl); it != o.levels.end()) return &it->second;
  for (const List& l : lists_) {
    if (l.lsid != o.lsid || l.levels.empty()) continue;
    return &l.levels[std::min<std::size_t>(static_cast<std::size_t>(ilvl), l.levels.size() - 1)];
  }
  return nullptr;
}

std::optional<ListLabel> DocLists::next(int ilfo, int ilvl) {
  // ilfo is 1-based: 0, negatives and values past the override count give no label.
  if (ilfo <= 0 || static_cast<std::size_t>(ilfo) > overrides_.size()) return std::nullopt;
  ilvl = std::clamp(ilvl, 0, 8);
  const std::size_t index = static_cast<std::size_t>(ilfo) - 1;
  const Override& o = overrides_[index];
  const Level* lvl = level(o, ilvl);
  if (!lvl) return std::nullopt;
  // A list's counters are created zeroed on first use.
  Counters& c = counters_[o.lsid];
  if (!overrideUsed_[index]) {
    // The first paragraph of an override that restarts its levels starts them afresh.
    overrideUsed_[index] = true;
    for (const auto& [l, start] : o.startAt) {
      if (l < 0 || l > 8) continue;
      // The value is stored one below the restart, so the increment below yields exactly the
      // restart: a restart at 5 stores 4 and the paragraph gets 5.
      c.value[l] = start - 1;
      c.started[l] = true;
    }
  }
  if (c.started[ilvl]) {
    // The cap at 2^30 keeps the counter from overflowing.
    if (c.value[ilvl] < (1 << 30)) ++c.value[ilvl];
  } else {
    // A level not yet counted begins at its own start value.
    c.value[ilvl] = lvl->start;
    c.started[ilvl] = true;
  }
  // Numbering at a level resets all deeper levels, so the next deeper paragraph starts its sublist
  // again.
  for (int deeper = ilvl + 1; deeper < 9; ++deeper) c.started[deeper] = false;

  ListLabel label;
  label.level = ilvl;
  label.nfc = lvl->nfc;
  label.bullet = lvl->nfc == kBulletNfc;
  label.number = c.value[ilvl];
  label.list = o.lsid;
  std::u16string text;
  for (char16_t ch : lvl->text) {
    // Template units 0 to 8 stand for that level's number, and those deeper than this paragraph
    // are dropped. A shallower level not yet counted shows its start value. A legal level writes
    // every placeholder in decimal. For example, "\x00.\x01." at level 1, with counters 2 and 3 in
    // decimal levels, gives "2.3.".
    if (ch < 9) {
      const int at = ch;
      if (at > ilvl) continue;
      const Level* other = level(o, at);
      const int value = c.started[at] || at == ilvl ? c.value[at] : (other ? other->start : 1);
      const int nfc = lvl->legal ? 0 : (other ? other->nfc : 0);
      text += formatListNumber(value, nfc);
    } else if (ch >= 0xF000 && ch <= 0xF0FF) {
      text += u'\u2022';  // a symbol-font bullet
    } else {
      text += ch;
    }
  }
  label.text = utf16::toUtf8(text);
  return label;
}

}  // namespace orvane::word
