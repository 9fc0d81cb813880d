#pragma once
// Tags of an XML text with their byte positions, for editing a part in place: whatever
// lies between the tags an edit touches is copied as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::sheet {

struct RawTag {
  size_t begin = 0, end = 0;  // "<" to just past ">"
  std::string_view qname;     // as written, "x:c"
  bool closing = false;       // </c>
  bool selfClosing = false;   // <c/>
  std::string_view local() const;
  std::string_view prefix() const;  // "x" for "x:c", "" without one
};

// Start and end tags in document order; comments, CDATA sections, processing
// instructions and declarations are stepped over. Malformed text ends the walk.
class TagCursor {
 public:
  explicit TagCursor(std::string_view text, size_t from = 0) : text_(text), pos_(from) {}
  bool next(RawTag& tag);
  void seek(size_t pos) { pos_ = pos; }
  size_t position() const { return pos_; }

 private:
  std::string_view text_;
  size_t pos_;
};

// An attribute of a start tag by its name as written ("r", "r:id"), or by local name
// when `anyPrefix`; the value undecoded, as a view into the text.
std::optional<std::string_view> tagAttribute(std::string_view text, const RawTag& tag,
                                             std::string_view name, bool anyPrefix = false);

// The attributes of a start tag as written (with their leading blanks), leaving out
// those named in `drop` (a list of names separated by blanks: "r t cm").
std::string keptAttributes(std::string_view text, const RawTag& tag, std::string_view drop);

// The start tag again with `name` set to `value` (escaped here), added when absent.
std::string withAttribute(std::string_view text, const RawTag& tag, std::string_view name,
                          std::string_view value);

// "<p:name" for a prefix ("" → "<name").
std::string openTag(std::string_view prefix, std::string_view name);
std::string closeTag(std::string_view prefix, std::string_view name);

// Text escaped for element content or a double-quoted attribute, without the
// characters XML cannot carry.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace orvane::sheet
