/*
 * Turns number format codes into the text a cell shows, for numbers and for texts. A code is split
 * into at most four ";" sections; parseSection turns each one into a Section that holds its
 * tokens, its kind and its number layout, and cachedFormat keeps the result per thread, keyed by
 * the code text. formatNumber picks a section from its conditions or from the value's sign, and
 * renderNumberSection hands that section to dateTime, scientific, fractionNumber or plainNumber.
 * plainNumber and scientific round through decimalDigits and fill placeholders through
 * appendInteger and appendDecimals. formatCell chooses by cell kind and finds the code from the
 * cell's style, using the workbook's own codes first and then the built-ins.
 */
#include "sheet/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sheet/colors.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

// ---- Built-in formats -----------------------------------------------------------------

struct Builtin {
  // A built-in format id with its code; formatCodeOf falls back to these when the workbook defines
  // no code of its own for the id.
  uint16_t id;
  std::string_view code;
};

// The en-US built-ins, and the zh-CN ones that Chinese workbooks refer to by id.
constexpr std::array<Builtin, 45> kBuiltins{{
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "$#,##0_);($#,##0)"},
    {6, "$#,##0_);[Red]($#,##0)"},
    {7, "$#,##0.00_);($#,##0.00)"},
    {8, "$#,##0.00_);[Red]($#,##0.00)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {27, "yyyy\"年\"m\"月\""},
    {28, "m\"月\"d\"日\""},
    {29, "m\"月\"d\"日\""},
    {30, "m-d-yy"},
    {31, "yyyy\"年\"m\"月\"d\"日\""},
    {32, "h\"时\"mm\"分\""},
    {33, "h\"时\"mm\"分\"ss\"秒\""},
    {34, "上午/下午h\"时\"mm\"分\""},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
    {36, "yyyy\"年\"m\"月\""},
    {37, "#,##0_);(#,##0)"},
    {38, "#,##0_);[Red](#,##0)"},
    {39, "#,##0.00_);(#,##0.00)"},
    {40, "#,##0.00_);[Red](#,##0.00)"},
    {41, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {42, "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"},
    {43, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
    {44, "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
}};

// ---- Parsed form ------------------------------------------------------------------------

enum class Tok : uint8_t {
  // Text shown as it stands. parseSection also turns grouping and scaling commas into empty
  // Literals, and that is how a later comma recognises commas already taken.
  Literal,
  Zero,   // 0
  Hash,   // #
  Query,  // ?
  Point,
  Comma,
  Percent,
  Exponent,  // E+ / E-; `sign` says which
  Slash,
  Text,  // @
  General,
  Year,
  Month,
  Day,
  Hour,
  Minute,
  Second,
  SubSecond,  // .0, .00, .000 after seconds
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  AmPm,
};

// One element of a parsed section. addLiteral merges adjacent literal characters into one Literal.
// For date letters, `count` is the length of the letter run, and an "e" run counts as a
// four-letter year.
struct Token {
  Tok kind;
  std::string text;  // Literal: the text; AmPm: the form ("AM/PM", "A/P", "上午/下午")
  int count = 1;     // letters of a date part, digits of a sub-second
  char sign = '+';   // Exponent
};

// The comparison in a bracketed condition such as [<=100]; None means the section accepts any
// value.
enum class Op : uint8_t { None, Lt, Le, Gt, Ge, Eq, Ne };

// A section's tokens after parseSection, with the flags that decide how it renders. exponentAt and
// slashAt hold the token index of the first exponent and of the fraction slash, or -1 when there
// is none. `empty` is true only when the section's text was empty, and such a section hides the
// value.
struct Section {
  std::vector<Token> tokens;
  Op op = Op::None;
  double operand = 0;
  Argb color = kAutoColor;
  bool isDate = false;
  bool hasText = false;
  bool hasDigits = false;
  bool elapsed = false;
  bool hasAmPm = false;
  int subSecondDigits = 0;
  // Number layout, found once.
  bool grouping = false;
  int scale = 0;    // each trailing comma divides by 1000
  int percent = 0;  // each % multiplies by 100
  int exponentAt = -1;
  int slashAt = -1;
  bool empty = true;

  // Whether v passes the section's condition. Eq and Ne compare doubles exactly, so [=0.1] matches
  // only a value equal to that double.
  bool meets(double v) const {
    switch (op) {
      case Op::Lt:
        return v < operand;
      case Op::Le:
        return v <= operand;
      case Op::Gt:
        return v > operand;
      case Op::Ge:
        return v >= operand;
      case Op::Eq:
        return v == operand;
      case Op::Ne:
        return v != operand;
      case Op::None:
        return true;
    }
    return true;
  }
};

// The sections of one code. A fourth section is always the text section; with fewer sections, the
// last one counts as the text section only when it holds an @. anyCondition looks at the number
// sections only.
struct ParsedFormat {
  std::vector<Section> sections;  // at most four
  int textSection = -1;           // the section that shows texts, if any
  int numberSections = 0;         // sections before the text section
  bool anyCondition = false;
};

// The three digit placeholders. They survive as placeholders only in number sections; a date
// section turns them into literals.
bool isDigitToken(Tok t) { return t == Tok::Zero || t == Tok::Hash || t == Tok::Query; }
// Any one of these tokens makes the whole section a date or time section: the number layout is
// skipped and the section renders through dateTime.
bool isDatePart(Tok t) {
  return t == Tok::Year || t == Tok::Month || t == Tok::Day || t == Tok::Hour || t == Tok::Minute ||
         t == Tok::Second || t == Tok::SubSecond || t == Tok::ElapsedHours ||
         t == Tok::ElapsedMinutes || t == Tok::ElapsedSeconds || t == Tok::AmPm;
}

// Lowercases ASCII letters only; the bytes of multi-byte UTF-8 characters pass unchanged and so
// never match a format letter.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Returns false when the prefix would run past the end, so callers can test at any position
// without checking the length first.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
  if (at + prefix.size() > s.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(s[at + i]) != lower(prefix[i])) return false;
  return true;
}

// The byte count of the UTF-8 sequence, judged from its lead byte alone; callers use substr, which
// stops at the end of the text when a sequence is cut short.
size_t utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Appends to the previous token when that token is a Literal, so the "1" and "6" of "# ?/16"
// become one Literal "16" that fractionNumber reads as a fixed denominator.
void addLiteral(Section& s, std::string_view text) {
  if (!s.tokens.empty() && s.tokens.back().kind == Tok::Literal) {
    s.tokens.back().text += text;
  } else {
    s.tokens.push_back({Tok::Literal, std::string(text)});
  }
}

// Accepts one of eight names of exact length in any case, or ColorN with N from 1 to 56, which is
// read from the default palette at N + 7 (Color3 gives entry 10). Anything else, Color0 and
// Color57 included, gives kAutoColor, which readBracket treats as no colour; the early return at
// 56 also stops long digit runs.
Argb namedColor(std::string_view name) {
  struct Named {
    std::string_view name;
    Argb color;
  };
  constexpr std::array<Named, 8> kNamed{{{"black", 0xFF000000},
                                         {"blue", 0xFF0000FF},
                                         {"cyan", 0xFF00FFFF},
                                         {"green", 0xFF00FF00},
                                         {"magenta", 0xFFFF00FF},
                                         {"red", 0xFFFF0000},
                                         {"white", 0xFFFFFFFF},
                                         {"yellow", 0xFFFFFF00}}};
  for (const auto& n : kNamed) {
    if (name.size() == n.name.size() && startsWithNoCase(name, 0, n.name)) return n.color;
  }
  if (startsWithNoCase(name, 0, "color") && name.size() > 5) {
    int index = 0;
    for (char c : name.substr(5)) {
      if (c < '0' || c > '9') return kAutoColor;
      index = index * 10 + (c - '0');
      if (index > 56) return kAutoColor;
    }
    if (index >= 1) return paletteColor(defaultPalette(), uint32_t(index + 7));
  }
  return kAutoColor;
}

// What a [...] part says: a colour, a condition, a currency text, an elapsed time part or a
// locale, which changes nothing here.
void readBracket(std::string_view inner, Section& s) {
  if (inner.empty()) return;
  const char c0 = inner[0];
  // A condition is one of <, >, =, <=, >=, <> or ==, where == is read as equal. When no number
  // follows, as in [<x], the section keeps no condition.
  if (c0 == '<' || c0 == '>' || c0 == '=') {
    size_t i = 1;
    Op op = c0 == '<' ? Op::Lt : c0 == '>' ? Op::Gt : Op::Eq;
    if (i < inner.size() && inner[i] == '=') {
      op = c0 == '<' ? Op::Le : c0 == '>' ? Op::Ge : Op::Eq;
      ++i;
    } else if (c0 == '<' && i < inner.size() && inner[i] == '>') {
      op = Op::Ne;
      ++i;
    }
    if (auto v = text::parseNumber(inner.substr(i))) {
      s.op = op;
      s.operand = *v;
    }
    return;
  }
  // A currency bracket: the text between "$" and the first "-" becomes a literal; a bracket with
  // nothing before the dash adds nothing.
  if (c0 == '$') {
    auto dash = inner.find('-');
    std::string_view symbol =
        inner.substr(1, dash == std::string_view::npos ? inner.npos : dash - 1);
    if (!symbol.empty()) addLiteral(s, symbol);
    return;
  }
  const char l = lower(c0);
  // An elapsed part needs every letter to be the same: [hh] gives ElapsedHours with count 2, while
  // [hm] falls through to the colour lookup and changes nothing.
  if ((l == 'h' || l == 'm' || l == 's') &&
      std::all_of(inner.begin(), inner.end(), [&](char c) { return lower(c) == l; })) {
    s.tokens.push_back({l == 'h'   ? Tok::ElapsedHours
                        : l == 'm' ? Tok::ElapsedMinutes
                                   : Tok::ElapsedSeconds,
                        {},
                        int(inner.size())});
    return;
  }
  if (Argb c = namedColor(inner); c != kAutoColor) s.color = c;
}

// Codes that stand for the system's long date and time.
std::string_view systemCode(std::string_view section) {
  // Only a section that begins with one of these brackets matches. parseSection then parses the
  // returned code in place of the whole section, so anything after the bracket is dropped.
  if (startsWithNoCase(section, 0, "[$-F800]")) return "dddd, mmmm d, yyyy";
  if (startsWithNoCase(section, 0, "[$-F400]")) return "h:mm:ss AM/PM";
  return {};
}

// Reads the code left to right into tokens. It then settles what only the whole section can show:
// minutes versus months and sub-seconds in a date section, or the point, the fraction slash, the
// exponent and the commas in a number section.
Section parseSection(std::string_view code) {
  Section s;
  if (auto system = systemCode(code); !system.empty()) code = system;
  // This is set before parsing, so a section such as "[Red]" is not empty even though it yields no
  // tokens.
  s.empty = code.empty();
  size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    const char l = lower(c);
    // A quoted run is one literal. Without a closing quote it runs to the end, and i moves past
    // the end, which ends the loop.
    if (c == '"') {
      size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) end = code.size();
      addLiteral(s, code.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '\\' || c == '!') {
      if (i + 1 < code.size()) {
        size_t n = utf8Length(static_cast<unsigned char>(code[i + 1]));
        addLiteral(s, code.substr(i + 1, n));
        i += 1 + n;
      } else {
        ++i;
      }
    } else if (c == '_') {  // the width of the next character, as a space
      addLiteral(s, " ");
      // Skips the underscore and the character whose width it stands for.
      i += i + 1 < code.size() ? 1 + utf8Length(static_cast<unsigned char>(code[i + 1])) : 1;
    } else if (c == '*') {  // fill with the next character: nothing in a text of its own
      i += i + 1 < code.size() ? 1 + utf8Length(static_cast<unsigned char>(code[i + 1])) : 1;
    } else if (c == '[') {
      size_t end = code.find(']', i);
      if (end == std::string_view::npos) end = code.size();
      readBracket(code.substr(i + 1, end - i - 1), s);
      i = end + 1;
    } else if (c == '0' || c == '#' || c == '?') {
      s.tokens.push_back({c == '0' ? Tok::Zero : c == '#' ? Tok::Hash : Tok::Query});
      ++i;
    } else if (c == '.') {
      s.tokens.push_back({Tok::Point});
      ++i;
    } else if (c == ',') {
      s.tokens.push_back({Tok::Comma});
      ++i;
    } else if (c == '%') {
      s.tokens.push_back({Tok::Percent});
      ++i;
    } else if (l == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
      Token t{Tok::Exponent};
      t.sign = code[i + 1];
      t.text = std::string(1, c);
      s.tokens.push_back(t);
      i += 2;
    } else if (c == '/') {
      s.tokens.push_back({Tok::Slash});
      ++i;
    } else if (c == '@') {
      s.tokens.push_back({Tok::Text});
      ++i;
    } else if (startsWithNoCase(code, i, "general")) {
      s.tokens.push_back({Tok::General});
      i += 7;
    } else if (startsWithNoCase(code, i, "am/pm")) {
      s.tokens.push_back({Tok::AmPm, std::string(code.substr(i, 5))});
      i += 5;
    } else if (startsWithNoCase(code, i, "a/p")) {
      s.tokens.push_back({Tok::AmPm, std::string(code.substr(i, 3))});
      i += 3;
    } else if (code.substr(i).starts_with("上午/下午")) {
      s.tokens.push_back({Tok::AmPm, "上午/下午"});
      i += std::string_view("上午/下午").size();
    } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's' || l == 'e') {
      size_t j = i;
      while (j < code.size() && lower(code[j]) == l) ++j;
      const int count = int(j - i);
      const Tok kind = l == 'y' || l == 'e' ? Tok::Year
                       : l == 'm'           ? Tok::Month
                       : l == 'd'           ? Tok::Day
                       : l == 'h'           ? Tok::Hour
                                            : Tok::Second;
      s.tokens.push_back({kind, {}, l == 'e' ? 4 : count});
      i = j;
    } else {
      // Any other character becomes a literal, a whole UTF-8 sequence at a time. Digits 1 to 9 end
      // up here too, which is what lets a fixed fraction denominator be read later.
      size_t n = utf8Length(static_cast<unsigned char>(c));
      addLiteral(s, code.substr(i, n));
      i += n;
    }
  }

  // What kind of section this is.
  for (const Token& t : s.tokens) {
    // One date part makes the whole section a date section, and one @ makes it a text section.
    s.isDate = s.isDate || isDatePart(t.kind);
    s.hasText = s.hasText || t.kind == Tok::Text;
    s.hasDigits = s.hasDigits || isDigitToken(t.kind);
    s.elapsed = s.elapsed || t.kind == Tok::ElapsedHours || t.kind == Tok::ElapsedMinutes ||
                t.kind == Tok::ElapsedSeconds;
    s.hasAmPm = s.hasAmPm || t.kind == Tok::AmPm;
  }
  if (s.isDate) {
    // "m" next to hours or seconds means minutes; ".0" after seconds, tenths of a second.
    std::vector<size_t> parts;
    for (size_t k = 0; k < s.tokens.size(); ++k)
      if (isDatePart(s.tokens[k].kind)) parts.push_back(k);
    // Only date parts are compared, with literals skipped: in "h:mm" the Month follows an Hour,
    // and in "mm:ss" it comes before a Second, so both become Minute. "mmm" and longer runs never
    // do.
    for (size_t p = 0; p < parts.size(); ++p) {
      Token& t = s.tokens[parts[p]];
      if (t.kind != Tok::Month || t.count > 2) continue;
      const Tok before = p > 0 ? s.tokens[parts[p - 1]].kind : Tok::Literal;
      const Tok after = p + 1 < parts.size() ? s.tokens[parts[p + 1]].kind : Tok::Literal;
      if (before == Tok::Hour || before == Tok::ElapsedHours || after == Tok::Second ||
          after == Tok::ElapsedSeconds)
        t.kind = Tok::Minute;
    }
    // A point followed by zeros becomes one SubSecond when only literals stand between it and a
    // seconds part before it, so "ss.00" gives count 2. More than three zeros are all consumed but
    // shown as three.
    for (size_t k = 0; k + 1 < s.tokens.size(); ++k) {
      if (s.tokens[k].kind != Tok::Point || s.tokens[k + 1].kind != Tok::Zero) continue;
      bool afterSeconds = false;
      for (size_t b = k; b-- > 0;) {
        if (s.tokens[b].kind == Tok::Second || s.tokens[b].kind == Tok::ElapsedSeconds) {
          afterSeconds = true;
          break;
        }
        if (s.tokens[b].kind != Tok::Literal) break;
      }
      if (!afterSeconds) continue;
      size_t end = k + 1;
      while (end < s.tokens.size() && s.tokens[end].kind == Tok::Zero) ++end;
      Token sub{Tok::SubSecond, {}, int(std::min<size_t>(end - k - 1, 3))};
      s.tokens.erase(s.tokens.begin() + long(k), s.tokens.begin() + long(end));
      s.tokens.insert(s.tokens.begin() + long(k), sub);
      // The widest sub-second part sets the tick size that dateTime works in.
      s.subSecondDigits = std::max(s.subSecondDigits, sub.count);
    }
    // Every other number sign in a date section is shown as it stands.
    for (Token& t : s.tokens) {
      if (isDigitToken(t.kind) || t.kind == Tok::Point || t.kind == Tok::Comma ||
          t.kind == Tok::Percent || t.kind == Tok::Slash) {
        std::string_view text = t.kind == Tok::Zero    ? "0"
                                : t.kind == Tok::Hash  ? "#"
                                : t.kind == Tok::Query ? "?"
                                : t.kind == Tok::Point ? "."
                                : t.kind == Tok::Comma ? ","
                                : t.kind == Tok::Slash ? "/"
                                                       : "%";
        t = Token{Tok::Literal, std::string(text)};
      }
    }
    // Date sections end here; the number layout below does not apply to them.
    return s;
  }

  // Number layout: exponent, fraction, the decimal point, grouping and scaling commas.
  int point = -1, lastDigit = -1;
  // The first exponent wins. A slash is a fraction bar only before any exponent, with a
  // placeholder before it and a placeholder or a literal starting with 1 to 9 after it, as in
  // "?/?" or "?/16". The decimal point is the first point found before such a slash.
  for (size_t k = 0; k < s.tokens.size(); ++k) {
    const Tok kind = s.tokens[k].kind;
    if (kind == Tok::Exponent && s.exponentAt < 0) s.exponentAt = int(k);
    if (kind == Tok::Percent) ++s.percent;
    if (kind == Tok::Slash && s.slashAt < 0 && s.exponentAt < 0) {
      const bool digitBefore = k > 0 && isDigitToken(s.tokens[k - 1].kind);
      const bool digitAfter =
          k + 1 < s.tokens.size() &&
          (isDigitToken(s.tokens[k + 1].kind) ||
           (s.tokens[k + 1].kind == Tok::Literal && !s.tokens[k + 1].text.empty() &&
            s.tokens[k + 1].text[0] >= '1' && s.tokens[k + 1].text[0] <= '9'));
      if (digitBefore && digitAfter) s.slashAt = int(k);
    }
    if (kind == Tok::Point && point < 0 && s.slashAt < 0) point = int(k);
  }
  // The integer part ends at the point, or else at the exponent, or else at the end of the
  // section.
  const int integerEnd = point >= 0          ? point
                         : s.exponentAt >= 0 ? s.exponentAt
                                             : int(s.tokens.size());
  for (int k = 0; k < integerEnd; ++k)
    if (isDigitToken(s.tokens[size_t(k)].kind)) lastDigit = k;
  // A comma between placeholders of the integer part groups thousands ("#,##0"). A comma after the
  // last integer placeholder, with nothing but placeholders or taken commas before it, scales:
  // "0.0,," divides by a million. Any other comma is shown as a comma, and taken commas become
  // empty literals.
  for (size_t k = 0; k < s.tokens.size(); ++k) {
    if (s.tokens[k].kind != Tok::Comma) continue;
    bool digitBefore = false, digitAfter = false;
    for (size_t b = 0; b < k; ++b) digitBefore = digitBefore || isDigitToken(s.tokens[b].kind);
    for (size_t a = k + 1; a < size_t(integerEnd) && a < s.tokens.size(); ++a)
      digitAfter = digitAfter || isDigitToken(s.tokens[a].kind);
    if (int(k) < integerEnd && digitBefore && digitAfter) {
      s.grouping = true;
      s.tokens[k].kind = Tok::Literal, s.tokens[k].text.clear();
    } else if (int(k) > lastDigit && lastDigit >= 0 && digitBefore) {
      // Commas right after the last digit of the integer or the decimals scale by 1000
      // (those already taken stand as empty literals).
      auto isScaling = [&](const Token& t) {
        return t.kind == Tok::Comma || (t.kind == Tok::Literal && t.text.empty());
      };
      bool onlyCommasBetween = true;
      for (size_t b = k; b-- > 0 && !isDigitToken(s.tokens[b].kind);)
        onlyCommasBetween = onlyCommasBetween && isScaling(s.tokens[b]);
      if (onlyCommasBetween) {
        ++s.scale;
        s.tokens[k].kind = Tok::Literal, s.tokens[k].text.clear();
      } else {
        s.tokens[k].kind = Tok::Literal, s.tokens[k].text = ",";
      }
    } else {
      s.tokens[k].kind = Tok::Literal, s.tokens[k].text = ",";
    }
  }
  return s;
}

