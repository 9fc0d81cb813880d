/*
 * Writes a workbook into the page's column-array buffer and reads such a buffer back into a
 * Workbook. Both functions derive every block offset from the three header counts by the same
 * arithmetic, so the two layouts agree only while those computations stay in step. The encoder
 * sizes the whole vector before writing anything. The decoder checks the derived sizes against the
 * buffer before it reads.
 */
#include "sheet/page_buffer.h"

#include <cstring>
#include <string>

namespace orvane::sheet {

namespace {

constexpr size_t kHeaderWords = 4;
constexpr size_t kSheetWords = 7;

// Rounds up to a multiple of 8 so the f64 values start aligned: 60 becomes 64, and 64 stays 64.
size_t padTo8(size_t n) { return (n + 7) & ~size_t(7); }

// memcpy reads and writes at any offset without alignment demands; the bytes are in the host's
// order.
template <typename T>
void put(std::vector<uint8_t>& out, size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T>
T get(std::span<const uint8_t> in, size_t at) {
  T value;
  std::memcpy(&value, in.data() + at, sizeof value);
  return value;
}

}  // namespace

std::vector<uint8_t> encodePageBuffer(const Workbook& wb) {
  const size_t sheetCount = wb.sheets.size();
  // Sheet names are stored as extra strings after the workbook's own, so sheet i is named by
  // string strings.size() + i.
  const size_t stringCount = wb.strings.size() + sheetCount;  // names go last
  size_t cellCount = 0;
  size_t textBytes = 0;
  for (const auto& s : wb.sheets) cellCount += s.cells.size(), textBytes += s.name.size();
  for (const auto& s : wb.strings) textBytes += s.size();

  const size_t sheetsAt = kHeaderWords * 4;
  const size_t offsetsAt = sheetsAt + sheetCount * kSheetWords * 4;
  // Example: one sheet, three strings in all (names included) and two cells. offsetsAt is 16 + 28
  // = 44, values start at padTo8(44 + 16) = 64, rows at 80, cols at 88, kinds at 96 and text at
  // 98.
  const size_t valuesAt = padTo8(offsetsAt + (stringCount + 1) * 4);
  const size_t rowsAt = valuesAt + cellCount * 8;
  const size_t colsAt = rowsAt + cellCount * 4;
  const size_t kindsAt = colsAt + cellCount * 4;
  const size_t textAt = kindsAt + cellCount;
  std::vector<uint8_t> out(textAt + textBytes);

  put<uint32_t>(out, 0, uint32_t(sheetCount));
  put<uint32_t>(out, 4, uint32_t(stringCount));
  put<uint32_t>(out, 8, uint32_t(cellCount));
  put<uint32_t>(out, 12, wb.date1904 ? 1u : 0u);

  size_t textPos = 0;
  size_t stringIndex = 0;
  auto addText = [&](std::string_view s) {
    put<uint32_t>(out, offsetsAt + stringIndex * 4, uint32_t(textPos));
    std::memcpy(out.data() + textAt + textPos, s.data(), s.size());
    textPos += s.size();
    ++stringIndex;
  };
  for (const auto& s : wb.strings) addText(s);
  for (const auto& s : wb.sheets) addText(s.name);
  // A closing offset after the last string lets the reader take string i as the bytes from
  // offsets[i] to offsets[i + 1].
  put<uint32_t>(out, offsetsAt + stringIndex * 4, uint32_t(textPos));

  size_t cell = 0;
  for (size_t i = 0; i < sheetCount; ++i) {
    const Sheet& sheet = wb.sheets[i];
    auto range = usedRange(sheet);
    int32_t words[kSheetWords] = {
        int32_t(wb.strings.size() + i),        range ? int32_t(range->firstRow) : -1,
        range ? int32_t(range->firstCol) : -1, range ? int32_t(range->lastRow) : -1,
        range ? int32_t(range->lastCol) : -1,  int32_t(cell),
        int32_t(sheet.cells.size()),
    };
    std::memcpy(out.data() + sheetsAt + i * kSheetWords * 4, words, sizeof words);
    for (const Cell& c : sheet.cells) {
      double value = 0;
      // A Blank cell keeps value 0. Boolean and Error both store flag, so only the kind byte tells
      // them apart.
      switch (c.kind) {
        case CellKind::Number:
          value = c.number;
          break;
        case CellKind::Text:
          value = c.text;
          break;
        case CellKind::Boolean:
        case CellKind::Error:
          value = c.flag;
          break;
        case CellKind::Blank:
          break;
      }
      put<double>(out, valuesAt + cell * 8, value);
      put<uint32_t>(out, rowsAt + cell * 4, c.row);
      put<uint32_t>(out, colsAt + cell * 4, c.col);
      out[kindsAt + cell] = static_cast<uint8_t>(c.kind);
      ++cell;
    }
  }
  return out;
}

Workbook decodePageBuffer(std::span<const uint8_t> in) {
  auto fail = [] { throw SheetError("Malformed workbook buffer from the page"); };
  // The counts are widened to 64 bits so the offset sums below cannot wrap for any 32-bit counts.
  // Every block before the text is checked to fit before anything is read.
  if (in.size() < kHeaderWords * 4) fail();
  const uint64_t sheetCount = get<uint32_t>(in, 0);
  const uint64_t stringCount = get<uint32_t>(in, 4);
  const uint64_t cellCount = get<uint32_t>(in, 8);
  const uint32_t flags = get<uint32_t>(in, 12);

  const uint64_t sheetsAt = kHeaderWords * 4;
  const uint64_t offsetsAt = sheetsAt + sheetCount * kSheetWords * 4;
  const uint64_t valuesAt = (offsetsAt + (stringCount + 1) * 4 + 7) & ~uint64_t(7);
  const uint64_t rowsAt = valuesAt + cellCount * 8;
  const uint64_t colsAt = rowsAt + cellCount * 4;
  const uint64_t kindsAt = colsAt + cellCount * 4;
  const uint64_t textAt = kindsAt + cellCount;
  if (textAt > in.size()) fail();
  const uint64_t textSize = in.size() - textAt;

  Workbook wb;
  wb.date1904 = flags & 1;
  wb.strings.reserve(stringCount);
  for (uint64_t i = 0; i < stringCount; ++i) {
    uint32_t from = get<uint32_t>(in, offsetsAt + i * 4);
    uint32_t to = get<uint32_t>(in, offsetsAt + (i + 1) * 4);
    // Each string must lie inside the text block, with its end not before its start.
    if (from > to || to > textSize) fail();
    wb.strings.emplace_back(reinterpret_cast<const char*>(in.data() + textAt + from), to - from);
  }
  for (uint64_t i = 0; i < sheetCount; ++i) {
    int32_t words[kSheetWords];
    std::memcpy(words, in.data() + sheetsAt + i * kSheetWords * 4, sizeof words);
    // Words 1 to 4, the used range, are not read; only the name index and the cell span are
    // checked.
    const int64_t name = words[0], first = words[5], count = words[6];
    if (name < 0 || uint64_t(name) >= stringCount || first < 0 || count < 0 ||
        uint64_t(first) + uint64_t(count) > cellCount)
      fail();
    Sheet sheet;
    // The name is copied from the decoded string table, which keeps the sheet names at its end as
    // well.
    sheet.name = wb.strings[size_t(name)];
    sheet.cells.reserve(size_t(count));
    for (int64_t k = first; k < first + count; ++k) {
      const double value = get<double>(in, valuesAt + k * 8);
      const uint32_t row = get<uint32_t>(in, rowsAt + k * 4);
      const uint32_t col = get<uint32_t>(in, colsAt + k * 4);
      const uint8_t kind = in[kindsAt + k];
      if (row >= kMaxRows || col >= kMaxCols) fail();
      switch (kind) {
        case 0:
          sheet.cells.push_back(Cell::makeNumber(row, uint16_t(col), value));
          break;
        case 1:
          // The negated comparison also rejects NaN, which fails both tests.
          if (!(value >= 0 && value < double(stringCount))) fail();
          sheet.cells.push_back(Cell::makeText(row, uint16_t(col), uint32_t(value)));
          break;
        case 2:
          sheet.cells.push_back(Cell::makeBoolean(row, uint16_t(col), value != 0));
          break;
        case 3:
          sheet.cells.push_back(
              Cell::makeError(row, uint16_t(col), static_cast<ErrorCode>(uint8_t(value))));
          break;
        case 4:
          sheet.cells.push_back(Cell::makeBlank(row, uint16_t(col)));
          break;
        default:
          fail();
      }
    }
    wb.sheets.push_back(std::move(sheet));
  }
  return wb;
}

}  // namespace orvane::sheet
