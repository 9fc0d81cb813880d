#include "sheet/biff_formulas.h"

#include <algorithm>

#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

constexpr uint16_t kExternName = 0x0023;
constexpr uint16_t kExternSheet = 0x0017;
constexpr uint16_t kName = 0x0018;
constexpr uint16_t kSupBook = 0x01AE;
constexpr uint16_t kShrFmla = 0x04BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// `count` characters after an option byte, 8-bit or UTF-16; nothing past the data.
std::optional<std::string> chars(std::span<const uint8_t> d, size_t at, size_t count) {
  if (at >= d.size()) return std::nullopt;
  const bool wide = d[at++] & 0x01;
  if (count * (wide ? 2 : 1) > d.size() - at) return std::nullopt;
  std::string out;
  text::Utf16Decoder decoder(out);
  for (size_t i = 0; i < count; ++i) decoder.push(wide ? u16(&d[at + 2 * i]) : d[at + i]);
  decoder.finish();
  return out;
}

constexpr const char* kBuiltinNames[] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};

struct NameHeader {
  uint16_t flags;
  size_t nameLength, tokenLength;
  uint16_t sheet;  // 1-based, 0: the workbook
};

std::optional<NameHeader> nameHeader(std::span<const uint8_t> d) {
  if (d.size() < 15) return std::nullopt;
  return NameHeader{u16(&d[0]), d[3], u16(&d[4]), u16(&d[8])};
}

// The name as formulas write it.
std::optional<std::string> nameText(std::span<const uint8_t> d, const NameHeader& h) {
  auto text = chars(d, 14, h.nameLength);
  if (!text) return std::nullopt;
  if (!(h.flags & 0x0020)) return text;
  const uint8_t code = text->empty() ? 0xFF : uint8_t((*text)[0]);
  if (code >= std::size(kBuiltinNames)) return std::nullopt;
  return "_xlnm." + std::string(kBuiltinNames[code]);
}

size_t nameTextBytes(std::span<const uint8_t> d, const NameHeader& h) {
  return 1 + h.nameLength * ((d.size() > 14 && (d[14] & 0x01)) ? 2 : 1);
}

}  // namespace

void BiffFormulaGlobals::record(uint16_t type, std::span<const uint8_t> d) {
  switch (type) {
    case kSupBook: {
      FormulaContext::SupBook book;
      if (d.size() >= 4) {
        const uint16_t marker = u16(&d[2]);
        book.self = marker == 0x0401;
        book.addIn = marker == 0x3A01;
      }
      context_.supBooks.push_back(std::move(book));
      break;
    }
    case kExternName:
      if (!context_.supBooks.empty() && d.size() >= 8) {
        auto name = chars(d, 7, d[6]);
        context_.supBooks.back().externNames.push_back(name.value_or(std::string()));
      }
      break;
    case kExternSheet:
      if (d.size() >= 2) {
        const size_t count = std::min<size_t>(u16(&d[0]), (d.size() - 2) / 6);
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* x = &d[2 + i * 6];
          context_.externSheets.push_back({u16(x), u16(x + 2), u16(x + 4)});
        }
      }
      break;
    case kName: {
      nameRecords_.push_back(d);
      auto h = nameHeader(d);
      auto text = h ? nameText(d, *h) : std::nullopt;
      // A name that cannot be read still takes its index, as a formula that uses it fails.
      context_.names.push_back(text.value_or(std::string()));
      break;
    }
    default:
      break;
  }
}

