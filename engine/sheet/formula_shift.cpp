/*
 * Rewrites an A1 formula text as it reads when copied by a row and column offset. shiftFormula
 * walks the text once: copyQuoted copies quoted texts, quoted sheet names and bracketed parts
 * whole. Every other run of word characters that is not followed by "(" is tried first as a cell
 * reference by movedCell, then, before a colon, as one end of a whole-column or whole-row range by
 * movedLine; anything else is copied unchanged. A reference pushed off the grid is written as
 * #REF!.
 */
#include "sheet/formula_shift.h"

#include <optional>

#include "sheet/workbook.h"

namespace orvane::sheet {

namespace {

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '$' || c == '\\' || static_cast<uint8_t>(c) >= 0x80;
}

// Copies a delimited part ("text", 'sheet', [table]) with its doubled delimiters.
size_t copyQuoted(std::string_view f, size_t i, char close, std::string& out) {
  const size_t start = i++;
  while (i < f.size()) {
    if (f[i] == close) {
      // Only quotes escape by doubling; inside brackets the first "]" closes the part, so nested
      // brackets are not tracked. A missing closer copies to the end of the text.
      if (close != ']' && i + 1 < f.size() && f[i + 1] == close) {
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    ++i;
  }
  out.append(f.substr(start, i - start));
  return i;
}

struct Part {
  bool absolute;
  std::string_view text;
};

// "$AB" / "AB" → column index; "$12" / "12" → row index (0-based).
bool parseColumn(std::string_view s, uint32_t& col) {
  if (s.empty() || s.size() > 3) return false;
  col = 0;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return false;
    col = col * 26 + uint32_t(c - 'A' + 1);
  }
  // Letters count in base 26 from A = 1, so "AB" is 28 and the result 27; a column past kMaxCols
  // fails just like a non-letter does.
  if (col > kMaxCols) return false;
  --col;
  return true;
}

bool parseRow(std::string_view s, uint32_t& row) {
  if (s.empty() || s.size() > 7) return false;
  row = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    row = row * 10 + uint32_t(c - '0');
  }
  // Row 0 is no row, so "A0" is not a reference; the seven-digit bound stops long runs before any
  // range check.
  if (row == 0 || row > kMaxRows) return false;
  --row;
  return true;
}

// Leaves `out` unchanged when at + by falls outside [0, limit): row 0 moved by -1 fails.
bool moved(uint32_t at, int64_t by, uint32_t limit, uint32_t& out) {
  const int64_t v = int64_t(at) + by;
  if (v < 0 || v >= int64_t(limit)) return false;
  out = uint32_t(v);
  return true;
}

// A word that is a cell reference ("B$7"), moved; nothing when it is not one.
std::optional<std::string> movedCell(std::string_view w, int64_t rows, int64_t cols, bool& off) {
  size_t i = 0;
  const bool colAbs = i < w.size() && w[i] == '$';
  if (colAbs) ++i;
  const size_t letters = i;
  while (i < w.size() && ((w[i] >= 'A' && w[i] <= 'Z') || (w[i] >= 'a' && w[i] <= 'z'))) ++i;
  uint32_t col, row;
  // A word with no letters ("12"), more than three letters ("ABCD1") or no row digits ("SUM", "A")
  // is not a cell reference.
  if (!parseColumn(w.substr(letters, i - letters), col)) return std::nullopt;
  const bool rowAbs = i < w.size() && w[i] == '$';
  if (rowAbs) ++i;
  if (!parseRow(w.substr(i), row)) return std::nullopt;
  // The whole reference is built before `off` is read, so the caller writes either all of it or
  // #REF!: "A1" moved up one row sets off.
  if (!colAbs && !moved(col, cols, kMaxCols, col)) off = true;
  if (!rowAbs && !moved(row, rows, kMaxRows, row)) off = true;
  std::string out;
  if (colAbs) out += '$';
  out += columnName(col);
  if (rowAbs) out += '$';
  out += std::to_string(row + 1);
  return out;
}

// A whole-column ("$A") or whole-row ("12") part of a range such as A:C or 3:5.
std::optional<std::string> movedLine(std::string_view w, int64_t rows, int64_t cols, bool& off) {
  // A leading "$" keeps the part where it is; the rest is read first as a column, then as a row.
  const bool abs = !w.empty() && w[0] == '$';
  std::string_view body = abs ? w.substr(1) : w;
  uint32_t n;
  std::string out = abs ? "$" : "";
  if (parseColumn(body, n)) {
    if (!abs && !moved(n, cols, kMaxCols, n)) off = true;
    return out + columnName(n);
  }
  if (parseRow(body, n)) {
    if (!abs && !moved(n, rows, kMaxRows, n)) off = true;
    return out + std::to_string(n + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string shiftFormula(std::string_view f, int64_t rows, int64_t cols) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"') {
      i = copyQuoted(f, i, '"', out);
      continue;
    }
    if (c == '\'') {
      i = copyQuoted(f, i, '\'', out);
      continue;
    }
    if (c == '[') {
      i = copyQuoted(f, i, ']', out);
      continue;
    }
    if (!isWordChar(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < f.size() && isWordChar(f[end])) ++end;
    std::string_view word = f.substr(i, end - i);
    // A word before "(" is a function name and is never moved, even one shaped like a cell, such
    // as "LOG10(".
    const bool call = end < f.size() && f[end] == '(';
    bool off = false;
    if (!call) {
      // Example: "A1+$B$2" shifted one row and one column gives "B2+$B$2".
      if (auto cell = movedCell(word, rows, cols, off)) {
        out += off ? "#REF!" : *cell;
        i = end;
        continue;
      }
      // A range of whole columns or rows: both ends move, or the word stays as it is.
      if (end < f.size() && f[end] == ':') {
        size_t end2 = end + 1;
        while (end2 < f.size() && isWordChar(f[end2])) ++end2;
        auto a = movedLine(word, rows, cols, off);
        auto b = movedLine(f.substr(end + 1, end2 - end - 1), rows, cols, off);
        // Both ends must be of one kind, so "A:C" and "3:5" move and "A:5" stays as it is; "A:C"
        // shifted one column gives "B:D". With nothing after the colon, movedLine fails on the
        // empty end.
        const bool sameKind = a && b &&
                              (word.back() >= '0' && word.back() <= '9') ==
                                  (f[end2 - 1] >= '0' && f[end2 - 1] <= '9');
        if (sameKind) {
          out += off ? "#REF!" : *a + ":" + *b;
          i = end2;
          continue;
        }
      }
    }
    out.append(word);
    i = end;
  }
  return out;
}

}  // namespace orvane::sheet
