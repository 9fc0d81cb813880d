// orvane-engine sheet dump FILE | sheet write IN.json OUT.xlsx
#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "sheet/read_workbook.h"
#include "sheet/text_codec.h"
#include "sheet/xlsx_writer.h"

namespace orvane::cli {

namespace {

using sheet::Cell;
using sheet::CellKind;

void appendCellJson(std::string& out, const sheet::Workbook& wb, const Cell& c) {
  switch (c.kind) {
    case CellKind::Number:
      if (std::isfinite(c.number)) {
        sheet::appendNumberText(out, c.number);
      } else {
        out += "{\"number\":\"";
        out += sheet::nonFiniteText(c.number);
        out += "\"}";
      }
      break;
    case CellKind::Text:
      appendJsonString(out, wb.text(c));
      break;
    case CellKind::Boolean:
      out += c.flag ? "true" : "false";
      break;
    case CellKind::Error:
      out += "{\"error\":";
      appendJsonString(out, sheet::errorText(static_cast<sheet::ErrorCode>(c.flag)));
      out += '}';
      break;
  }
}

// Sheets as JSON: name, the used range and its rows of typed values (null: no cell).
int dump(std::span<const std::string> args) {
  if (args.size() != 1) throw std::runtime_error("usage: orvane-engine sheet dump FILE");
  sheet::Workbook wb = sheet::readWorkbook(readFile(args[0]));
  std::string out = "{\"date1904\":";
  out += wb.date1904 ? "true" : "false";
  out += ",\"sheets\":[";
  for (size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto& sh = wb.sheets[s];
    if (s) out += ',';
    out += "\n{\"name\":";
    appendJsonString(out, sh.name);
    auto range = sheet::usedRange(sh);
    if (!range) {
      out += ",\"firstRow\":-1,\"firstCol\":-1,\"range\":null,\"rows\":[]}";
      continue;
    }
    out += ",\"firstRow\":" + std::to_string(range->firstRow) +
           ",\"firstCol\":" + std::to_string(range->firstCol) + ",\"range\":\"" +
           sheet::cellName(range->firstRow, range->firstCol) + ":" +
           sheet::cellName(range->lastRow, range->lastCol) + "\",\"rows\":[";
    const size_t width = range->lastCol - range->firstCol + 1;
    const size_t height = range->lastRow - range->firstRow + 1;
    std::vector<const Cell*> grid(width * height, nullptr);
    for (const Cell& c : sh.cells) {
      if (c.row < range->firstRow || c.row > range->lastRow || c.col < range->firstCol ||
          c.col > range->lastCol)
        continue;
      grid[(c.row - range->firstRow) * width + (c.col - range->firstCol)] = &c;
    }
    for (size_t r = 0; r < height; ++r) {
      out += r ? ",\n[" : "\n[";
      for (size_t c = 0; c < width; ++c) {
        if (c) out += ',';
        const Cell* cell = grid[r * width + c];
        if (cell) {
          appendCellJson(out, wb, *cell);
        } else {
          out += "null";
        }
      }
      out += ']';
    }
    out += "]}";
  }
  out += "]}\n";
  std::cout << out;
  return 0;
}

// A small JSON reader for the write command's input.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : t_(text) {}

  struct Value {
    enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;
    const Value* member(std::string_view key) const {
      for (const auto& [k, v] : members)
        if (k == key) return &v;
      return nullptr;
    }
  };

