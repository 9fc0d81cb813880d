#include "sheet/biff_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/biff_formulas.h"
#include "sheet/biff_styles.h"
#include "sheet/codepages/code_page.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

namespace rec {
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kMulBlank = 0x00BE;
constexpr uint16_t kBof = 0x0809;
}  // namespace rec

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
double f64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);  // little-endian on every target we build for
  return v;
}

double rkValue(uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = double(int32_t(rk) >> 2);
  } else {
    uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 0x01) ? v / 100 : v;
}

struct Record {
  uint16_t type;
  std::span<const uint8_t> data;
  size_t offset;  // of the record header in the stream
};

class RecordReader {
 public:
  RecordReader(std::span<const uint8_t> stream, size_t offset) : s_(stream), pos_(offset) {}
  bool next(Record& r) {
    if (pos_ + 4 > s_.size()) return false;
    uint16_t type = u16(&s_[pos_]);
    uint16_t len = u16(&s_[pos_ + 2]);
    if (pos_ + 4 + len > s_.size()) return false;  // a truncated record ends the stream
    r = Record{type, s_.subspan(pos_ + 4, len), pos_};
    pos_ += 4 + size_t(len);
    return true;
  }
  // The record after the current one, without consuming it.
  bool peek(Record& r) {
    size_t saved = pos_;
    bool ok = next(r);
    pos_ = saved;
    return ok;
  }

 private:
  std::span<const uint8_t> s_;
  size_t pos_;
};

// Reads data that continues over CONTINUE records. Inside a string's characters each
// continuation begins with a fresh option byte saying whether the rest is 8 or 16 bits.
class ContinuedData {
 public:
  void add(std::span<const uint8_t> segment) { segments_.push_back(segment); }
  bool atEnd() {
    settle();
    return seg_ >= segments_.size();
  }
  bool readU8(uint8_t& v) {
    settle();
    if (seg_ >= segments_.size()) return false;
    v = segments_[seg_][off_++];
    return true;
  }
  bool readU16(uint16_t& v) {
    uint8_t a, b;
    if (!readU8(a) || !readU8(b)) return false;
    v = uint16_t(a | (b << 8));
    return true;
  }
  bool readU32(uint32_t& v) {
    uint16_t a, b;
    if (!readU16(a) || !readU16(b)) return false;
    v = uint32_t(a) | (uint32_t(b) << 16);
    return true;
  }
  bool skip(uint64_t n) {
    while (n > 0) {
      settle();
      if (seg_ >= segments_.size()) return false;
      uint64_t here = std::min<uint64_t>(n, segments_[seg_].size() - off_);
      off_ += static_cast<size_t>(here);
      n -= here;
    }
    return true;
  }
  // `count` characters; at each segment boundary inside them a new option byte.
  bool readChars(uint32_t count, bool highByte, std::string& out) {
    text::Utf16Decoder decoder(out);
    while (count > 0) {
      if (seg_ >= segments_.size()) return false;
      if (off_ >= segments_[seg_].size()) {
        ++seg_, off_ = 0;
        if (seg_ >= segments_.size() || segments_[seg_].empty()) return false;
        highByte = segments_[seg_][off_++] & 0x01;
        continue;
      }
      auto seg = segments_[seg_];
      size_t width = highByte ? 2 : 1;
      size_t here = std::min<size_t>(count, (seg.size() - off_) / width);
      if (here == 0) return false;  // half a character before the boundary
      for (size_t i = 0; i < here; ++i, off_ += width) {
        decoder.push(highByte ? u16(&seg[off_]) : seg[off_]);
      }
      count -= static_cast<uint32_t>(here);
    }
    decoder.finish();
    return true;
  }
  // XLUnicodeRichExtendedString (the SST entry form; also LABEL/STRING without runs).
  bool readUnicodeString(bool longLength, std::string& out) {
    uint32_t cch;
    if (longLength) {
      uint16_t n;
      if (!readU16(n)) return false;
      cch = n;
    } else {
      uint8_t n;
      if (!readU8(n)) return false;
      cch = n;
    }
    uint8_t flags;
    if (!readU8(flags)) return false;
    uint16_t runs = 0;
    uint32_t extSize = 0;
    if ((flags & 0x08) && !readU16(runs)) return false;
    if ((flags & 0x04) && !readU32(extSize)) return false;
    if (!readChars(cch, flags & 0x01, out)) return false;
    return skip(uint64_t(runs) * 4) && skip(extSize);
  }

 private:
  void settle() {
    while (seg_ < segments_.size() && off_ >= segments_[seg_].size()) ++seg_, off_ = 0;
  }
  std::vector<std::span<const uint8_t>> segments_;
  size_t seg_ = 0, off_ = 0;
};