// Splits on ";" outside quotes and brackets, skipping the character after \, _ and *. After the
// third ";" the rest, semicolons included, is the fourth section.
std::vector<std::string_view> splitSections(std::string_view code) {
  std::vector<std::string_view> out;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      size_t end = code.find(']', i);
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
      if (out.size() == 3) break;
    }
  }
  // The remainder is always added, even when empty. An empty code therefore yields one section,
  // and "0;" yields an empty second section that hides negative values.
  if (start <= code.size()) out.push_back(code.substr(std::min(start, code.size())));
  return out;
}

// Example: "0;-0;;@" has four sections, with section 3 as the text section and three number
// sections, the third of them empty. "@" alone has no number section, so formatNumber shows
// numbers as General.
ParsedFormat parseFormat(std::string_view code) {
  ParsedFormat f;
  for (auto part : splitSections(code)) f.sections.push_back(parseSection(part));
  const int n = int(f.sections.size());
  if (n == 4) {
    f.textSection = 3;
  } else if (f.sections[size_t(n - 1)].hasText) {
    f.textSection = n - 1;
  }
  f.numberSections = f.textSection >= 0 ? f.textSection : n;
  for (int k = 0; k < f.numberSections; ++k)
    f.anyCondition = f.anyCondition || f.sections[size_t(k)].op != Op::None;
  return f;
}

