/*
 * Pulls tokens one at a time from XML held in a string_view. next() returns Start, End, Text or
 * Eof, and steps over processing instructions, comments and a document type declaration. A
 * self-closing element gives a Start followed by an End, using pendingEnd_. Element names are
 * reduced to their local part. After a Start, attributes_ holds the raw attribute text, which
 * rawAttribute, rawAttributes and attribute read. After a Text, appendText decodes textToken_.
 * Every view points into the input, so the input must outlive the scanner. Markup that is cut off
 * or has no name ends the scan with Eof.
 */
#include "sheet/xml_scanner.h"

#include <algorithm>
#include <cstring>

#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

bool isNameEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/';
}

// Everything after the first colon is kept, so "x:c" becomes "c" and a name without a prefix is
// returned unchanged.
std::string_view localPart(std::string_view qualified) {
  auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace

// If the terminator is not found, the position moves to the end and false is returned, and next()
// then reports Eof.
bool XmlScanner::skipPast(std::string_view terminator) {
  auto at = text_.find(terminator, pos_);
  if (at == std::string_view::npos) {
    pos_ = text_.size();
    return false;
  }
  pos_ = at + terminator.size();
  return true;
}

XmlScanner::Token XmlScanner::next() {
  // This End is the second half of a self-closing element that the previous call returned as a
  // Start.
  if (pendingEnd_) {
    pendingEnd_ = false;
    return Token::End;
  }
  while (pos_ < text_.size()) {
    // A text run reaches up to the next '<', or to the end of the input.
    if (text_[pos_] != '<') {
      auto lt = text_.find('<', pos_);
      if (lt == std::string_view::npos) lt = text_.size();
      textToken_ = text_.substr(pos_, lt - pos_);
      textIsCdata_ = false;
      pos_ = lt;
      return Token::Text;
    }
    std::string_view rest = text_.substr(pos_);
    // Markup other than an element starts "<?" or "<!"; nearly every tag of a worksheet is
    // an element, so the other forms are tested only after that second character.
    if (rest.size() > 1 && (rest[1] == '?' || rest[1] == '!')) {
      if (rest.starts_with("<?")) {
        if (!skipPast("?>")) break;
        continue;
      }
      if (rest.starts_with("<!--")) {
        if (!skipPast("-->")) break;
        continue;
      }
      if (rest.starts_with("<![CDATA[")) {
        // 9 is the length of "<![CDATA[". CDATA content is kept raw and marked, so appendText does
        // not decode it.
        size_t start = pos_ + 9;
        auto end = text_.find("]]>", start);
        if (end == std::string_view::npos) break;
        textToken_ = text_.substr(start, end - start);
        textIsCdata_ = true;
        pos_ = end + 3;
        return Token::Text;
      }
      if (rest.starts_with("<!")) {
        // A document type declaration, possibly with an internal subset; its entity
        // declarations are not used.
        int brackets = 0;
        size_t i = pos_ + 2;
        for (; i < text_.size(); ++i) {
          char c = text_[i];
          if (c == '[') ++brackets;
          if (c == ']') --brackets;
          if (c == '>' && brackets <= 0) break;
        }
        if (i >= text_.size()) break;
        pos_ = i + 1;
        continue;
      }
    }
    bool closing = rest.size() > 1 && rest[1] == '/';
    size_t nameStart = pos_ + (closing ? 2 : 1);
    size_t i = nameStart;
    while (i < text_.size() && !isNameEnd(text_[i])) ++i;
    if (i >= text_.size() || i == nameStart) break;
    name_ = localPart(text_.substr(nameStart, i - nameStart));
    // Find the tag's end, stepping over quoted attribute values.
    size_t attrStart = i;
    char quote = 0;
    // The scan tracks quotes so that a '>' inside an attribute value does not end the tag.
    for (; i < text_.size(); ++i) {
      char c = text_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (i >= text_.size()) break;
    pos_ = i + 1;
    if (closing) return Token::End;
    // A '/' just before '>' marks an empty element. For example, <c r="A1"/> sets attributes_ to '
    // r="A1"' and queues the End. An End token leaves attributes_ unchanged.
    bool empty = i > attrStart && text_[i - 1] == '/';
    attributes_ = text_.substr(attrStart, i - attrStart - (empty ? 1 : 0));
    pendingEnd_ = empty;
    return Token::Start;
  }
  pos_ = text_.size();
  return Token::Eof;
}

// Reads name="value" pairs from attributes_ and returns the first value whose local name matches,
// still undecoded. Namespace declarations are skipped, because xmlns:r would otherwise match a
// request for r. If the text is malformed before a match is found, the result is nullopt.
std::optional<std::string_view> XmlScanner::rawAttribute(std::string_view localName) const {
  std::string_view a = attributes_;
  size_t i = 0;
  while (i < a.size()) {
    while (i < a.size() && (a[i] == ' ' || a[i] == '\t' || a[i] == '\n' || a[i] == '\r')) ++i;
    size_t nameStart = i;
    while (i < a.size() && a[i] != '=' && a[i] != ' ' && a[i] != '\t' && a[i] != '\n' &&
           a[i] != '\r')
      ++i;
    std::string_view qualified = a.substr(nameStart, i - nameStart);
    while (i < a.size() && a[i] != '=') ++i;
    ++i;
    while (i < a.size() && a[i] != '"' && a[i] != '\'') ++i;
    if (i >= a.size()) return std::nullopt;
    char quote = a[i++];
    size_t valueStart = i;
    while (i < a.size() && a[i] != quote) ++i;
    if (i >= a.size()) return std::nullopt;
    std::string_view value = a.substr(valueStart, i - valueStart);
    ++i;
    if (localPart(qualified) != localName) continue;
    if (qualified == "xmlns" || qualified.starts_with("xmlns:")) continue;
    return value;
  }
  return std::nullopt;
}

// Looks up several names in one pass. Each slot takes the first value found for its name, and
// slots that are not found stay empty. If the text is malformed, the pass stops and keeps the
// values found so far.
void XmlScanner::rawAttributes(const std::string_view* names,
                               std::optional<std::string_view>* values, size_t count) const {
  for (size_t k = 0; k < count; ++k) values[k].reset();
  std::string_view a = attributes_;
  size_t i = 0;
  while (i < a.size()) {
    while (i < a.size() && (a[i] == ' ' || a[i] == '\t' || a[i] == '\n' || a[i] == '\r')) ++i;
    size_t nameStart = i;
    while (i < a.size() && a[i] != '=' && a[i] != ' ' && a[i] != '\t' && a[i] != '\n' &&
           a[i] != '\r')
      ++i;
    std::string_view qualified = a.substr(nameStart, i - nameStart);
    while (i < a.size() && a[i] != '=') ++i;
    ++i;
    while (i < a.size() && a[i] != '"' && a[i] != '\'') ++i;
    if (i >= a.size()) return;
    char quote = a[i++];
    size_t valueStart = i;
    while (i < a.size() && a[i] != quote) ++i;
    if (i >= a.size()) return;
    std::string_view value = a.substr(valueStart, i - valueStart);
    ++i;
    if (qualified == "xmlns" || qualified.starts_with("xmlns:")) continue;
    const std::string_view local = localPart(qualified);
    for (size_t k = 0; k < count; ++k) {
      // The first of repeated attributes counts, as rawAttribute has it.
      if (!values[k] && local == names[k]) {
        values[k] = value;
        break;
      }
    }
  }
}

// Attribute values are decoded without line-end normalisation, so a CR written in the value is
// kept.
std::optional<std::string> XmlScanner::attribute(std::string_view localName) const {
  auto raw = rawAttribute(localName);
  if (!raw) return std::nullopt;
  std::string out;
  appendDecodedXml(out, *raw, false);
  return out;
}

void XmlScanner::appendText(std::string& out) const {
  if (textIsCdata_) {
    out += textToken_;
    return;
  }
  appendDecodedXml(out, textToken_, true);
}

// With normalisation on, CR and CRLF both become LF. The five predefined entities and decimal or
// hex character references are decoded. Anything else starting with '&' (no ';' within 12
// characters, an unknown name, bad digits, or a code point above 0x10FFFF) keeps the '&' as
// written, and the characters after it are copied one by one. For example, "&#65;" becomes 'A'.
void appendDecodedXml(std::string& out, std::string_view raw, bool normaliseLineEnds) {
  // Most values hold neither; a plain loop is far cheaper than find_first_of here.
  if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '\r'; })) {
    out += raw;
    return;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      if (normaliseLineEnds) {
        out += '\n';
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      } else {
        out += c;
      }
      continue;
    }
    if (c != '&') {
      out += c;
      continue;
    }
    auto semi = raw.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 12) {
      out += c;
      continue;
    }
    std::string_view ref = raw.substr(i + 1, semi - i - 1);
    if (ref == "lt") {
      out += '<';
    } else if (ref == "gt") {
      out += '>';
    } else if (ref == "amp") {
      out += '&';
    } else if (ref == "quot") {
      out += '"';
    } else if (ref == "apos") {
      out += '\'';
    } else if (ref.size() >= 2 && ref[0] == '#') {
      bool hex = ref[1] == 'x' || ref[1] == 'X';
      uint32_t cp = 0;
      bool ok = ref.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; k < ref.size() && ok; ++k) {
        char d = ref[k];
        uint32_t digit;
        if (d >= '0' && d <= '9') {
          digit = uint32_t(d - '0');
        } else if (hex && d >= 'a' && d <= 'f') {
          digit = uint32_t(d - 'a' + 10);
        } else if (hex && d >= 'A' && d <= 'F') {
          digit = uint32_t(d - 'A' + 10);
        } else {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + digit;
        if (cp > 0x10FFFF) ok = false;
      }
      if (!ok) {
        out += c;
        continue;
      }
      text::appendUtf8(out, cp);
    } else {
      out += c;  // an unknown entity stays as written
      continue;
    }
    // Jumping to the ';' lets the loop's increment resume right after the reference.
    i = semi;
  }
}

}  // namespace orvane::sheet
