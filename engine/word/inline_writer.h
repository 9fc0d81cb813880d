#pragma once
// Writes the inline content of one block: text and atomic elements, each under a set
// of formatting elements. Neighbours with the same formatting share their elements, so
// two bold runs give one strong.
#include <string>
#include <string_view>

namespace orvane::word {

// Formatting of a piece of inline content, outermost first.
struct InlineFormat {
  const std::string* linkTag = nullptr;  // complete "<a ...>" start tag; null: not in a link
  // The run's formatting beyond the elements below, as style attribute text (not yet
  // escaped); kept once per distinct text by the converter, compared by address.
  const std::string* spanStyle = nullptr;
  bool styleStrong = false;  // the character style "Strong"
  bool strong = false;
  bool em = false;
  bool underline = false;
  int vertical = 0;  // 1 superscript, 2 subscript
  bool strike = false;
};

class InlineWriter {
 public:
  // Escaped text; counts as content when it holds more than white space.
  void text(const InlineFormat& format, std::string_view text);
  // Markup written by the converter (br, img, input, a note reference).
  void element(const InlineFormat& format, std::string_view markup, bool isContent);
  // An empty bookmark anchor: written where the content stands, outside any link, and
  // remembered so that an empty block can hand it on.
  void anchor(std::string_view markup);
  void closeAll();

  const InlineFormat& format() const { return open_; }
  const std::string& html() const { return html_; }
  const std::string& anchors() const { return anchors_; }
  bool hasContent() const { return hasContent_; }

 private:
  void setFormat(const InlineFormat& wanted);

  std::string html_;
  std::string anchors_;
  InlineFormat open_;
  bool hasContent_ = false;
};

}  // namespace orvane::word