// Parses each distinct code once per thread; the cache is thread_local, so no lock is taken. The
// reference returned stays valid until a later call on the same thread misses with 1024 codes
// stored and clears the map, so callers use it before formatting again.
const ParsedFormat& cachedFormat(std::string_view code) {
  // Workbooks use a handful of formats over many cells; the bound keeps damaged or
  // generated workbooks with a format per cell from growing the cache for ever.
  thread_local std::unordered_map<std::string, std::unique_ptr<ParsedFormat>> cache;
  auto it = cache.find(std::string(code));
  if (it != cache.end()) return *it->second;
  if (cache.size() >= 1024) cache.clear();
  auto parsed = std::make_unique<ParsedFormat>(parseFormat(code));
  return *cache.emplace(std::string(code), std::move(parsed)).first->second;
}

// ---- Numbers --------------------------------------------------------------------------

// |v| rounded half away from zero to `decimals` places after 15 significant digits, as
// integer digits ("0" for none) and exactly `decimals` fraction digits.
void decimalDigits(double v, int decimals, std::string& integer, std::string& fraction) {
  v = std::fabs(v);
  decimals = std::clamp(decimals, 0, 30);
  integer.assign("0");
  fraction.assign(size_t(decimals), '0');
  if (v == 0 || !std::isfinite(v)) return;
  char buf[40];
  // %.14e gives 15 significant digits as d.dddddddddddddde±XX: buf[0] and the 14 digits from
  // buf[2] form `digits`, and the exponent starts at buf[17]. For 1234.5678 this gives digits
  // 123456780000000 and exponent 3.
  std::snprintf(buf, sizeof buf, "%.14e", v);
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, buf + 16);
  int exponent = std::atoi(buf + 17);
  // digits d0 d1 … stand for d0.d1… × 10^exponent; keep those down to 10^-decimals.
  int keep = exponent + 1 + decimals;
  // For 1234.5678 with 2 decimals, keep is 6 and digits[6] is 8, so 123456 rounds up to 123457. A
  // negative keep, such as 0.0004 with 2 decimals, leaves all zeros.
  if (keep < 0) return;
  if (keep < int(digits.size())) {
    bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up) {
      int k = keep - 1;
      for (; k >= 0; --k) {
        if (digits[size_t(k)] == '9') {
          digits[size_t(k)] = '0';
        } else {
          ++digits[size_t(k)];
          break;
        }
      }
      // A carry past the first digit adds a digit in front: 9.996 to 2 decimals becomes 1000 with
      // exponent 1, shown as 10.00. 0.005 to 2 decimals keeps no digits, carries to 1 with
      // exponent -2 and shows as 0.01.
      if (k < 0) {
        digits.insert(digits.begin(), '1');
        ++exponent;
      }
    }
  }
  // Place the digits around the decimal point.
  const int intCount = exponent + 1;
  std::string all;
  // For values below 1, leading zeros fill the gap up to the point, and the fraction is then cut
  // or padded to `decimals`.
  if (intCount <= 0) {
    all.assign(size_t(-intCount), '0');
    all += digits;
    integer = "0";
    all.resize(size_t(decimals), '0');
    fraction = all.substr(0, size_t(decimals));
    return;
  }
  all = digits;
  if (int(all.size()) < intCount + decimals) all.resize(size_t(intCount + decimals), '0');
  integer = all.substr(0, size_t(intCount));
  fraction = all.substr(size_t(intCount), size_t(decimals));
}