void BiffFormulaGlobals::addDefinedNames(
    Workbook& wb, const std::vector<std::optional<uint32_t>>& sheetOfBound) const {
  for (auto d : nameRecords_) {
    auto h = nameHeader(d);
    if (!h) continue;
    auto name = nameText(d, *h);
    // Names standing for newer functions ("_xlfn.IFERROR") are no defined names.
    if (!name || name->empty() || name->starts_with("_xlfn.")) continue;
    const size_t at = 14 + nameTextBytes(d, *h);
    if (at > d.size() || h->tokenLength > d.size() - at) continue;
    // Function and command names (macros) have no formula to carry.
    if (h->flags & 0x000E) continue;
    auto formula = decodeFormula(d.subspan(at, h->tokenLength), d.subspan(at + h->tokenLength),
                                 context_, 0, 0);
    if (!formula) {
      ++wb.undecodedFormulas;
      continue;
    }
    DefinedName n{std::move(*name), std::move(*formula), std::nullopt, (h->flags & 1) != 0};
    if (h->sheet > 0) {
      if (h->sheet > sheetOfBound.size() || !sheetOfBound[h->sheet - 1u]) continue;
      n.localSheet = sheetOfBound[h->sheet - 1u];
    }
    wb.definedNames.push_back(std::move(n));
  }
}

void BiffSheetFormulas::addTo(Sheet& sheet, const FormulaContext& context,
                              uint32_t& undecoded) const {
  for (auto& f : resolve(context, undecoded)) {
    Formula out;
    out.row = f.row;
    out.col = uint16_t(f.col);
    out.kind = f.arrayRange ? FormulaKind::Array : FormulaKind::Normal;
    out.ref = f.arrayRange;
    out.text = std::move(f.text);
    sheet.formulas.push_back(std::move(out));
  }
}

void BiffSheetFormulas::formula(std::span<const uint8_t> data) { formulas_.push_back(data); }

void BiffSheetFormulas::part(uint16_t type, std::span<const uint8_t> d) {
  Part p{type, {}, {}, {}};
  size_t tokensAt = 0;
  if (d.size() < 6) return;
  p.range = Range{u16(&d[0]), d[4], u16(&d[2]), d[5]};
  if (type == kShrFmla && d.size() >= 10) {
    tokensAt = 10;
  } else if (type == kArray && d.size() >= 14) {
    tokensAt = 14;
  } else if (type != kTable) {
    return;
  }
  if (tokensAt) {
    const size_t length = u16(&d[tokensAt - 2]);
    if (length > d.size() - tokensAt) return;
    p.tokens = d.subspan(tokensAt, length);
    p.extra = d.subspan(tokensAt + length);
  }
  parts_.push_back(p);
}

std::vector<BiffCellFormula> BiffSheetFormulas::resolve(const FormulaContext& context,
                                                        uint32_t& undecoded) const {
  std::vector<BiffCellFormula> out;
  out.reserve(formulas_.size());
  for (auto d : formulas_) {
    if (d.size() < 22) continue;
    const uint32_t row = u16(&d[0]), col = u16(&d[2]);
    const size_t length = u16(&d[20]);
    if (length > d.size() - 22) {
      ++undecoded;
      continue;
    }
    auto tokens = d.subspan(22, length), extra = d.subspan(22 + length);
    BiffCellFormula f{row, col, {}, std::nullopt};
    std::optional<std::string> text;
    if (tokens.size() >= 5 && tokens[0] == 0x01) {
      // The formula lives in a SHRFMLA or ARRAY record whose range starts at the cell named.
      const uint32_t firstRow = u16(&tokens[1]), firstCol = u16(&tokens[3]);
      auto part = std::find_if(parts_.begin(), parts_.end(), [&](const Part& p) {
        return p.range.firstRow == firstRow && p.range.firstCol == firstCol &&
               row >= p.range.firstRow && row <= p.range.lastRow && col >= p.range.firstCol &&
               col <= p.range.lastCol;
      });
      if (part != parts_.end() && part->type == kShrFmla) {
        text = decodeFormula(part->tokens, part->extra, context, row, col);
      } else if (part != parts_.end() && part->type == kArray) {
        if (row != firstRow || col != firstCol) continue;  // the array's other cells: values
        text = decodeFormula(part->tokens, part->extra, context, row, col);
        f.arrayRange = part->range;
      }
    } else {
      text = decodeFormula(tokens, extra, context, row, col);
    }
    if (!text) {
      ++undecoded;
      continue;
    }
    f.text = std::move(*text);
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace orvane::sheet
