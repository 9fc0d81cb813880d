/*
 * Rebuilds formula text from a BIFF8 token list, which is in postfix order. A Decoder reads the
 * tokens with one Reader and pushes each operand's text onto a stack; operators and calls pop
 * their operands and push the combined text, with parentheses chosen from each operand's
 * precedence. Array constants and cached areas keep their data in a second byte list, which a
 * second Reader walks in the order the tokens reach it. Names, 3-D references and sheet names are
 * resolved through the FormulaContext. decodeFormula gives nothing for an empty list, a token it
 * cannot read, or a list that does not end with exactly one operand.
 */
#include "sheet/biff_formula.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "text/text_codec.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

namespace {

// Excel refuses formula texts longer than this; it also keeps damaged token lists from
// building huge texts.
constexpr size_t kMaxFormulaText = 8192;
// The BIFF8 grid; relative offsets wrap around it, so row 0 with an offset of -1 lands on row
// 65535.
constexpr uint32_t kBiffRows = 65536;
constexpr uint32_t kBiffCols = 256;

// Binding strength of what an operand's text ends up as: an operand whose top operator
// binds less than the operator applied to it needs parentheses.
enum Precedence : int {
  // Ordered from loosest to tightest binding, starting at 1 and rising by one, so plain integer
  // comparison gives binding order.
  kCompare = 1,
  kConcat,
  kAddSub,
  kMulDiv,
  kPower,
  kPercent,
  kUnary,
  kUnion,
  kIntersect,
  kRange,
  kAtom,
};

// One stack entry: the text so far and the precedence of its outermost operator; literals,
// references and calls stay kAtom and never get parentheses.
struct Operand {
  std::string text;
  int precedence = kAtom;
};

std::string parenthesised(const Operand& o) { return "(" + o.text + ")"; }

// Little-endian cursor over a byte span. Only has() checks bounds, so each caller checks has() for
// the width it is about to read.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : b_(bytes) {}
  // Written as a subtraction from the remaining size so a large n cannot overflow; this relies on
  // pos_ never passing the end.
  bool has(size_t n) const { return n <= b_.size() - pos_; }
  bool atEnd() const { return pos_ >= b_.size(); }
  uint8_t u8() { return b_[pos_++]; }
  uint16_t u16() {
    uint16_t v = uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  double f64() {
    double v;
    std::memcpy(&v, &b_[pos_], 8);
    pos_ += 8;
    return v;
  }
  void skip(size_t n) { pos_ += n; }
  // A string of `count` characters, 8-bit or UTF-16 as the option byte before it says.
  bool chars(size_t count, std::string& out) {
    if (!has(1)) return false;
    // The low bit of the option byte selects two-byte units. Narrow bytes also go through the
    // UTF-16 decoder as units 0x00–0xFF, and nothing is decoded when the bytes run short.
    const bool wide = u8() & 0x01;
    if (!has(count * (wide ? 2 : 1))) return false;
    text::Utf16Decoder decoder(out);
    for (size_t i = 0; i < count; ++i) decoder.push(wide ? u16() : u8());
    decoder.finish();
    return true;
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

// Formula string literal with inner quotes doubled: a"b becomes "a""b".
std::string quotedText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// Formula text cannot spell infinities or NaN, so they show as #NUM!; otherwise the shortest text,
// with any 'e' exponent marker upper-cased.
std::string numberText(double v) {
  if (!std::isfinite(v)) return "#NUM!";
  std::string s = text::shortestNumberText(v);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

class Decoder {
 public:
  Decoder(std::span<const uint8_t> tokens, std::span<const uint8_t> extra,
          const FormulaContext& context, uint32_t row, uint32_t col)
      : in_(tokens), extra_(extra), ctx_(context), row_(row), col_(col) {}

  // Every token must succeed, and exactly one operand, the whole formula, must remain; an empty
  // stack or leftover operands mean the tokens are damaged.
  std::optional<std::string> run() {
    while (!in_.atEnd()) {
      if (!step()) return std::nullopt;
    }
    if (stack_.size() != 1) return std::nullopt;
    return std::move(stack_.back().text);
  }

 private:
  // Caps each piece at kMaxFormulaText, so nested operators cannot grow the text without bound; a
  // refused push fails the whole decode.
  bool push(std::string text, int precedence = kAtom) {
    if (text.size() > kMaxFormulaText) return false;
    stack_.push_back(Operand{std::move(text), precedence});
    return true;
  }

  bool binary(std::string_view op, int precedence) {
    if (stack_.size() < 2) return false;
    Operand right = std::move(stack_.back());
    stack_.pop_back();
    Operand left = std::move(stack_.back());
    stack_.pop_back();
    // Left-associative: an equal binding needs parentheses on the right only.
    std::string text = left.precedence < precedence ? parenthesised(left) : std::move(left.text);
    text += op;
    text += right.precedence <= precedence ? parenthesised(right) : right.text;
    return push(std::move(text), precedence);
  }

  bool prefix(char op) {
    if (stack_.empty()) return false;
    Operand& o = stack_.back();
    // kUnary binds tighter than kPower, so "-2" under ^ gets no parentheses and reads -2^2; a sum
    // under minus becomes -(1+2).
    o.text = std::string(1, op) + (o.precedence < kUnary ? parenthesised(o) : o.text);
    o.precedence = kUnary;
    return true;
  }

  bool percent() {
    if (stack_.empty()) return false;
    Operand& o = stack_.back();
    // Percent is postfix; only a looser operand is wrapped, so "1+2" becomes (1+2)%.
    if (o.precedence < kPercent) o.text = parenthesised(o);
    o.text += '%';
    o.precedence = kPercent;
    return true;
  }

  // name(args): the last `count` operands, a union among them in parentheses, since its
  // comma would otherwise read as an argument separator.
  bool call(std::string_view name, size_t count) {
    // The arguments are the top count operands in stack order; a count of zero gives name().
    if (stack_.size() < count) return false;
    std::string text(name);
    text += '(';
    for (size_t i = stack_.size() - count; i < stack_.size(); ++i) {
      if (i != stack_.size() - count) text += ',';
      const Operand& o = stack_[i];
      text += o.precedence == kUnion ? parenthesised(o) : o.text;
    }
    text += ')';
    stack_.resize(stack_.size() - count);
    return push(std::move(text));
  }

  // A cell of a relative token (tRefN, tAreaN) counts from the formula's cell.
  std::string cell(uint16_t rowField, uint16_t colField, bool offsets) const {
    // Bits 15 and 14 of the column field flag a relative row and a relative column; the low 14
    // bits hold the column.
    const bool rowRelative = colField & 0x8000, colRelative = colField & 0x4000;
    uint32_t r = rowField, c = colField & 0x3FFF;
    // In relative tokens the row field is a signed offset. Row 5 with offset -7 wraps to 65534 and
    // shows as row 65535.
    if (offsets && rowRelative) r = (row_ + uint32_t(int16_t(rowField))) % kBiffRows;
    if (offsets && colRelative) {
      // Shifting left 18 and then arithmetic right 18 sign-extends the 14-bit field, so 0x3FFF
      // becomes -1.
      const int32_t delta = int32_t(c << 18) >> 18;  // 14-bit signed
      c = uint32_t(int32_t(col_) + delta) % kBiffCols;
    }
    // Folds an absolute column above 255 onto the 256 BIFF columns.
    if (c >= kBiffCols) c %= kBiffCols;
    std::string out;
    if (!colRelative) out += '$';
    out += columnName(c);
    if (!rowRelative) out += '$';
    // Rows are 0-based in the token, 1-based in the text.
    out += std::to_string(r + 1);
    return out;
  }

  bool readCell(bool offsets, std::string& out) {
    if (!in_.has(4)) return false;
    uint16_t r = in_.u16(), c = in_.u16();
    out = cell(r, c, offsets);
    return true;
  }

  // The token holds first row, last row, first column, last column; both corners get the same
  // relative handling.
  bool readArea(bool offsets, std::string& out) {
    if (!in_.has(8)) return false;
    uint16_t r1 = in_.u16(), r2 = in_.u16(), c1 = in_.u16(), c2 = in_.u16();
    out = cell(r1, c1, offsets) + ":" + cell(r2, c2, offsets);
    return true;
  }

  // "Sheet1!" for a 3-D reference into this workbook; nothing for another workbook.
  std::optional<std::string> sheetPrefix(uint16_t ixti, bool& deleted) const {
    deleted = false;
    if (ixti >= ctx_.externSheets.size()) return std::nullopt;
    const auto& x = ctx_.externSheets[ixti];
    // Only a reference into this workbook resolves; the whole token then fails.
    if (x.supBook >= ctx_.supBooks.size() || !ctx_.supBooks[x.supBook].self) return std::nullopt;
    if (x.firstSheet == 0xFFFE) return std::string();  // the workbook itself
    if (x.firstSheet >= ctx_.sheetNames.size() || x.lastSheet >= ctx_.sheetNames.size()) {
      deleted = true;
      return std::string();
    }
    std::string name = ctx_.sheetNames[x.firstSheet];
    // A sheet range becomes First:Last quoted as a whole, so sheets Jan and Mar give 'Jan:Mar'!,
    // because ':' makes the name non-plain.
    if (x.lastSheet != x.firstSheet) name += ":" + ctx_.sheetNames[x.lastSheet];
    return formulaSheetName(name) + "!";
  }

  bool arrayConstant() {
    if (!extra_.has(3)) return false;
    // Column and row counts are stored minus one, as one byte and two bytes; values follow row by
    // row, each as a type byte and its data.
    const size_t cols = size_t(extra_.u8()) + 1;
    const size_t rows = size_t(extra_.u16()) + 1;
    std::string text = "{";
    for (size_t r = 0; r < rows; ++r) {
      if (r) text += ';';
      for (size_t c = 0; c < cols; ++c) {
        if (c) text += ',';
        if (!extra_.has(1)) return false;
        switch (extra_.u8()) {
          // An empty value still takes 8 bytes of data but adds nothing between its separators.
          case 0x00:  // empty
            if (!extra_.has(8)) return false;
            extra_.skip(8);
            break;
          case 0x01:
            if (!extra_.has(8)) return false;
            text += numberText(extra_.f64());
            break;
          case 0x02: {
            if (!extra_.has(2)) return false;
            std::string s;
            if (!extra_.chars(extra_.u16(), s)) return false;
            text += quotedText(s);
            break;
          }
          case 0x04:
            if (!extra_.has(8)) return false;
            // Booleans and errors use one byte of an 8-byte slot; the other seven are skipped.
            text += extra_.u8() ? "TRUE" : "FALSE";
            extra_.skip(7);
            break;
          case 0x10:
            if (!extra_.has(8)) return false;
            text += errorText(static_cast<ErrorCode>(extra_.u8()));
            extra_.skip(7);
            break;
          default:
            return false;
        }
        // Checked after every value, so one huge constant cannot pass the cap before push sees it.
        if (text.size() > kMaxFormulaText) return false;
      }
    }
    text += '}';
    return push(std::move(text));
  }

  bool attribute() {
    // tAttr: a kind byte and two data bytes. Only the one-argument SUM changes the stack; the
    // other known kinds carry nothing to show, and unknown kinds fail.
    if (!in_.has(3)) return false;
    const uint8_t kind = in_.u8();
    const uint16_t data = in_.u16();
    switch (kind) {
      case 0x04:  // choose: a jump table follows
        // The choose jump table holds data+1 two-byte offsets.
        if (!in_.has((size_t(data) + 1) * 2)) return false;
        in_.skip((size_t(data) + 1) * 2);
        return true;
      case 0x10:  // SUM of one argument
        return call("SUM", 1);
      case 0x01:  // volatile
      case 0x02:  // if
      case 0x08:  // skip
      case 0x20:
      case 0x40:  // spaces and line breaks are left out
      case 0x41:
        return true;
      default:
        return false;
    }
  }

  std::optional<std::string> externName(uint16_t ixti, uint16_t index) const {
    if (ixti >= ctx_.externSheets.size()) return std::nullopt;
    const uint16_t book = ctx_.externSheets[ixti].supBook;
    if (book >= ctx_.supBooks.size()) return std::nullopt;
    const auto& s = ctx_.supBooks[book];
    // For this workbook the index is 1-based into the defined names; for another book only add-in
    // names resolve.
    if (s.self) {
      if (index == 0 || index > ctx_.names.size()) return std::nullopt;
      return ctx_.names[index - 1];
    }
    if (!s.addIn || index == 0 || index > s.externNames.size()) return std::nullopt;
    return s.externNames[index - 1];
  }

  // Functions new in the first SpreadsheetML version reach BIFF8 as names with the
  // "_xlfn." prefix, but are written without it there; later ones keep it in both.
  static std::string spreadsheetMlFunctionName(const std::string& name) {
    static constexpr std::string_view kPrefix = "_xlfn.";
    static constexpr std::string_view kNative[] = {
        "AVERAGEIF",        "AVERAGEIFS",    "COUNTIFS",     "IFERROR",
        "SUMIFS",           "CUBEKPIMEMBER", "CUBEMEMBER",   "CUBEMEMBERPROPERTY",
        "CUBERANKEDMEMBER", "CUBESET",       "CUBESETCOUNT", "CUBEVALUE"};
    // Example: _xlfn.iferror becomes IFERROR (upper-cased), while _xlfn.CONCAT keeps its prefix
    // and case.
    if (!std::string_view(name).starts_with(kPrefix)) return name;
    std::string bare = name.substr(kPrefix.size());
    for (char& c : bare) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (auto native : kNative)
      if (bare == native) return bare;
    return name;
  }

  // The first switch covers tokens without class bits. From 0x20 to 0x7F, bits 5 and 6 hold the
  // token class, so the id is folded to its 0x20 form and every class form decodes alike.
  bool step() {
    const uint8_t ptg = in_.u8();
    switch (ptg) {
      case 0x03:
        return binary("+", kAddSub);
      case 0x04:
        return binary("-", kAddSub);
      case 0x05:
        return binary("*", kMulDiv);
      case 0x06:
        return binary("/", kMulDiv);
      case 0x07:
        return binary("^", kPower);
      case 0x08:
        return binary("&", kConcat);
      case 0x09:
        return binary("<", kCompare);
      case 0x0A:
        return binary("<=", kCompare);
      case 0x0B:
        return binary("=", kCompare);
      case 0x0C:
        return binary(">=", kCompare);
      case 0x0D:
        return binary(">", kCompare);
      case 0x0E:
        return binary("<>", kCompare);
      case 0x0F:
        return binary(" ", kIntersect);
      case 0x10:
        return binary(",", kUnion);
      case 0x11:
        return binary(":", kRange);
      case 0x12:
        return prefix('+');
      case 0x13:
        return prefix('-');
      case 0x14:
        return percent();
      case 0x15:
        if (stack_.empty()) return false;
        // An explicit parenthesis from the source; the result counts as an atom, so no further
        // parentheses are added around it.
        stack_.back().text = parenthesised(stack_.back());
        stack_.back().precedence = kAtom;
        return true;
      case 0x16:
        // A missing argument adds empty text, as in IF(A1,,2).
        return push(std::string());
      case 0x17: {
        if (!in_.has(1)) return false;
        std::string s;
        return in_.chars(in_.u8(), s) && push(quotedText(s));
      }
      case 0x19:
        return attribute();
      case 0x1C:
        if (!in_.has(1)) return false;
        return push(std::string(errorText(static_cast<ErrorCode>(in_.u8()))));
      case 0x1D:
        if (!in_.has(1)) return false;
        return push(in_.u8() ? "TRUE" : "FALSE");
      case 0x1E:
        if (!in_.has(2)) return false;
        // The integer token is unsigned, 0 to 65535.
        return push(std::to_string(in_.u16()));
      case 0x1F:
        if (!in_.has(8)) return false;
        return push(numberText(in_.f64()));
      default:
        break;
    }
    if (ptg < 0x20 || ptg >= 0x80) return false;  // tExp, tTbl, extended and unknown tokens
    switch ((ptg & 0x1F) | 0x20) {
      case 0x20:  // array constant: its values follow the tokens
        // Seven unused bytes follow tArray; its values come from the extra list in token order.
        if (!in_.has(7)) return false;
        in_.skip(7);
        return arrayConstant();
      case 0x21: {
        if (!in_.has(2)) return false;
        const BuiltinFunction* f = builtinFunction(in_.u16());
        // A negative count marks a variable-argument function, which this fixed-count token cannot
        // carry.
        if (!f || f->arguments < 0) return false;
        return call(f->name, size_t(f->arguments));
      }
      case 0x22: {
        if (!in_.has(3)) return false;
        // The top bits of the count and the index are masked off before use.
        const size_t count = in_.u8() & 0x7F;
        const uint16_t index = in_.u16() & 0x7FFF;
        if (index == 255) {
          // A function by name: the name is the first operand.
          if (count == 0 || stack_.size() < count) return false;
          // With count 3 the name is taken and two arguments go to the call; erase removes the
          // moved-from slot.
          Operand name = std::move(stack_[stack_.size() - count]);
          stack_.erase(stack_.end() - std::ptrdiff_t(count));
          return call(spreadsheetMlFunctionName(name.text), count - 1);
        }
        const BuiltinFunction* f = builtinFunction(index);
        return f && call(f->name, count);
      }
      case 0x23: {
        if (!in_.has(4)) return false;
        const uint16_t index = in_.u16();
        in_.skip(2);
        // Defined names are 1-based; the two skipped bytes are not used.
        if (index == 0 || index > ctx_.names.size()) return false;
        return push(ctx_.names[index - 1]);
      }
      case 0x24:
      case 0x2C: {
        std::string ref;
        // tRefN and its class forms, whose low bits are 0x0C, count from the formula cell.
        return readCell(ptg == 0x2C || (ptg & 0x1F) == 0x0C, ref) && push(std::move(ref));
      }
      case 0x25:
      case 0x2D: {
        std::string ref;
        return readArea((ptg & 0x1F) == 0x0D, ref) && push(std::move(ref));
      }
      case 0x26:  // tMemArea: the areas it caches follow the tokens
        if (!in_.has(6)) return false;
        in_.skip(6);
        if (!extra_.has(2)) return false;
        {
          // A count, then that many 8-byte rectangles are skipped from the extra list; nothing is
          // pushed.
          const size_t n = extra_.u16();
          if (!extra_.has(n * 8)) return false;
          extra_.skip(n * 8);
        }
        return true;
      case 0x27:  // tMemErr, tMemNoMem: the subexpression follows in place
      case 0x28:
        if (!in_.has(6)) return false;
        in_.skip(6);
        return true;
      case 0x29:  // tMemFunc
        if (!in_.has(2)) return false;
        in_.skip(2);
        return true;
      case 0x2A:
        if (!in_.has(4)) return false;
        in_.skip(4);
        // A reference whose target is gone still consumes its bytes and shows as #REF!.
        return push("#REF!");
      case 0x2B:
        if (!in_.has(8)) return false;
        in_.skip(8);
        return push("#REF!");
      case 0x39: {
        if (!in_.has(6)) return false;
        const uint16_t ixti = in_.u16(), index = in_.u16();
        in_.skip(2);
        auto name = externName(ixti, index);
        return name && push(std::move(*name));
      }
      case 0x3A:
      case 0x3B: {
        if (!in_.has(2)) return false;
        bool deleted;
        auto prefix = sheetPrefix(in_.u16(), deleted);
        std::string ref;
        const bool area = (ptg & 0x1F) == 0x1B;
        // 3-D references read their cells without offsets; a reference to another workbook fails
        // the decode.
        if (!prefix || !(area ? readArea(false, ref) : readCell(false, ref))) return false;
        // A deleted sheet range shows as #REF! after its cell bytes have been consumed.
        return push(deleted ? "#REF!" : *prefix + ref);
      }
      case 0x3C:
      case 0x3D: {
        // The reference form has two index bytes plus four cell bytes; the area form has two plus
        // eight.
        const size_t size = (ptg & 0x1F) == 0x1C ? 6 : 10;
        if (!in_.has(size)) return false;
        in_.skip(size);
        return push("#REF!");
      }
      default:
        return false;
    }
  }

  Reader in_;
  Reader extra_;
  const FormulaContext& ctx_;
  uint32_t row_, col_;
  std::vector<Operand> stack_;
};

bool isPlainSheetName(std::string_view name) {
  if (name.empty()) return false;
  const char first = name.front();
  if (first >= '0' && first <= '9') return false;
  for (char c : name) {
    // Bytes at 0x80 and above are allowed, so non-ASCII UTF-8 names can stay unquoted.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                        static_cast<uint8_t>(c) >= 0x80;
    if (!letter && !(c >= '0' && c <= '9') && c != '.') return false;
  }
  // A name that reads as a cell reference ("A1", "R1C1") would be taken for one.
  if (parseCellRef(name)) return false;
  // R1C1-style names made only of R, C and digits, such as RC or R2C3, are quoted too.
  if ((first == 'R' || first == 'r' || first == 'C' || first == 'c') &&
      name.find_first_not_of("RrCc0123456789") == std::string_view::npos)
    return false;
  return true;
}

}  // namespace

// Quotes every name that is not plain and doubles inner apostrophes: O'Neil becomes 'O''Neil'; an
// empty name becomes ''.
std::string formulaSheetName(std::string_view name) {
  if (isPlainSheetName(name)) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// row and col are the formula cell's 0-based position, used only by relative tokens.
std::optional<std::string> decodeFormula(std::span<const uint8_t> tokens,
                                         std::span<const uint8_t> extra,
                                         const FormulaContext& context, uint32_t row,
                                         uint32_t col) {
  if (tokens.empty()) return std::nullopt;
  return Decoder(tokens, extra, context, row, col).run();
}

}  // namespace orvane::sheet