// Fills integer placeholders [begin, end) of `tokens` with `digits` right to left (the first
// placeholder takes any extra digits); literals between them stay in place.
void appendInteger(const Section& s, size_t begin, size_t end, std::string digits,
                   std::string& out) {
  if (digits == "0") digits.clear();  // a zero integer shows through its placeholders only
  std::vector<size_t> holders;
  for (size_t k = begin; k < end; ++k)
    if (isDigitToken(s.tokens[k].kind)) holders.push_back(k);
  // Digits are dealt from the right, one per placeholder. When they run out, 0 shows a 0, ? a
  // space and # nothing; 12345 in "0" puts all five digits in the single placeholder.
  std::vector<std::string> filled(holders.size());
  int d = int(digits.size()) - 1;
  for (size_t h = holders.size(); h-- > 0;) {
    const Tok kind = s.tokens[holders[h]].kind;
    if (h == 0 && d >= 0) {
      filled[h] = digits.substr(0, size_t(d) + 1);
      d = -1;
    } else if (d >= 0) {
      filled[h] = digits[size_t(d--)];
    } else {
      filled[h] = kind == Tok::Zero ? "0" : kind == Tok::Query ? " " : "";
    }
  }
  // For 1234567 in "#,##0" the pieces 1234, 5, 6 and 7 are joined and regrouped from the right as
  // 1,234,567. Spaces from ? placeholders stay in front, and literals after the first placeholder
  // follow the whole grouped run.
  if (s.grouping) {
    // Group the digits as one run, placed where the first placeholder stands.
    std::string run;
    for (auto& f : filled) run += f;
    size_t firstDigit = run.find_first_of("0123456789");
    std::string grouped;
    if (firstDigit != std::string::npos) {
      std::string head = run.substr(0, firstDigit), body = run.substr(firstDigit);
      grouped = head;
      for (size_t k = 0; k < body.size(); ++k) {
        if (k > 0 && (body.size() - k) % 3 == 0) grouped += ',';
        grouped += body[k];
      }
    } else {
      grouped = run;
    }
    bool placed = false;
    for (size_t k = begin; k < end; ++k) {
      const Token& t = s.tokens[k];
      if (isDigitToken(t.kind)) {
        if (!placed) out += grouped, placed = true;
      } else if (t.kind == Tok::Literal) {
        out += t.text;
      } else if (t.kind == Tok::Percent) {
        out += '%';
      }
    }
    return;
  }
  size_t h = 0;
  for (size_t k = begin; k < end; ++k) {
    const Token& t = s.tokens[k];
    if (isDigitToken(t.kind)) {
      out += filled[h++];
    } else if (t.kind == Tok::Literal) {
      out += t.text;
    } else if (t.kind == Tok::Percent) {
      out += '%';
    }
  }
}