  Value document() {
    Value v = value(0);
    skipSpace();
    if (p_ != t_.size()) fail("trailing characters");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("invalid JSON at offset " + std::to_string(p_) + ": " + what);
  }
  void skipSpace() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t'))
      ++p_;
  }
  bool take(char c) {
    skipSpace();
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (t_.substr(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  uint32_t hex4() {
    if (p_ + 4 > t_.size()) fail("short \\u escape");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = t_[p_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= uint32_t(c - 'A' + 10);
      else
        fail("bad \\u escape");
    }
    return v;
  }
  std::string string() {
    if (!take('"')) fail("string expected");
    std::string out;
    sheet::Utf16Decoder units(out);
    while (true) {
      if (p_ >= t_.size()) fail("unterminated string");
      char c = t_[p_++];
      if (c == '"') break;
      if (c != '\\') {
        units.finish();
        out += c;
        continue;
      }
      if (p_ >= t_.size()) fail("unterminated string");
      char e = t_[p_++];
      if (e == 'u') {
        units.push(static_cast<uint16_t>(hex4()));
        continue;
      }
      units.finish();
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case '/':
          out += '/';
          break;
        case '\\':
          out += '\\';
          break;
        case '"':
          out += '"';
          break;
        default:
          fail("bad escape");
      }
    }
    units.finish();
    return out;
  }
  Value value(int depth) {
    if (depth > 64) fail("nested too deeply");
    skipSpace();
    Value v;
    if (p_ >= t_.size()) fail("value expected");
    char c = t_[p_];
    if (c == '"') {
      v.type = Value::Type::String;
      v.string = string();
    } else if (c == '[') {
      ++p_;
      v.type = Value::Type::Array;
      if (!take(']')) {
        do v.items.push_back(value(depth + 1));
        while (take(','));
        if (!take(']')) fail("] expected");
      }
    } else if (c == '{') {
      ++p_;
      v.type = Value::Type::Object;
      if (!take('}')) {
        do {
          std::string key = string();
          if (!take(':')) fail(": expected");
          v.members.emplace_back(std::move(key), value(depth + 1));
        } while (take(','));
        if (!take('}')) fail("} expected");
      }
    } else if (word("true")) {
      v.type = Value::Type::Boolean;
      v.boolean = true;
    } else if (word("false")) {
      v.type = Value::Type::Boolean;
    } else if (word("null")) {
      v.type = Value::Type::Null;
    } else {
      size_t start = p_;
      while (p_ < t_.size() &&
             std::string_view("+-.eE0123456789").find(t_[p_]) != std::string_view::npos)
        ++p_;
      auto n = sheet::parseNumber(t_.substr(start, p_ - start));
      if (!n) fail("value expected");
      v.type = Value::Type::Number;
      v.number = *n;
    }
    return v;
  }

  std::string_view t_;
  size_t p_ = 0;
};

// Input: {"sheets":[{"name":"…","rows":[[1,"a",true,null],…]},…]} (the dump's form; the
// used range is ignored, rows start at A1). {"error":…} and null give no cell.
int write(std::span<const std::string> args) {
  if (args.size() != 2)
    throw std::runtime_error("usage: orvane-engine sheet write IN.json OUT.xlsx");
  auto bytes = readFile(args[0]);
  using V = JsonReader::Value;
  V doc = JsonReader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
              .document();
  const V* sheets = doc.member("sheets");
  if (!sheets || sheets->type != V::Type::Array)
    throw std::runtime_error("\"sheets\" array expected");
  sheet::Workbook wb;
  for (const V& s : sheets->items) {
    const V* name = s.member("name");
    const V* rows = s.member("rows");
    if (!name || name->type != V::Type::String || !rows || rows->type != V::Type::Array)
      throw std::runtime_error("each sheet needs a \"name\" and \"rows\"");
    sheet::Sheet out;
    out.name = name->string;
    for (size_t r = 0; r < rows->items.size() && r < sheet::kMaxRows; ++r) {
      const auto& row = rows->items[r].items;
      for (size_t c = 0; c < row.size() && c < sheet::kMaxCols; ++c) {
        const V& v = row[c];
        auto rr = uint32_t(r);
        auto cc = uint16_t(c);
        if (v.type == V::Type::Number) out.cells.push_back(Cell::makeNumber(rr, cc, v.number));
        if (v.type == V::Type::Boolean) out.cells.push_back(Cell::makeBoolean(rr, cc, v.boolean));
        if (v.type == V::Type::String)
          out.cells.push_back(Cell::makeText(rr, cc, wb.addString(v.string)));
      }
    }
    wb.sheets.push_back(std::move(out));
  }
  auto xlsx = sheet::writeXlsx(wb);
  std::ofstream file(args[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(xlsx.data()), std::streamsize(xlsx.size()));
  if (!file) throw std::runtime_error("cannot write " + args[1]);
  std::cout << "{\"written\":" << xlsx.size() << ",\"sheets\":" << wb.sheets.size() << "}\n";
  return 0;
}

}  // namespace

std::vector<Command> sheetCommands() {
  return {
      {{"sheet", "dump"}, "FILE", "sheets of an .xlsx or .xls workbook with their values", dump},
      {{"sheet", "write"},
       "IN.json OUT.xlsx",
       "write sheets of values as an .xlsx workbook",
       write},
  };
}

}  // namespace orvane::cli
