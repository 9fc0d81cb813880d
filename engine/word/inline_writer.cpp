/*
 * Builds one block's inline HTML while keeping formatting elements open across neighbouring
 * pieces. Each piece names the whole InlineFormat it wants; setFormat compares it level by level
 * with the open format, closes from the innermost level back to the first one that differs, and
 * reopens from there, so levels above that point stay open. Only closeAll leaves html_ with every
 * element closed.
 */
#include "word/inline_writer.h"

#include "word/html_text.h"

namespace orvane::word {
namespace {

// Outermost first: link, span with the run's style, character style, strong, em, u,
// sup/sub, s.
constexpr int kLevels = 8;

// Levels 2 and 3 both write strong, so a run with the Strong character style and bold set gets two
// nested strong elements.
bool levelOn(const InlineFormat& f, int level) {
  switch (level) {
    case 0:
      return f.linkTag != nullptr;
    case 1:
      return f.spanStyle != nullptr;
    case 2:
      return f.styleStrong;
    case 3:
      return f.strong;
    case 4:
      return f.em;
    case 5:
      return f.underline;
    case 6:
      return f.vertical != 0;
    default:
      return f.strike;
  }
}

bool levelEqual(const InlineFormat& a, const InlineFormat& b, int level) {
  switch (level) {
    case 0:
      return a.linkTag == b.linkTag;
    case 1:
      return a.spanStyle == b.spanStyle;
    case 2:
      return a.styleStrong == b.styleStrong;
    case 3:
      return a.strong == b.strong;
    case 4:
      return a.em == b.em;
    case 5:
      return a.underline == b.underline;
    case 6:
      return a.vertical == b.vertical;
    default:
      return a.strike == b.strike;
  }
}

// The link tag is written as given, while the span's style text is escaped here as an attribute
// value. Any non-zero vertical other than 1 writes sub.
void writeOpen(std::string& out, const InlineFormat& f, int level) {
  switch (level) {
    case 0:
      out += *f.linkTag;
      break;
    case 1:
      out += "<span style=\"";
      appendEscaped(out, *f.spanStyle, true);
      out += "\">";
      break;
    case 2:
    case 3:
      out += "<strong>";
      break;
    case 4:
      out += "<em>";
      break;
    case 5:
      out += "<u>";
      break;
    case 6:
      out += f.vertical == 1 ? "<sup>" : "<sub>";
      break;
    default:
      out += "<s>";
  }
}

void writeClose(std::string& out, const InlineFormat& f, int level) {
  switch (level) {
    case 0:
      out += "</a>";
      break;
    case 1:
      out += "</span>";
      break;
    case 2:
    case 3:
      out += "</strong>";
      break;
    case 4:
      out += "</em>";
      break;
    case 5:
      out += "</u>";
      break;
    case 6:
      out += f.vertical == 1 ? "</sup>" : "</sub>";
      break;
    default:
      out += "</s>";
  }
}

}  // namespace

void InlineWriter::setFormat(const InlineFormat& wanted) {
  // Example: with strong and em open and only strong wanted, level 4 is the first to differ, so em
  // alone closes; with only em wanted, level 3 differs first, so em and strong close and em
  // reopens.
  int first = 0;
  while (first < kLevels && levelEqual(open_, wanted, first)) ++first;
  // An unchanged format writes nothing.
  if (first == kLevels) return;
  for (int level = kLevels - 1; level >= first; --level) {
    if (levelOn(open_, level)) writeClose(html_, open_, level);
  }
  for (int level = first; level < kLevels; ++level) {
    if (levelOn(wanted, level)) writeOpen(html_, wanted, level);
  }
  open_ = wanted;
}

void InlineWriter::text(const InlineFormat& format, std::string_view text) {
  // Empty text returns before setFormat, so it neither opens nor closes any element.
  if (text.empty()) return;
  setFormat(format);
  appendEscaped(html_, text);
  if (!hasContent_ && hasVisibleText(text)) hasContent_ = true;
}

void InlineWriter::element(const InlineFormat& format, std::string_view markup, bool isContent) {
  setFormat(format);
  // The markup is appended unescaped, exactly as the caller supplies it.
  html_ += markup;
  hasContent_ = hasContent_ || isContent;
}

void InlineWriter::anchor(std::string_view markup) {
  // Only the link level is dropped, so other formatting stays open around the anchor, and the next
  // piece that wants the link opens it again.
  InlineFormat outsideLink = open_;
  outsideLink.linkTag = nullptr;
  setFormat(outsideLink);
  html_ += markup;
  anchors_ += markup;
}

void InlineWriter::closeAll() { setFormat(InlineFormat{}); }

}  // namespace orvane::word