// Fills decimal placeholders [begin, end) left to right; trailing zeros follow their
// placeholders (0 shows them, # drops them, ? shows a space).
void appendDecimals(const Section& s, size_t begin, size_t end, const std::string& digits,
                    std::string& out) {
  // A decimal digit shows while it is at or before the last non-zero digit. 1.5 in "0.0#" gives
  // the digits 50, so the 5 shows and the # drops the trailing 0; "0.0?" writes a space there
  // instead.
  size_t lastNonZero = digits.find_last_not_of('0');
  size_t d = 0;
  for (size_t k = begin; k < end; ++k) {
    const Token& t = s.tokens[k];
    if (isDigitToken(t.kind)) {
      const bool significant = lastNonZero != std::string::npos && d <= lastNonZero;
      if (d < digits.size() && (significant || t.kind == Tok::Zero)) {
        out += digits[d];
      } else if (t.kind == Tok::Query) {
        out += ' ';
      } else if (t.kind == Tok::Zero) {
        out += '0';
      }
      ++d;
    } else if (t.kind == Tok::Literal) {
      out += t.text;
    } else if (t.kind == Tok::Percent) {
      out += '%';
    }
  }
}

// plainNumber and scientific size their rounding by this count.
int countDigits(const Section& s, size_t begin, size_t end) {
  int n = 0;
  for (size_t k = begin; k < end; ++k) n += isDigitToken(s.tokens[k].kind);
  return n;
}

// Only literals and % are written; placeholders in the range are skipped.
void appendLiterals(const Section& s, size_t begin, size_t end, std::string& out) {
  for (size_t k = begin; k < end; ++k) {
    if (s.tokens[k].kind == Tok::Literal) out += s.tokens[k].text;
    if (s.tokens[k].kind == Tok::Percent) out += '%';
  }
}

// When there is no point it returns `end`, which makes the decimal range [point, end) empty.
size_t pointIndex(const Section& s, size_t begin, size_t end) {
  for (size_t k = begin; k < end; ++k)
    if (s.tokens[k].kind == Tok::Point) return k;
  return end;
}

// Rounds to as many decimals as there are placeholders after the first point: 1234.5 in "#,##0.00"
// gives 1,234.50.
std::string plainNumber(const Section& s, double v, size_t begin, size_t end) {
  const size_t point = pointIndex(s, begin, end);
  const int decimals = countDigits(s, point, end);
  std::string integer, fraction, out;
  decimalDigits(v, decimals, integer, fraction);
  appendInteger(s, begin, point, integer, out);
  if (point < end) {
    // A point with no decimals shown after it is left out ("0.#" shows 3 as "3").
    std::string decimalsText;
    appendDecimals(s, point + 1, end, fraction, decimalsText);
    if (!decimalsText.empty()) out += '.' + decimalsText;
  }
  return out;
}

// The mantissa placeholders before the point, counted as at least one, fix the exponent. A # among
// them, with more than one placeholder, makes the exponent a multiple of that count. 12345 in
// "0.00E+00" shows 1.23E+04; in "##0.0E+0" the exponent is 3 and it shows 12.3E+3.
std::string scientific(const Section& s, double v) {
  const size_t expAt = size_t(s.exponentAt);
  const size_t point = pointIndex(s, 0, expAt);
  const int intHolders = std::max(1, countDigits(s, 0, point));
  const int decimals = countDigits(s, point, expAt);
  bool engineering = false;
  for (size_t k = 0; k < point; ++k) engineering = engineering || s.tokens[k].kind == Tok::Hash;
  engineering = engineering && intHolders > 1;
  // Zero gets exponent 0 and so never reaches log10.
  auto exponentFor = [&](double x) {
    if (x == 0) return 0;
    const int e10 = int(std::floor(std::log10(x)));
    if (engineering) return int(std::floor(double(e10) / intHolders)) * intHolders;
    return e10 - (intHolders - 1);
  };
  int exponent = exponentFor(v);
  std::string integer, fraction;
  decimalDigits(v / std::pow(10.0, exponent), decimals, integer, fraction);
  // Rounding may carry into one more integer digit: 9.99 → 10.0.
  if (v != 0 && !engineering && int(integer.size()) > intHolders) {
    exponent += 1;
    decimalDigits(v / std::pow(10.0, exponent), decimals, integer, fraction);
  } else if (v != 0 && engineering && int(integer.size()) > intHolders) {
    exponent += intHolders;
    decimalDigits(v / std::pow(10.0, exponent), decimals, integer, fraction);
  }
  std::string out;
  appendInteger(s, 0, point, integer, out);
  // Unlike plainNumber, the point is written whenever the code has one, even when the decimal
  // placeholders show nothing.
  if (point < expAt) {
    out += '.';
    appendDecimals(s, point + 1, expAt, fraction, out);
  }
  const Token& e = s.tokens[expAt];
  // The exponent letter keeps the case written in the code. A negative exponent always shows "-"
  // and a positive one shows "+" only under E+; the digits are zero-padded to the placeholders
  // after E, so 4 under E+00 shows as +04.
  out += e.text.empty() ? "E" : e.text == "e" ? "e" : "E";
  if (exponent < 0) {
    out += '-';
  } else if (e.sign == '+') {
    out += '+';
  }
  const int expDigits = countDigits(s, expAt + 1, s.tokens.size());
  std::string digits = std::to_string(std::abs(exponent));
  if (int(digits.size()) < expDigits) digits.insert(0, size_t(expDigits) - digits.size(), '0');
  // Literals after the exponent's digits (e.g. a unit) follow them.
  size_t k = expAt + 1;
  while (k < s.tokens.size() && isDigitToken(s.tokens[k].kind)) ++k;
  out += digits;
  appendLiterals(s, k, s.tokens.size(), out);
  return out;
}