struct BoundSheet {
  uint32_t offset;
  uint8_t kind;  // 0 worksheet, 1 macro sheet, 2 chart, 6 VBA module
  std::string name;
  std::span<const uint8_t> codePageName;  // BIFF5: decoded once the code page is known
};

// BIFF8 stores texts as UTF-16 (or its 8-bit compressed form); BIFF5 as bytes in the
// workbook's code page.
struct Format {
  bool biff8 = true;
  uint16_t codePage = 1252;
};

// A BIFF5 text: a length of `lengthBytes` bytes, then that many bytes in the code page.
// Nothing when the record ends before the text does.
bool readByteText(std::span<const uint8_t> data, size_t at, size_t lengthBytes,
                  const Format& format, std::string& out) {
  if (at + lengthBytes > data.size()) return false;
  const size_t count = lengthBytes == 1 ? data[at] : u16(&data[at]);
  at += lengthBytes;
  if (count > data.size() - at) return false;
  appendCodePageText(out, data.subspan(at, count), format.codePage);
  return true;
}

// Gathers a record's data and the CONTINUE records that follow it.
ContinuedData gather(const Record& first, RecordReader& reader) {
  ContinuedData data;
  data.add(first.data);
  Record r;
  while (reader.peek(r) && r.type == rec::kContinue) {
    reader.next(r);
    data.add(r.data);
  }
  return data;
}

// The format the stream's first BOF record names: BIFF8 (0x0600) or BIFF5 (0x0500, Excel
// 5 and 95); older versions are refused.
Format checkBof(std::span<const uint8_t> stream, size_t offset) {
  RecordReader reader(stream, offset);
  Record r;
  if (!reader.next(r) ||
      (r.type != rec::kBof && r.type != 0x0409 && r.type != 0x0209 && r.type != 0x0009))
    throw SheetError("Not a legacy workbook: the stream does not begin with a BOF record");
  const uint16_t version = r.type == rec::kBof && r.data.size() >= 4 ? u16(r.data.data()) : 0;
  if (version != 0x0600 && version != 0x0500)
    throw SheetError(
        "Unsupported legacy workbook: only BIFF5 and BIFF8 (Excel 5 and later) are read");
  return Format{version == 0x0600};
}

