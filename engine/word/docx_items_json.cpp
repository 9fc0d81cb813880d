// The item list of the DOCX writer from JSON (the shape is documented in docx_writer.h).
#include <nlohmann/json.hpp>

#include "containers/utf8.h"
#include "word/docx_writer.h"

namespace orvane::word {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& what) { throw WordError("条目列表无效：" + what); }

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a "\uXXXX" escape at `at` (the backslash), or -1 when there is none.
long escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!isHexDigit(text[i])) return -1;
  }
  return std::stol(std::string(text.substr(at + 2, 4)), nullptr, 16);
}

// A page's text can hold lone surrogates, which JSON.stringify writes as "\ud800" escapes
// and a JSON parser refuses; the writer drops them anyway, so they go here. Bytes that
// are not well-formed UTF-8 go too. Nothing else of the text changes.
std::string withoutLoneSurrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t start = i;
      if (utf8::nextCodePoint(text, i) >= 0) out.append(text.substr(start, i - start));
      continue;
    }
    if (!inString) {
      inString = c == '"';
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += c;
      ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    const long unit = escapedUnit(text, i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long next = escapedUnit(text, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
      } else {
        i += 6;  // a high surrogate without its pair
      }
      continue;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      i += 6;  // a low surrogate without its pair
      continue;
    }
    // Any other escape: the backslash and the character after it stay together.
    out.append(text.substr(i, std::min<std::size_t>(2, text.size() - i)));
    i += 2;
  }
  return out;
}

std::string textOf(const json& value, const std::string& where) {
  if (!value.is_string()) fail(where + " 应为字符串");
  return value.get<std::string>();
}

int wholeNumber(const json& item, const char* key, int min, int max, int absent) {
  const auto it = item.find(key);
  if (it == item.end() || it->is_null()) return absent;
  if (!it->is_number_integer() && !it->is_number_unsigned()) {
    fail(std::string(key) + " 应为整数");
  }
  const auto v = it->get<long long>();
  if (v < min || v > max) fail(std::string(key) + " 超出范围");
  return static_cast<int>(v);
}

DocxCell cellOf(const json& value) {
  DocxCell cell;
  if (value.is_string()) {
    cell.paragraphs.push_back(value.get<std::string>());
  } else if (value.is_array()) {
    for (const json& p : value) cell.paragraphs.push_back(textOf(p, "单元格段落"));
  } else {
    fail("单元格应为字符串或字符串数组");
  }
  return cell;
}

DocxBodyItem itemOf(const json& item) {
  if (!item.is_object()) fail("条目应为对象");
  const auto kind = item.find("kind");
  if (kind == item.end() || !kind->is_string()) fail("条目缺少 kind");
  DocxBodyItem out;
  if (*kind == "paragraph") {
    const auto text = item.find("text");
    if (text == item.end()) fail("段落缺少 text");
    out.paragraph.text = textOf(*text, "text");
    out.paragraph.headingLevel = wholeNumber(item, "headingLevel", 0, 6, 0);
    out.paragraph.spaceAfter = wholeNumber(item, "spaceAfter", 0, 31680, -1);
    return out;
  }
  if (*kind == "table") {
    out.kind = DocxBodyItem::Kind::Table;
    const auto rows = item.find("rows");
    if (rows == item.end() || !rows->is_array()) fail("表格缺少 rows");
    for (const json& row : *rows) {
      if (!row.is_array()) fail("表格行应为数组");
      auto& cells = out.rows.emplace_back();
      for (const json& cell : row) cells.push_back(cellOf(cell));
    }
    return out;
  }
  fail("未知的 kind");
}

}  // namespace

DocxItems docxItemsFromJson(std::string_view text) {
  json document;
  try {
    document = json::parse(withoutLoneSurrogates(text));
  } catch (const json::exception& e) {
    fail(e.what());
  }
  if (!document.is_array()) fail("应为条目数组");
  DocxItems items;
  items.reserve(document.size());
  for (const json& item : document) items.push_back(itemOf(item));
  return items;
}

}  // namespace orvane::word