std::string fractionNumber(const Section& s, double v) {
  // In "# ?/?" the # is the integer part, the ? before the slash the numerator and the ? after it
  // the denominator. Literals between the integer and the numerator separate them, and a literal
  // of digits after the slash fixes the denominator.
  const size_t slash = size_t(s.slashAt);
  // The numerator: the digit placeholders right before the slash.
  size_t numBegin = slash;
  while (numBegin > 0 && isDigitToken(s.tokens[numBegin - 1].kind)) --numBegin;
  // An integer part: digit placeholders before the numerator, apart from it.
  bool hasInteger = countDigits(s, 0, numBegin) > 0;
  // intEnd lands just after the last integer placeholder, so the tokens from intEnd to numBegin
  // are the separator.
  size_t intEnd = numBegin;
  while (intEnd > 0 && !isDigitToken(s.tokens[intEnd - 1].kind)) --intEnd;
  // The denominator: placeholders after the slash, or fixed digits.
  size_t denEnd = slash + 1;
  int fixedDen = 0;
  // Up to six leading digits of the literal make the fixed denominator, so "?/16" reads 16.
  if (denEnd < s.tokens.size() && s.tokens[denEnd].kind == Tok::Literal) {
    const std::string& t = s.tokens[denEnd].text;
    size_t n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9' && n < 6)
      fixedDen = fixedDen * 10 + (t[n++] - '0');
  } else {
    while (denEnd < s.tokens.size() && isDigitToken(s.tokens[denEnd].kind)) ++denEnd;
  }
  const int denHolders = int(denEnd - slash - 1);

  // Without an integer part the whole value goes into the fraction: 1.5 in "?/?" shows 3/2.
  double whole = hasInteger ? std::floor(v) : 0;
  double rest = v - whole;
  long long num = 0, den = 1;
  if (fixedDen > 0) {
    den = fixedDen;
    num = std::llround(rest * double(den));
  } else {
    // Every denominator from 1 up to the bound set by the placeholder count is tried. Only an
    // error smaller by more than 1e-12 replaces the best, so the smallest denominator wins ties,
    // and an exact match stops the search. 1.25 in "# ?/?" gives whole 1 and 1/4.
    const long long maxDen = denHolders >= 4   ? 9999
                             : denHolders == 3 ? 999
                             : denHolders == 2 ? 99
                                               : 9;
    double best = 2;
    for (long long d = 1; d <= maxDen; ++d) {
      const long long n = std::llround(rest * double(d));
      const double err = std::fabs(rest - double(n) / double(d));
      if (err < best - 1e-12) {
        best = err, num = n, den = d;
        if (err == 0) break;
      }
    }
  }
  // A remainder that rounds to a whole carries into the integer: 2.99 in "# ?/?" becomes 3 with
  // the fraction left blank.
  if (hasInteger && num == den && fixedDen == 0) whole += 1, num = 0;

  std::string out;
  auto holder = [](Tok kind) { return kind == Tok::Zero ? "0" : kind == Tok::Query ? " " : ""; };
  if (hasInteger) {
    std::string integer;
    char buf[64];
    // %.0f prints integer parts too large for long long.
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    integer = buf;
    if (whole == 0 && num != 0) integer = "0";
    // Zero with an integer part shows "0", then one space for each token through the denominator,
    // a literal taking as many spaces as its UTF-16 length, then the remaining literals.
    if (whole == 0 && num == 0) {
      // Zero shows as 0, the fraction as blanks of its width.
      out += "0";
      std::string tail;
      for (size_t k = intEnd; k < denEnd + (fixedDen > 0 ? 1 : 0) && k < s.tokens.size(); ++k) {
        const Token& t = s.tokens[k];
        tail += t.kind == Tok::Literal ? std::string(text::utf16Length(t.text), ' ') : std::string(" ");
      }
      out += tail;
      appendLiterals(s, std::min(denEnd + (fixedDen > 0 ? 1 : 0), s.tokens.size()), s.tokens.size(),
                     out);
      return out;
    }
    appendInteger(s, 0, intEnd, integer, out);
    // A whole number is padded the same way: 3 in "# ?/?" shows "3" followed by four spaces.
    if (num == 0) {
      for (size_t k = intEnd; k < denEnd + (fixedDen > 0 ? 1 : 0) && k < s.tokens.size(); ++k) {
        const Token& t = s.tokens[k];
        out += t.kind == Tok::Literal ? std::string(text::utf16Length(t.text), ' ') : std::string(" ");
      }
      appendLiterals(s, std::min(denEnd + (fixedDen > 0 ? 1 : 0), s.tokens.size()), s.tokens.size(),
                     out);
      return out;
    }
    appendLiterals(s, intEnd, numBegin, out);
  } else {
    appendLiterals(s, 0, numBegin, out);
  }
  // Numerator right-aligned in its placeholders, denominator left-aligned in its own.
  std::string n = std::to_string(num);
  const size_t numHolders = slash - numBegin;
  for (size_t k = n.size(); k < numHolders; ++k)
    out += holder(s.tokens[numBegin + (k - n.size())].kind);
  out += n;
  out += '/';
  std::string d = std::to_string(den);
  out += d;
  // With a fixed denominator, the literal's text after its digits follows, then everything after
  // that literal.
  if (fixedDen > 0) {
    const std::string& t = s.tokens[slash + 1].text;
    size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    out += t.substr(digits);
    appendLiterals(s, slash + 2, s.tokens.size(), out);
  } else {
    for (size_t k = d.size(); k < size_t(denHolders); ++k)
      out += holder(s.tokens[slash + 1 + k].kind);
    appendLiterals(s, denEnd, s.tokens.size(), out);
  }
  return out;
}

// ---- Dates and times ----------------------------------------------------------------------

struct CivilDate {
  int64_t year;
  unsigned month, day;
  int weekday;  // 0 = Sunday
};

