/*
 * Finds the tags of an XML text by byte position and rebuilds single start tags, so an edit can
 * replace one tag and copy the rest of a part unchanged. TagCursor steps from '<' to '<', skipping
 * comments, CDATA and declarations, and records where each tag starts and ends. AttributeWalk
 * rereads a tag's attribute span from those positions, and tagAttribute, keptAttributes and
 * withAttribute build on it. Values stay undecoded views into the text; only new values pass
 * through appendEscaped.
 */
#include "sheet/xml_tags.h"

#include "containers/xml_text.h"

namespace orvane::sheet {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One attribute as located by AttributeWalk::next; begin..end covers its leading blanks through
// its closing quote, so copying that span reproduces it as written.
struct Attribute {
  std::string_view name;
  std::string_view value;
  size_t begin;  // of the blank before the name
  size_t end;    // past the closing quote
};

// Walks the attributes of a start tag; false at the end or on malformed text.
class AttributeWalk {
 public:
  // A tag that does not lie wholly within the text (one a failed walk left half
  // filled) has no attributes.
  AttributeWalk(std::string_view text, const RawTag& tag)
      : text_(text),
        pos_(tag.begin + 1 + tag.qname.size()),
        end_(tag.end <= text.size() && tag.end >= pos_ + (tag.selfClosing ? 2 : 1)
                 ? tag.end - (tag.selfClosing ? 2 : 1)
                 : pos_) {}
  // Reads one name="value" pair from pos_, stopping short of the "/>" or ">" the constructor cut
  // off. Anything between the name and '=', or between '=' and the quote, is stepped over. A name
  // without '=' or a closing quote inside the span ends the walk. Example: in <c r="A1" s="2"> the
  // first call gives begin at the blank after "c", name "r", value "A1" and end just past the
  // second quote.
  bool next(Attribute& a) {
    a.begin = pos_;
    while (pos_ < end_ && isBlank(text_[pos_])) ++pos_;
    const size_t nameStart = pos_;
    while (pos_ < end_ && text_[pos_] != '=' && !isBlank(text_[pos_])) ++pos_;
    if (pos_ == nameStart) return false;
    a.name = text_.substr(nameStart, pos_ - nameStart);
    while (pos_ < end_ && text_[pos_] != '=') ++pos_;
    ++pos_;
    while (pos_ < end_ && text_[pos_] != '"' && text_[pos_] != '\'') ++pos_;
    if (pos_ >= end_) return false;
    const char quote = text_[pos_++];
    const size_t valueStart = pos_;
    while (pos_ < end_ && text_[pos_] != quote) ++pos_;
    if (pos_ >= end_) return false;
    a.value = text_.substr(valueStart, pos_ - valueStart);
    a.end = ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_, end_;
};

std::string_view localOf(std::string_view qname) {
  auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// True when name equals one entry of the list; only ' ' separates entries, and the empty entries
// of doubled spaces match no non-empty name.
bool listed(std::string_view list, std::string_view name) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string_view RawTag::local() const { return localOf(qname); }

std::string_view RawTag::prefix() const {
  auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

bool TagCursor::next(RawTag& out) {
  // Filled aside so that a failed step leaves the caller's tag as it was.
  RawTag tag;
  for (;;) {
    const size_t lt = text_.find('<', pos_);
    // A '<' as the last character cannot start a tag, so the walk ends there.
    if (lt == std::string_view::npos || lt + 1 >= text_.size()) return false;
    std::string_view rest = text_.substr(lt);
    // Searches from the '<' and moves pos_ past the terminator only on success; an unterminated
    // comment or section ends the walk with pos_ still before it.
    auto skipPast = [&](std::string_view terminator) {
      const size_t end = text_.find(terminator, lt);
      if (end == std::string_view::npos) return false;
      pos_ = end + terminator.size();
      return true;
    };
    if (rest.starts_with("<!--")) {
      if (!skipPast("-->")) return false;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      if (!skipPast("]]>")) return false;
      continue;
    }
    // Tested after the two longer forms, since "<!" also begins comments and CDATA.
    if (rest.starts_with("<?") || rest.starts_with("<!")) {
      if (!skipPast(">")) return false;
      continue;
    }
    tag.begin = lt;
    tag.closing = text_[lt + 1] == '/';
    size_t i = lt + (tag.closing ? 2 : 1);
    const size_t nameStart = i;
    while (i < text_.size() && !isBlank(text_[i]) && text_[i] != '>' && text_[i] != '/') ++i;
    tag.qname = text_.substr(nameStart, i - nameStart);
    // The end of the tag, past quoted attribute values.
    char quote = 0;
    for (; i < text_.size(); ++i) {
      const char c = text_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    // No '>' outside quotes, or no name as in "<>" or "</ >", counts as malformed.
    if (i >= text_.size() || tag.qname.empty()) return false;
    tag.end = i + 1;
    tag.selfClosing = !tag.closing && text_[i - 1] == '/';
    pos_ = tag.end;
    out = tag;
    return true;
  }
}

std::optional<std::string_view> tagAttribute(std::string_view text, const RawTag& tag,
                                             std::string_view name, bool anyPrefix) {
  AttributeWalk walk(text, tag);
  for (Attribute a; walk.next(a);) {
    // An exact match wins in document order; with anyPrefix "r:id" also answers "id", but a
    // declaration such as "xmlns:r" never answers "r".
    if (a.name == name) return a.value;
    if (anyPrefix && localOf(a.name) == name && !a.name.starts_with("xmlns")) return a.value;
  }
  return std::nullopt;
}

// Example: <c  r="A1"   s="2"> with drop "r" gives one blank and s="2"; blanks around '=' and the
// value itself stay as written.
std::string keptAttributes(std::string_view text, const RawTag& tag, std::string_view drop) {
  std::string out;
  AttributeWalk walk(text, tag);
  for (Attribute a; walk.next(a);) {
    if (listed(drop, a.name)) continue;
    out += ' ';
    out += text.substr(a.begin, a.end - a.begin);
    // The attribute's own leading blanks are folded into the one added above.
    size_t lead = out.size() - (a.end - a.begin);
    while (lead < out.size() && isBlank(out[lead])) out.erase(lead, 1);
  }
  return out;
}

// The tag is rebuilt, not patched: kept attributes in order, then name=value last, so an existing
// value moves to the end. Example: <c r="A1" s="2"/> with s set to 5 gives <c r="A1" s="5"/>. Only
// attributes spelt exactly as name are dropped.
std::string withAttribute(std::string_view text, const RawTag& tag, std::string_view name,
                          std::string_view value) {
  std::string out = "<";
  out += tag.qname;
  std::string kept = keptAttributes(text, tag, name);
  out += kept;
  out += ' ';
  out += name;
  out += "=\"";
  appendEscaped(out, value);
  out += '"';
  out += tag.selfClosing ? "/>" : ">";
  return out;
}

std::string openTag(std::string_view prefix, std::string_view name) {
  std::string out = "<";
  if (!prefix.empty()) out.append(prefix).append(":");
  return out.append(name);
}

std::string closeTag(std::string_view prefix, std::string_view name) {
  std::string out = "</";
  if (!prefix.empty()) out.append(prefix).append(":");
  return out.append(name).append(">");
}

// CR, LF and tab become character references because a reader would otherwise turn them into
// spaces in an attribute value. The apostrophe is left as it is, which suits only double-quoted
// attributes.
void appendEscaped(std::string& out, std::string_view text) {
  const std::string safe = xml::safeText(text);
  for (char c : safe) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace orvane::sheet
