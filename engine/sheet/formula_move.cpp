#include "sheet/formula_move.h"

#include "sheet/workbook.h"

namespace orvane::sheet {

namespace {

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '$' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

struct Part {
  bool absolute = false;
  int64_t value = 0;  // 0-based column or row
  bool present = false;
};

// A run such as "$B$7", "B7", "$B" or "7" split into its column and row parts; false when
// the run is not a reference of that shape.
bool splitReference(std::string_view run, Part& col, Part& row) {
  size_t i = 0;
  col = row = Part{};
  if (i < run.size() && run[i] == '$') col.absolute = true, ++i;
  size_t letters = 0;
  int64_t c = 0;
  while (i < run.size() && ((run[i] >= 'A' && run[i] <= 'Z') || (run[i] >= 'a' && run[i] <= 'z'))) {
    if (++letters > 3) return false;  // a name, not a column
    char ch = run[i] >= 'a' ? char(run[i] - 'a' + 'A') : run[i];
    c = c * 26 + (ch - 'A' + 1);
    ++i;
  }
  if (letters > 0)
    col.present = true, col.value = c - 1;
  else if (col.absolute)
    row.absolute = true, col.absolute = false;
  if (i < run.size() && run[i] == '$') {
    if (row.absolute || letters == 0) return false;
    row.absolute = true, ++i;
  }
  size_t digits = 0;
  int64_t r = 0;
  while (i < run.size() && run[i] >= '0' && run[i] <= '9' && digits < 8) {
    r = r * 10 + (run[i] - '0');
    ++i, ++digits;
  }
  if (i != run.size()) return false;
  if (digits > 0) {
    if (r == 0) return false;
    row.present = true, row.value = r - 1;
  }
  return col.present || row.present;
}

bool movePart(Part& p, int64_t offset, int64_t limit) {
  if (!p.present || p.absolute) return true;
  p.value += offset;
  return p.value >= 0 && p.value < limit;
}

std::string joinReference(const Part& col, const Part& row) {
  std::string out;
  if (col.present) {
    if (col.absolute) out += '$';
    out += columnName(uint32_t(col.value));
  }
  if (row.present) {
    if (row.absolute) out += '$';
    out += std::to_string(row.value + 1);
  }
  return out;
}

}  // namespace

std::string moveFormula(std::string_view text, int64_t rowOffset, int64_t colOffset) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {  // a string or a quoted sheet name, "" and '' escaped
      size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == c) {
          if (j + 1 < text.size() && text[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      out.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    if (c == '[') {  // structured references and external workbook numbers
      size_t depth = 0, j = i;
      for (; j < text.size(); ++j) {
        if (text[j] == '[') ++depth;
        if (text[j] == ']' && --depth == 0) break;
      }
      j = std::min(j + 1, text.size());
      out.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    if (!isNameChar(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && isNameChar(text[j])) ++j;
    std::string_view run = text.substr(i, j - i);
    const char next = j < text.size() ? text[j] : '\0';
    const char prev = i > 0 ? text[i - 1] : '\0';
    Part col, row;
    // A sheet name (before "!"), a function name (before "(") or a number is no reference.
    const bool candidate = next != '!' && next != '(' && splitReference(run, col, row);
    // Whole columns ("A:C") and whole rows ("2:5") are references only beside a colon.
    const bool partial = !(col.present && row.present);
    if (!candidate || (partial && next != ':' && prev != ':')) {
      out.append(run);
      i = j;
      continue;
    }
    if (movePart(col, colOffset, kMaxCols) && movePart(row, rowOffset, kMaxRows)) {
      out += joinReference(col, row);
    } else {
      out += "#REF!";
    }
    i = j;
  }
  return out;
}

}  // namespace orvane::sheet