// Converts a day count using years that start on 1 March, so the leap day falls at the end of a
// year, in eras of 146097 days (400 years). January and February therefore belong to the next
// calendar year, hence y + (m <= 2). The weekday sum keeps negative counts within 0 to 6, and day
// 0 gives 4, Thursday.
CivilDate civilFromDays(int64_t z) {            // days since 1970-01-01
  const int weekday = int(((z % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d, weekday};
}

// Days from 1970-01-01 to the serial's day.
CivilDate dateOfSerial(int64_t serialDay, bool date1904) {
  constexpr int64_t k1904 = -24107;  // 1904-01-01
  constexpr int64_t k1899 = -25569;  // 1899-12-30
  // In the 1904 system, serial 0 is 1 January 1904.
  if (date1904) return civilFromDays(k1904 + serialDay);
  // The 1900 system counts a 29 February 1900 (serial 60); days before it are one later.
  if (serialDay == 60) return {1900, 2, 29, 3};
  // Serial 1 becomes 1899-12-30 plus 2 days, which is 1 January 1900, while serial 61 maps
  // straight to 1 March 1900. Serials of 0 and below count back from 1899-12-30.
  if (serialDay >= 1 && serialDay < 60) return civilFromDays(k1899 + serialDay + 1);
  return civilFromDays(k1899 + serialDay);
}

constexpr std::array<std::string_view, 12> kMonths{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

// The minus sign comes before the zero padding, and the width counts digits only: -5 at width 2
// gives -05.
void appendPadded(std::string& out, int64_t v, int width) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (v < 0) out += '-';
  if (int(digits.size()) < width) out.append(size_t(width) - digits.size(), '0');
  out += digits;
}

// Renders a date section from the signed serial value. Elapsed sections count totals from zero;
// all others split the value into a calendar day and a time of day.
std::string dateTime(const Section& s, double value, bool date1904) {
  // Beyond the year 9999 (or before year 0) no date can be shown.
  if (!std::isfinite(value) || std::fabs(value) > 2958465.0 * 1.5) return "###";
  std::string out;
  const int sub = s.subSecondDigits;
  const double subScale = std::pow(10.0, sub);
  if (s.elapsed) {
    // Durations count whole units from zero; the smallest shown unit is rounded.
    double ticks = std::round(std::fabs(value) * 86400.0 * subScale);
    // The sign is written once, in front, and only when the rounded duration is not zero.
    if (value < 0 && ticks > 0) out += '-';
    const int64_t totalSub = int64_t(ticks);
    const int64_t totalSeconds = totalSub / int64_t(subScale);
    const int64_t fractionTicks = totalSub % int64_t(subScale);
    // Elapsed parts are totals and never wrap, while h, m and s in the same section wrap at 24, 60
    // and 60: 1.5 days in "[h]:mm:ss" shows 36:00:00.
    for (const Token& t : s.tokens) {
      switch (t.kind) {
        case Tok::ElapsedHours:
          appendPadded(out, totalSeconds / 3600, t.count);
          break;
        case Tok::ElapsedMinutes:
          appendPadded(out, totalSeconds / 60, t.count);
          break;
        case Tok::ElapsedSeconds:
          appendPadded(out, totalSeconds, t.count);
          break;
        case Tok::Minute:
          appendPadded(out, (totalSeconds / 60) % 60, t.count >= 2 ? 2 : 1);
          break;
        case Tok::Second:
          appendPadded(out, totalSeconds % 60, t.count >= 2 ? 2 : 1);
          break;
        case Tok::Hour:
          appendPadded(out, (totalSeconds / 3600) % 24, t.count >= 2 ? 2 : 1);
          break;
        case Tok::SubSecond: {
          out += '.';
          std::string f;
          appendPadded(f, fractionTicks, sub);
          out += f.substr(0, size_t(t.count));
          break;
        }
        case Tok::Literal:
          out += t.text;
          break;
        default:
          break;
      }
    }
    return out;
  }
  // Clock times: the time of day, cut (not rounded) to the shown precision, after a
  // rounding to microseconds that absorbs the binary representation's error.
  double days = std::floor(value);
  double micro = std::round((value - days) * 86400e6);
  // The day's fraction is rounded to microseconds, then cut to ticks of the shown precision:
  // 0.99999999 is 86399999136 microseconds, cut to 86399 seconds, which shows as 23:59:59.
  int64_t ticks = int64_t(std::floor(micro / (1e6 / subScale)));
  const int64_t ticksPerDay = int64_t(86400 * subScale);
  // A tick count that reaches a full day after the microsecond rounding moves to midnight of the
  // next day.
  if (ticks >= ticksPerDay) days += 1, ticks -= ticksPerDay;
  const int64_t seconds = ticks / int64_t(subScale);
  const int64_t fractionTicks = ticks % int64_t(subScale);
  const int hour = int(seconds / 3600), minute = int((seconds / 60) % 60),
            second = int(seconds % 60);
  const CivilDate date = dateOfSerial(int64_t(days), date1904);
  for (const Token& t : s.tokens) {
    switch (t.kind) {
      case Tok::Literal:
        out += t.text;
        break;
      case Tok::Year:
        // Two letters or fewer give the last two digits of the year, kept non-negative for years
        // before 0; three or more give at least four digits.
        if (t.count <= 2) {
          appendPadded(out, ((date.year % 100) + 100) % 100, 2);
        } else {
          appendPadded(out, date.year, 4);
        }
        break;
      case Tok::Month:
        // m and mm are numbers, mmm is the short name and mmmmm the initial; mmmm and any longer
        // run other than five letters give the full name.
        if (t.count == 1)
          appendPadded(out, date.month, 1);
        else if (t.count == 2)
          appendPadded(out, date.month, 2);
        else if (t.count == 3)
          out += kMonths[date.month - 1].substr(0, 3);
        else if (t.count == 5)
          out += kMonths[date.month - 1].substr(0, 1);
        else
          out += kMonths[date.month - 1];
        break;
      case Tok::Day:
        // d and dd are the day of the month, ddd the short weekday, and four letters or more the
        // full weekday.
        if (t.count <= 2)
          appendPadded(out, date.day, t.count);
        else if (t.count == 3)
          out += kDays[size_t(date.weekday)].substr(0, 3);
        else
          out += kDays[size_t(date.weekday)];
        break;
      case Tok::Hour: {
        int h = hour;
        // With an AM/PM part the hour uses a 12-hour clock, where hours 0 and 12 both show as 12.
        if (s.hasAmPm) h = h % 12 == 0 ? 12 : h % 12;
        appendPadded(out, h, t.count >= 2 ? 2 : 1);
        break;
      }
      case Tok::Minute:
        appendPadded(out, minute, t.count >= 2 ? 2 : 1);
        break;
      case Tok::Second:
        appendPadded(out, second, t.count >= 2 ? 2 : 1);
        break;
      case Tok::SubSecond: {
        out += '.';
        std::string f;
        appendPadded(f, fractionTicks, sub);
        out += f.substr(0, size_t(t.count));
        break;
      }
      case Tok::AmPm: {
        const bool pm = hour >= 12;
        // "A/P" writes its own first or third letter, keeping the case as written. "AM/PM" takes
        // lower case from its first letter alone, so "am/PM" gives am or pm.
        if (t.text == "上午/下午") {
          out += pm ? "下午" : "上午";
        } else if (t.text.size() == 3) {  // A/P, a/p
          out += pm ? t.text[2] : t.text[0];
        } else {
          const bool lowerCase = t.text[0] == 'a' || t.text[0] == 'p';
          out += pm ? (lowerCase ? "pm" : "PM") : (lowerCase ? "am" : "AM");
        }
        break;
      }
      default:
        break;
    }
  }
  return out;
}

// ---- Sections ---------------------------------------------------------------------------

std::string renderNumberSection(const Section& s, double value, bool negativeSign, bool date1904) {
  // An empty section renders nothing, and a date section takes the signed value. Every other form
  // works on the magnitude, multiplied by 100 per % and divided by 1000 per scaling comma, so
  // 0.125 in "0.0%" is rendered from 12.5; the caller asks for any minus sign.
  if (s.empty) return {};
  if (s.isDate) return dateTime(s, value, date1904);
  const double v = std::fabs(value) * std::pow(100.0, s.percent) / std::pow(1000.0, s.scale);
  std::string body;
  // A section without placeholders shows its literals, and General formats the scaled magnitude
  // where it stands.
  if (!s.hasDigits) {
    // Literals only, or General with literals around it.
    for (const Token& t : s.tokens) {
      if (t.kind == Tok::Literal) body += t.text;
      if (t.kind == Tok::Percent) body += '%';
      if (t.kind == Tok::General) body += formatGeneral(v);
    }
  } else if (s.exponentAt >= 0) {
    // A section holding both an exponent and a fraction slash renders as scientific.
    body = scientific(s, v);
  } else if (s.slashAt >= 0) {
    body = fractionNumber(s, v);
  } else {
    body = plainNumber(s, v, 0, s.tokens.size());
  }
  return negativeSign ? "-" + body : body;
}

}  // namespace

// Ids 55 and 56 reuse the codes of 34 and 35, and the rest of 50 to 58 use the code of id 31. Ids
// 59 to 62 map to 1 to 4, 67 and 68 to 9 and 10, and 69 and 70 to 12 and 13. An unknown id gives
// an empty code.
std::string_view builtinFormatCode(uint16_t id) {
  for (const auto& b : kBuiltins)
    if (b.id == id) return b.code;
  // Other locales' built-ins for dates and times, when a file names no code of its own.
  if (id >= 50 && id <= 58)
    return id == 55 || id == 56 ? builtinFormatCode(id - 21) : "yyyy\"年\"m\"月\"d\"日\"";
  if (id == 59 || id == 60 || id == 61 || id == 62) return builtinFormatCode(id - 58);
  if (id == 67 || id == 68) return builtinFormatCode(id - 58);
  if (id == 69 || id == 70) return builtinFormatCode(id - 57);
  return {};
}

// The workbook's own code for an id comes before the built-in one, and an id that neither defines
// shows as General.
std::string_view formatCodeOf(const Workbook& wb, uint16_t id) {
  auto it = wb.numberFormats.find(id);
  if (it != wb.numberFormats.end()) return it->second;
  auto code = builtinFormatCode(id);
  return code.empty() ? std::string_view("General") : code;
}

// Matches only the whole code "General" in any case, or an empty code; "General;-General" still
// goes through the parser.
bool isGeneralFormat(std::string_view code) {
  return code.empty() || (code.size() == 7 && startsWithNoCase(code, 0, "general"));
}

// Shows up to 15 significant digits with trailing zeros dropped: plain decimals between 1e-9 and
// 1e15, and mantissa with exponent otherwise.
std::string formatGeneral(double value) {
  if (!std::isfinite(value)) return std::string(text::nonFiniteText(value));
  if (value == 0) return "0";
  const double a = std::fabs(value);
  char buf[64];
  if (a >= 1e-9 && a < 1e15) {
    std::snprintf(buf, sizeof buf, "%.14e", a);
    const int e10 = std::atoi(buf + 17);
    // The precision leaves 15 significant digits: 1234.5678 has exponent 3, is printed with 11
    // decimals and is trimmed to 1234.5678, while 0.1 + 0.2 trims to 0.3.
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - e10), value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
  }
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string s = buf;
  const size_t e = s.find('e');
  std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  // Outside that range the mantissa is trimmed, and the exponent keeps its sign with at least two
  // digits: 1e300 gives 1E+300 and 1e-10 gives 1E-10.
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  const char sign = exponent[0];
  std::string digits = exponent.substr(1);
  while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
  return mantissa + "E" + sign + digits;
}

