#pragma once
// A forward-only XML tokenizer for the large parts of a workbook (worksheets, shared
// strings): no tree, no copies, element and attribute names compared by local name.
// Malformed input ends the token stream early; it never reads outside the text.
#include <optional>
#include <string>
#include <string_view>

namespace orvane::sheet {

class XmlScanner {
 public:
  enum class Token { Start, End, Text, Eof };

  explicit XmlScanner(std::string_view text) : text_(text) {}

  // The next token. An empty element (<a/>) yields Start and then End.
  Token next();

  // Local name of the current Start or End element ("c" for <x:c>).
  std::string_view name() const { return name_; }

  // Attribute of the current Start element by local name, entity references decoded;
  // namespace declarations are not attributes here.
  std::optional<std::string> attribute(std::string_view localName) const;
  // The same, undecoded: for values that hold no references (cell references, numbers).
  std::optional<std::string_view> rawAttribute(std::string_view localName) const;
  // Several undecoded attributes in one pass over the element: values[i] is the attribute
  // named names[i], or nothing. For the hot elements (cells, rows) of large parts.
  template <size_t N>
  void rawAttributes(const std::string_view (&names)[N],
                     std::optional<std::string_view> (&values)[N]) const {
    rawAttributes(names, values, N);
  }

  // Appends the current Text token with references decoded and line ends normalised.
  void appendText(std::string& out) const;

 private:
  bool skipPast(std::string_view terminator);
  void rawAttributes(const std::string_view* names, std::optional<std::string_view>* values,
                     size_t count) const;

  std::string_view text_;
  size_t pos_ = 0;
  std::string_view name_;
  std::string_view attributes_;  // between the name and ">" of a Start element
  std::string_view textToken_;
  bool textIsCdata_ = false;
  bool pendingEnd_ = false;
};

// Appends XML text with the predefined and numeric character references decoded.
void appendDecodedXml(std::string& out, std::string_view raw, bool normaliseLineEnds = true);

}  // namespace orvane::sheet