// `budget` counts the records every sheet may still visit together. Sheet substreams do
// not overlap in a sound file, so it never runs out there; damaged offsets that point
// into each other would otherwise make reading quadratic.
void readSheetStream(std::span<const uint8_t> stream, size_t offset, const Format& format,
                     Workbook& wb, uint32_t sharedCount, Sheet& sheet, size_t& budget,
                     BiffSheetFormulas* formulas) {
  RecordReader reader(stream, offset);
  Record r;
  if (!reader.next(r) || r.type != rec::kBof) return;  // an offset to nowhere: no cells
  int nested = 0;                                      // embedded chart substreams
  // Every cell record names its cell format (XF) after the row and column.
  auto add = [&](const Cell& c, uint16_t xf) {
    if (c.col < kMaxCols) sheet.appendCell(c, xf);  // cells past the grid are dropped
  };
  auto valid = [&](size_t need) { return r.data.size() >= need; };
  BiffLayoutReader layout(format.biff8);
  while (reader.next(r)) {
    if (budget-- == 0) throw SheetError("Damaged workbook: its sheets overlap in the stream");
    const uint8_t* d = r.data.data();
    if (r.type == rec::kBof) {
      ++nested;
      continue;
    }
    if (r.type == rec::kEof) {
      if (nested-- == 0) break;
      continue;
    }
    if (nested > 0) continue;
    if (layout.take(r.type, r.data, sheet)) continue;
    switch (r.type) {
      case rec::kDimensions:
        if (!format.biff8) {
          if (valid(8)) {
            uint16_t firstRow = u16(d), endRow = u16(d + 2), firstCol = u16(d + 4),
                     endCol = u16(d + 6);
            if (endRow > firstRow && endCol > firstCol && endCol <= kMaxCols)
              sheet.recordedRange =
                  Range{firstRow, firstCol, uint32_t(endRow - 1), uint32_t(endCol - 1)};
          }
        } else if (valid(12)) {
          uint32_t firstRow = u32(d), endRow = u32(d + 4);
          uint16_t firstCol = u16(d + 8), endCol = u16(d + 10);
          if (endRow > firstRow && endCol > firstCol && endRow <= kMaxRows && endCol <= kMaxCols)
            sheet.recordedRange = Range{firstRow, firstCol, endRow - 1, uint32_t(endCol - 1)};
        }
        break;
      case rec::kLabelSst:
        if (valid(10)) {
          uint32_t index = u32(d + 6);
          if (index < sharedCount) add(Cell::makeText(u16(d), u16(d + 2), index), u16(d + 4));
        }
        break;
      case rec::kLabel:
      case rec::kRString:
        if (!format.biff8) {
          std::string s;
          if (valid(8) && readByteText(r.data, 6, 2, format, s))
            add(Cell::makeText(u16(d), u16(d + 2), wb.addString(std::move(s))), u16(d + 4));
        } else if (valid(9)) {
          ContinuedData text;
          text.add(r.data.subspan(6));
          std::string s;
          uint16_t cch = u16(d + 6);
          uint8_t flags = d[8];
          text.skip(3);
          if (text.readChars(cch, flags & 0x01, s))
            add(Cell::makeText(u16(d), u16(d + 2), wb.addString(std::move(s))), u16(d + 4));
        }
        break;
      case rec::kNumber:
        if (valid(14)) add(Cell::makeNumber(u16(d), u16(d + 2), f64(d + 6)), u16(d + 4));
        break;
      case rec::kRk:
        if (valid(10)) add(Cell::makeNumber(u16(d), u16(d + 2), rkValue(u32(d + 6))), u16(d + 4));
        break;
      case rec::kMulRk:
        if (valid(6)) {
          uint16_t row = u16(d), col = u16(d + 2);
          size_t count = (r.data.size() - 6) / 6;
          for (size_t i = 0; i < count && col + i < kMaxCols; ++i) {
            add(Cell::makeNumber(row, uint16_t(col + i), rkValue(u32(d + 4 + i * 6 + 2))),
                u16(d + 4 + i * 6));
          }
        }
        break;
      case rec::kBoolErr:
        if (valid(8)) {
          if (d[7]) {
            add(Cell::makeError(u16(d), u16(d + 2), static_cast<ErrorCode>(d[6])), u16(d + 4));
          } else {
            add(Cell::makeBoolean(u16(d), u16(d + 2), d[6] != 0), u16(d + 4));
          }
        }
        break;
      case rec::kFormula:
        if (valid(20)) {
          uint16_t row = u16(d), col = u16(d + 2), xf = u16(d + 4);
          const uint8_t* result = d + 6;
          if (formulas) formulas->formula(r.data);  // its text is decoded with the sheet's
          if (u16(result + 6) != 0xFFFF) {
            add(Cell::makeNumber(row, col, f64(result)), xf);
            break;
          }
          switch (result[0]) {
            case 0: {  // a text result, in the STRING record that follows
              Record s;
              while (reader.peek(s) && s.type != rec::kString &&
                     (s.type == 0x04BC /* SHRFMLA */ || s.type == 0x0221 /* ARRAY */ ||
                      s.type == 0x0236 /* TABLE */)) {
                reader.next(s);
                if (formulas) formulas->part(s.type, s.data);
              }
              if (reader.peek(s) && s.type == rec::kString) {
                reader.next(s);
                std::string value;
                bool complete = false;
                if (format.biff8) {
                  ContinuedData text = gather(s, reader);
                  complete = text.readUnicodeString(true, value);
                } else {
                  complete = readByteText(s.data, 0, 2, format, value);
                }
                if (complete) add(Cell::makeText(row, col, wb.addString(std::move(value))), xf);
              }
              break;
            }
            case 1:
              add(Cell::makeBoolean(row, col, result[2] != 0), xf);
              break;
            case 2:
              add(Cell::makeError(row, col, static_cast<ErrorCode>(result[2])), xf);
              break;
            case 3:
              add(Cell::makeText(row, col, wb.addString(std::string())), xf);
              break;
          }
        }
        break;
      case rec::kBlank:
        if (valid(6)) add(Cell::makeBlank(u16(d), u16(d + 2)), u16(d + 4));
        break;
      case rec::kMulBlank:
        if (valid(6)) {
          uint16_t row = u16(d), col = u16(d + 2);
          size_t count = (r.data.size() - 6) / 2;
          for (size_t i = 0; i < count && col + i < kMaxCols; ++i)
            add(Cell::makeBlank(row, uint16_t(col + i)), u16(d + 4 + i * 2));
        }
        break;
      case 0x04BC:  // SHRFMLA, ARRAY, TABLE: parts of formulas
      case 0x0221:
      case 0x0236:
        if (formulas) formulas->part(r.type, r.data);
        break;
      default:
        break;  // other records carry no value
    }
  }
}

}  // namespace