FormattedText formatNumber(std::string_view code, double value, bool date1904) {
  if (isGeneralFormat(code)) return {formatGeneral(value)};
  const ParsedFormat& f = cachedFormat(code);
  // A code made only of a text section, or a NaN or infinite value, falls back to General.
  if (f.numberSections == 0 || !std::isfinite(value)) return {formatGeneral(value)};
  const auto& secs = f.sections;
  int chosen = 0;
  // With conditions, the first section is chosen when its condition holds, else the second when
  // its own holds. Failing both, the first is chosen again if it has no condition or is the only
  // number section; otherwise the second is chosen when it has no condition, else the third. In
  // "[<100]0.0;[>1000]#,##0;0" the value 500 meets neither condition and takes the third section.
  if (f.anyCondition) {
    if (secs[0].op != Op::None && secs[0].meets(value)) {
      chosen = 0;
    } else if (f.numberSections >= 2 && secs[1].op != Op::None && secs[1].meets(value)) {
      chosen = 1;
    } else if (secs[0].op == Op::None || f.numberSections < 2) {
      // A lone conditional section is the only one there is to show.
      chosen = 0;
    } else {
      chosen = std::min(f.numberSections - 1, secs[1].op == Op::None ? 1 : 2);
    }
  } else if (f.numberSections >= 2 && value < 0) {
    chosen = 1;
  } else if (f.numberSections >= 3 && value == 0) {
    chosen = 2;
  }
  const Section& s = secs[size_t(chosen)];
  // The first section shows the sign itself; the others show the magnitude.
  const bool sign = value < 0 && chosen == 0 && !s.isDate;
  // A negative duration is rendered by dateTime alone, which writes its own minus sign.
  if (s.isDate && value < 0 && s.elapsed) return {dateTime(s, value, date1904), s.color};
  std::string text = renderNumberSection(s, value, sign, date1904);
  // -0.001 under "0.00" renders as -0.00, loses its sign here and shows 0.00.
  if (sign) {
    // A result that rounds to nothing but zeros shows no sign.
    if (text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  }
  return {std::move(text), s.color};
}

// Only the text section applies to texts: @ is replaced by the text, literals are kept and other
// tokens are dropped. A code without a text section shows the text unchanged.
FormattedText formatText(std::string_view code, std::string_view text) {
  if (isGeneralFormat(code)) return {std::string(text)};
  const ParsedFormat& f = cachedFormat(code);
  if (f.textSection < 0) return {std::string(text)};
  const Section& s = f.sections[size_t(f.textSection)];
  if (s.empty) return {};  // an empty text section hides texts
  std::string out;
  for (const Token& t : s.tokens) {
    if (t.kind == Tok::Text) out += text;
    if (t.kind == Tok::Literal) out += t.text;
  }
  return {std::move(out), s.color};
}

// Numbers and texts both use the number format id of the cell's style. Booleans show TRUE or FALSE
// and errors show their error text whatever the format, and blanks show nothing.
FormattedText formatCell(const Workbook& wb, const Sheet& sheet, size_t index) {
  const Cell& c = sheet.cells[index];
  switch (c.kind) {
    case CellKind::Number:
      return formatNumber(formatCodeOf(wb, wb.styleOf(sheet, index).numFmtId), c.number,
                          wb.date1904);
    case CellKind::Text:
      return formatText(formatCodeOf(wb, wb.styleOf(sheet, index).numFmtId), wb.text(c));
    case CellKind::Boolean:
      return {c.flag ? "TRUE" : "FALSE"};
    case CellKind::Error:
      return {std::string(errorText(static_cast<ErrorCode>(c.flag)))};
    case CellKind::Blank:
      break;
  }
  return {};
}

}  // namespace orvane::sheet
