/*
 * Rewrites the text of chosen elements in a part's raw XML and keeps every other byte. spliceTexts
 * gets one Cut per replacement from locate: a byte range and its new content. It sorts the cuts,
 * rejects overlaps and copies the source around them. Any replacement that cannot be matched to
 * the bytes makes the whole splice yield nothing.
 */
#include "slides/text_splice.h"

#include <algorithm>

namespace orvane::slides {
namespace {

struct Cut {
  std::size_t begin = 0, end = 0;
  std::string with;
};

// Where the element's start tag ends ('>' outside attribute values), or npos.
std::size_t startTagEnd(std::string_view source, std::size_t from) {
  // Set while inside a quoted attribute value, so a '>' in title="a>b" does not end the tag.
  char quote = 0;
  for (std::size_t i = from; i < source.size(); ++i) {
    const char c = source[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    } else if (c == '<') {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

std::optional<Cut> locate(std::string_view source, std::size_t shift, const TextReplacement& r) {
  const pugi::xml_node node = r.element.node();
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_pcdata) return std::nullopt;
  }
  const std::string_view name = r.element.qualifiedName();
  const std::ptrdiff_t offset = node.offset_debug();
  // pugixml reports the element's offset at its name, just after the '<', and -1 when it has none;
  // an offset of 0 could have no '<' before it.
  if (offset < 1) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(offset) + shift;
  if (at >= source.size() || source[at - 1] != '<' || source.substr(at, name.size()) != name) {
    return std::nullopt;
  }
  const std::size_t gt = startTagEnd(source, at + name.size());
  if (gt == std::string_view::npos) return std::nullopt;
  const std::string escaped = xml::escape(r.text);
  if (source[gt - 1] == '/') {  // <a:t/> opens up into <a:t>text</a:t>
    return Cut{gt - 1, gt + 1, ">" + escaped + "</" + std::string(name) + ">"};
  }
  // With only text children, the next '<' after the start tag has to open this element's own end
  // tag; anything else there fails the match.
  const std::size_t close = source.find('<', gt + 1);
  if (close == std::string_view::npos || source.substr(close, 2) != "</" ||
      source.substr(close + 2, name.size()) != name) {
    return std::nullopt;
  }
  return Cut{gt + 1, close, escaped};
}

}  // namespace

std::optional<std::string> spliceTexts(std::string_view source,
                                       const std::vector<TextReplacement>& replacements) {
  // The parser skips a byte order mark; its offsets count from after it.
  const std::size_t shift = source.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::vector<Cut> cuts;
  cuts.reserve(replacements.size());
  for (const auto& r : replacements) {
    auto cut = locate(source, shift, r);
    if (!cut) return std::nullopt;
    cuts.push_back(std::move(*cut));
  }
  // Sorted by start so the copy below walks the source once; two cuts whose ranges overlap, such
  // as [10,40) and [20,30), cannot both apply.
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.begin < b.begin; });
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    if (cuts[i].begin < cuts[i - 1].end) return std::nullopt;  // nested elements
  }
  std::string out;
  out.reserve(source.size() + 64);
  std::size_t done = 0;
  for (const auto& c : cuts) {
    out.append(source.substr(done, c.begin - done));
    out += c.with;
    done = c.end;
  }
  out.append(source.substr(done));
  return out;
}

}  // namespace orvane::slides
