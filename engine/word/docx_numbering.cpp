// List numbering of a WordprocessingML document: numbering definitions, instances, their
// level overrides, and the counters behind each label.
#include "word/docx_numbering.h"

#include "word/docx_styles.h"
#include "word/html_text.h"
#include "word/symbol_fonts.h"

namespace orvane::word {
namespace {

// Reads one w:lvl. Absent children keep the ListLevel defaults (decimal, start 1), and an
// unparseable start becomes 1. The font comes from w:ascii, falling back to w:hAnsi.
ListLevel readLevel(pugi::xml_node lvl) {
  ListLevel level;
  if (auto fmt = childVal(lvl, "w:numFmt")) level.numFmt = std::string(*fmt);
  if (const pugi::xml_node text = lvl.child("w:lvlText")) {
    level.hasLvlText = true;
    level.lvlText = text.attribute("w:val").value();
  }
  if (auto start = childVal(lvl, "w:start")) level.start = parseInt(*start).value_or(1);
  if (auto restart = childVal(lvl, "w:lvlRestart")) level.restartAfter = parseInt(*restart);
  level.legal = toggleOn(lvl.child("w:isLgl"));
  const pugi::xml_node fonts = lvl.child("w:rPr").child("w:rFonts");
  level.font = fonts.attribute("w:ascii").value();
  if (level.font.empty()) level.font = fonts.attribute("w:hAnsi").value();
  return level;
}

// A missing ilvl, or one outside 0..kListLevels-1, gives nullopt, so such levels and overrides are
// ignored by read.
std::optional<int> levelIndex(pugi::xml_node node) {
  const auto ilvl = parseInt(node.attribute("w:ilvl").value());
  if (!ilvl || *ilvl < 0 || *ilvl >= kListLevels) return std::nullopt;
  return ilvl;
}

std::string letters(int value, bool upper) {
  // a..z, then aa..zz, aaa..: the letter repeated once per round.
  if (value < 1) return std::to_string(value);
  // For example, 28 gives round 2 and letter index 1, so the result is "bb". The repeat count is
  // capped at 50 letters.
  const int round = (value - 1) / 26 + 1;
  const char letter = static_cast<char>((upper ? 'A' : 'a') + (value - 1) % 26);
  return std::string(static_cast<std::size_t>(std::min(round, 50)), letter);
}

std::string roman(int value, bool upper) {
  // Values outside 1..3999 are written as plain decimal numbers.
  if (value < 1 || value > 3999) return std::to_string(value);
  static constexpr struct {
    int amount;
    const char* text;
  } kParts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string out;
  for (const auto& part : kParts) {
    while (value >= part.amount) {
      out += part.text;
      value -= part.amount;
    }
  }
  if (upper) {
    // out holds only the lowercase letters from kParts, so shifting each one by 'A'-'a'
    // upper-cases it.
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// 1 一, 10 十, 11 十一, 20 二十, 105 一百零五, up to 9999.
std::string chineseCounting(int value) {
  static constexpr const char* kDigits[] = {"零", "一", "二", "三", "四",
                                            "五", "六", "七", "八", "九"};
  static constexpr const char* kUnits[] = {"", "十", "百", "千"};
  if (value < 1 || value > 9999) return std::to_string(value);
  // 10 to 19 drop the leading one-digit: 10 gives "十" and 13 gives "十三".
  if (value < 20 && value >= 10) return std::string("十") + (value > 10 ? kDigits[value - 10] : "");
  std::string out;
  bool zero = false;
  for (int unit = 3; unit >= 0; --unit) {
    int divisor = 1;
    for (int i = 0; i < unit; ++i) divisor *= 10;
    const int digit = value / divisor % 10;
    // A zero digit after something already written marks a gap. The next nonzero digit writes a
    // single "零" first. Tracing 105: "一百", then a zero at tens, then "零五". In 200, the trailing
    // zeros set the flag but nothing follows, so the result is "二百".
    if (digit == 0) {
      zero = !out.empty();
      continue;
    }
    if (zero) out += kDigits[0];
    zero = false;
    out += kDigits[digit];
    out += kUnits[unit];
  }
  return out;
}

}  // namespace

std::string formatListNumber(int value, std::string_view f) {
  if (f == "lowerLetter") return letters(value, false);
  if (f == "upperLetter") return letters(value, true);
  if (f == "lowerRoman") return roman(value, false);
  if (f == "upperRoman") return roman(value, true);
  // Single digits get a leading zero (7 gives "07"). Negative and larger values are unpadded.
  if (f == "decimalZero") return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
  if (f == "chineseCounting" || f == "chineseCountingThousand" || f == "chineseLegalSimplified" ||
      f == "taiwaneseCounting" || f == "taiwaneseCountingThousand" || f == "japaneseCounting" ||
      f == "ideographDigital") {
    return chineseCounting(value);
  }
  if (f == "ideographTraditional") {
    static constexpr const char* kStems[] = {"甲", "乙", "丙", "丁", "戊",
                                             "己", "庚", "辛", "壬", "癸"};
    // Cycles every ten values, so 11 shows the same stem as 1. Values below 1 are decimal.
    return value >= 1 ? kStems[(value - 1) % 10] : std::to_string(value);
  }
  if (f == "decimalEnclosedCircle" || f == "decimalEnclosedCircleChinese") {
    // Circled digits exist here for 1..20 only. Other values fall through the remaining checks to
    // plain decimal.
    if (value >= 1 && value <= 20) {
      std::string out;
      appendUtf8(out, U'\u2460' + static_cast<char32_t>(value - 1));
      return out;
    }
  }
  if (f == "decimalFullWidth" || f == "decimalFullWidth2") {
    std::string out;
    // Each character of the decimal text becomes its fullwidth form, with a minus sign mapped to
    // the fullwidth hyphen-minus.
    for (char c : std::to_string(value)) {
      appendUtf8(out, c == '-' ? U'\uFF0D' : U'\uFF10' + static_cast<char32_t>(c - '0'));
    }
    return out;
  }
  if (f == "none") return {};
  return std::to_string(value);
}

// Within one abstractNum, a later w:lvl with the same index replaces an earlier one. Across the
// part, emplace keeps the first abstractNum or num with a given id and ignores later duplicates.
void DocxNumbering::read(pugi::xml_node numberingRoot) {
  for (pugi::xml_node n = numberingRoot.first_child(); n; n = n.next_sibling()) {
    const std::string_view name = n.name();
    if (name == "w:abstractNum") {
      AbstractNum a;
      for (pugi::xml_node lvl = n.child("w:lvl"); lvl; lvl = lvl.next_sibling("w:lvl")) {
        if (auto i = levelIndex(lvl)) a.levels[*i] = readLevel(lvl);
      }
      a.numStyleLink = childVal(n, "w:numStyleLink").value_or("");
      abstracts_.emplace(n.attribute("w:abstractNumId").value(), std::move(a));
    } else if (name == "w:num") {
      Num num;
      num.abstractId = childVal(n, "w:abstractNumId").value_or("");
      for (pugi::xml_node o = n.child("w:lvlOverride"); o; o = o.next_sibling("w:lvlOverride")) {
        const auto i = levelIndex(o);
        if (!i) continue;
        if (auto start = childVal(o, "w:startOverride")) {
          num.startOverrides[*i] = parseInt(*start).value_or(1);
        }
        if (pugi::xml_node lvl = o.child("w:lvl")) num.levels[*i] = readLevel(lvl);
      }
      nums_.emplace(n.attribute("w:numId").value(), std::move(num));
    }
  }
}

const DocxNumbering::Num* DocxNumbering::findNum(std::string_view numId, const DocxStyles&,
                                                 int) const {
  // numId "0" marks a paragraph whose numbering is switched off.
  if (numId == "0") return nullptr;
  const auto it = nums_.find(numId);
  return it == nums_.end() ? nullptr : &it->second;
}

const DocxNumbering::AbstractNum* DocxNumbering::abstractOf(const Num& num,
                                                            const DocxStyles& styles,
                                                            int depth) const {
  const auto it = abstracts_.find(num.abstractId);
  if (it == abstracts_.end()) return nullptr;
  // A list defined by a numbering style: follow the style to its own numbering.
  if (it->second.levels.empty() && !it->second.numStyleLink.empty() && depth < 4) {
    if (const StyleInfo* style = styles.find(it->second.numStyleLink); style && style->numId) {
      if (const Num* linked = findNum(*style->numId, styles); linked && linked != &num) {
        return abstractOf(*linked, styles, depth + 1);
      }
    }
  }
  return &it->second;
}

const ListLevel* DocxNumbering::level(std::string_view numId, int ilvl,
                                      const DocxStyles& styles) const {
  if (ilvl < 0 || ilvl >= kListLevels) return nullptr;
  const Num* num = findNum(numId, styles);
  if (!num) return nullptr;
  // Lookup order: the level replaced by the instance, then the definition's level, then a shared
  // default (decimal, start 1, no lvlText).
  if (auto o = num->levels.find(ilvl); o != num->levels.end()) return &o->second;
  const AbstractNum* abstractNum = abstractOf(*num, styles, 0);
  if (!abstractNum) return nullptr;
  if (auto l = abstractNum->levels.find(ilvl); l != abstractNum->levels.end()) return &l->second;
  static const ListLevel kDecimal;
  return &kDecimal;
}

std::optional<ListLabel> DocxNumbering::next(std::string_view numId, int ilvl,
                                             const DocxStyles& styles) {
  const ListLevel* current = level(numId, ilvl, styles);
  if (!current) return std::nullopt;
  // level succeeded with the same arguments, so findNum cannot return null here.
  const Num& num = *findNum(numId, styles);
  // Instances of one definition share its counters, in document order: each goes on
  // from the number before it, whichever instance that was. An instance that overrides a
  // level (a start value or the level itself) restarts it where the instance is first used.
  Counters& c = counters_[num.abstractId];
  auto startOf = [&](int l) {
    if (auto o = num.startOverrides.find(l); o != num.startOverrides.end()) return o->second;
    const ListLevel* lvl = level(numId, l, styles);
    return lvl ? lvl->start : 1;
  };
  // An overriding instance restarts a level only on its first use: emplace on restarted_ is true
  // just once per instance and level.
  const bool restarts = (num.startOverrides.contains(ilvl) || num.levels.contains(ilvl)) &&
                        restarted_.emplace(std::string(numId), ilvl).second;
  if (c.used[ilvl] && !restarts) {
    // The counter stops at one billion, so int never overflows on very long lists.
    if (c.value[ilvl] < 1'000'000'000) ++c.value[ilvl];
  } else {
    c.value[ilvl] = startOf(ilvl);
    c.used[ilvl] = true;
  }
  // Deeper levels restart on their next use unless lvlRestart says otherwise. 0 means never. n
  // (1-based) means only when the counted level index is below n. For example, lvlRestart 1
  // restarts only when level index 0 counts.
  for (int deeper = ilvl + 1; deeper < kListLevels; ++deeper) {
    const ListLevel* lvl = level(numId, deeper, styles);
    const std::optional<int> restart = lvl ? lvl->restartAfter : std::nullopt;
    if (!restart || (*restart != 0 && ilvl < *restart)) c.used[deeper] = false;
  }

  ListLabel label;
  label.numFmt = current->numFmt;
  label.value = c.value[ilvl];
  label.bullet = current->numFmt == "bullet";
  // Without lvlText, a bullet shows "•" and number level 1 shows "%2.".
  const std::string fallback = label.bullet ? "\u2022" : "%" + std::to_string(ilvl + 1) + ".";
  const std::string_view pattern = current->hasLvlText ? current->lvlText : fallback;
  if (label.bullet) {
    // A symbol font's private-use code as the character it draws.
    std::string text;
    std::size_t i = 0;
    const auto& bytes = pattern;
    // Decodes the pattern's UTF-8 by hand. A sequence cut short at the end of the string uses only
    // the bytes present.
    while (i < bytes.size()) {
      const auto lead = static_cast<unsigned char>(bytes[i]);
      const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
      for (int k = 1; k < length && i + k < bytes.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      }
      i += length;
      // Private-use codes F000..F0FF of a level with a font are mapped through mapSymbolChar, with
      // "•" when the font has no mapping.
      if (cp >= 0xF000 && cp <= 0xF0FF && !current->font.empty()) {
        cp = mapSymbolChar(current->font, cp).value_or(U'\u2022');
      }
      appendUtf8(text, cp);
    }
    label.text = std::move(text);
    return label;
  }
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const int l = pattern[i + 1] - '1';
      // A placeholder shows its own level's counter, another level's counter if that level is in
      // use, else that level's start. For example, "%1.%2." with counters 3 and 2 gives "3.2.".
      // isLgl forces decimal, and a bullet level's number is shown as decimal.
      const int value = l == ilvl ? c.value[l] : c.used[l] ? c.value[l] : startOf(l);
      const ListLevel* lvl = level(numId, l, styles);
      const std::string_view fmt = current->legal ? "decimal"
                                   : lvl          ? std::string_view(lvl->numFmt)
                                                  : "decimal";
      label.text += formatListNumber(value, fmt == "bullet" ? "decimal" : fmt);
      ++i;
    } else {
      label.text += pattern[i];
    }
  }
  return label;
}

}  // namespace orvane::word