Workbook readBiffStream(std::span<const uint8_t> stream) {
  Format format = checkBof(stream, 0);
  Workbook wb;
  std::vector<BoundSheet> bounds;
  BiffStyleReader styles(format.biff8);
  BiffFormulaGlobals formulaGlobals;
  RecordReader reader(stream, 0);
  Record r;
  reader.next(r);  // BOF
  while (reader.next(r)) {
    const uint8_t* d = r.data.data();
    if (r.type == rec::kEof) break;
    if (styles.take(r.type, r.data)) continue;
    switch (r.type) {
      case rec::kFilePass:
        throw SheetError(std::string(kPasswordProtected));
      case rec::kDateMode:
        if (r.data.size() >= 2) wb.date1904 = u16(d) != 0;
        break;
      case rec::kCodePage:
        if (r.data.size() >= 2) format.codePage = codePageFromRecord(u16(d));
        break;
      case rec::kBoundSheet:
        if (!format.biff8) {
          // The name's bytes stay aside until the code page is known for certain.
          if (r.data.size() >= 7 && size_t(d[6]) <= r.data.size() - 7)
            bounds.push_back(BoundSheet{u32(d), d[5], {}, r.data.subspan(7, d[6])});
        } else if (r.data.size() >= 8) {
          BoundSheet b{u32(d), d[5], {}};
          ContinuedData name;
          name.add(r.data.subspan(6));
          uint8_t cch = d[6];
          uint8_t flags = r.data.size() > 7 ? d[7] : 0;
          name.skip(2);
          if (!name.readChars(cch, flags & 0x01, b.name)) break;
          bounds.push_back(std::move(b));
        }
        break;
      case rec::kSst: {
        if (!format.biff8) break;  // BIFF5 has no shared strings
        ContinuedData data = gather(r, reader);
        uint32_t total, unique;
        if (!data.readU32(total) || !data.readU32(unique)) break;
        for (uint32_t i = 0; i < unique && !data.atEnd(); ++i) {
          std::string s;
          bool complete = data.readUnicodeString(true, s);
          wb.strings.push_back(std::move(s));
          if (!complete) break;
        }
        break;
      }
      default:
        if (format.biff8) formulaGlobals.record(r.type, r.data);
        break;
    }
  }
  styles.finish(format.codePage, wb);
  std::vector<std::string> boundNames;
  for (const auto& b : bounds) boundNames.push_back(b.name);
  formulaGlobals.setSheetNames(std::move(boundNames));
  std::vector<std::optional<uint32_t>> sheetOfBound;  // worksheet index of each BOUNDSHEET
  const auto sharedCount = static_cast<uint32_t>(wb.strings.size());
  size_t budget = stream.size() / 4 + 1;  // no more records than that fit in the stream
  for (auto& b : bounds) {
    sheetOfBound.push_back(b.kind == 0 ? std::optional<uint32_t>(uint32_t(wb.sheets.size()))
                                       : std::nullopt);
    if (b.kind != 0) continue;  // macro sheets, charts and modules have no value grid
    Sheet sheet;
    sheet.name = std::move(b.name);
    if (!format.biff8) appendCodePageText(sheet.name, b.codePageName, format.codePage);
    BiffSheetFormulas formulas;
    if (b.offset < stream.size())
      readSheetStream(stream, b.offset, format, wb, sharedCount, sheet, budget,
                      format.biff8 ? &formulas : nullptr);
    formulas.addTo(sheet, formulaGlobals.context(), wb.undecodedFormulas);
    wb.sheets.push_back(std::move(sheet));
  }
  formulaGlobals.addDefinedNames(wb, sheetOfBound);
  if (wb.sheets.empty()) throw SheetError("The workbook holds no worksheet");
  return wb;
}

Workbook readXls(const cfb::CompoundFile& file) {
  if (cfb::holdsEncryptedPackage(file)) throw SheetError(std::string(kPasswordProtected));
  const cfb::DirectoryEntry* workbook = nullptr;
  for (const auto& e : file.entries()) {
    if (e.type != cfb::DirectoryEntry::Type::Stream) continue;
    auto lower = e.path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "encryptedpackage") throw SheetError(std::string(kPasswordProtected));
    if (lower == "workbook" || (lower == "book" && !workbook)) workbook = &e;
  }
  if (!workbook) throw SheetError("Not a workbook: the compound file has no Workbook stream");
  auto stream = file.findStream(workbook->path);
  if (!stream) throw SheetError("Not a workbook: the compound file has no Workbook stream");
  return readBiffStream(*stream);
}

}  // namespace orvane::sheet
