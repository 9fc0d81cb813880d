#include "word/xml_spans.h"

namespace orvane::word {

// The end of the element that starts at `start` (its "<"), past its end tag; npos when the
// text ends first. The text is well-formed XML (pugixml read it).
std::size_t elementEnd(std::string_view text, std::size_t start) {
  int depth = 0;
  std::size_t i = start;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) return std::string_view::npos;
    if (text.compare(lt, 4, "<!--") == 0) {
      const std::size_t e = text.find("-->", lt + 4);
      if (e == std::string_view::npos) return e;
      i = e + 3;
      continue;
    }
    if (text.compare(lt, 9, "<![CDATA[") == 0) {
      const std::size_t e = text.find("]]>", lt + 9);
      if (e == std::string_view::npos) return e;
      i = e + 3;
      continue;
    }
    if (text.compare(lt, 2, "<?") == 0) {
      const std::size_t e = text.find("?>", lt + 2);
      if (e == std::string_view::npos) return e;
      i = e + 2;
      continue;
    }
    // The tag's end, past quoted attribute values that may hold ">".
    std::size_t j = lt + 1;
    char quote = 0;
    while (j < text.size() && (quote || text[j] != '>')) {
      if (quote && text[j] == quote)
        quote = 0;
      else if (!quote && (text[j] == '"' || text[j] == '\''))
        quote = text[j];
      ++j;
    }
    if (j >= text.size()) return std::string_view::npos;
    if (text[lt + 1] == '/') {
      --depth;
    } else if (text[j - 1] != '/') {
      ++depth;
    }
    i = j + 1;
    if (depth == 0) return i;
  }
  return std::string_view::npos;
}

static bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name of the element whose start tag begins at `lt`.
std::string_view tagName(std::string_view text, std::size_t lt) {
  std::size_t e = lt + 1;
  while (e < text.size() && !isXmlSpace(text[e]) && text[e] != '>' && text[e] != '/') ++e;
  return text.substr(lt + 1, e - lt - 1);
}

// Past comments, processing instructions, doctypes and white space from `at`; the position
// of the next "<" that starts an element or an end tag, or npos.
std::size_t nextTag(std::string_view text, std::size_t at) {
  while (true) {
    const std::size_t lt = text.find('<', at);
    if (lt == std::string_view::npos || lt + 1 >= text.size()) return std::string_view::npos;
    if (text.compare(lt, 4, "<!--") == 0) {
      const std::size_t e = text.find("-->", lt + 4);
      if (e == std::string_view::npos) return e;
      at = e + 3;
    } else if (text[lt + 1] == '?' || text[lt + 1] == '!') {
      const std::size_t e = text.find('>', lt + 2);
      if (e == std::string_view::npos) return e;
      at = e + 1;
    } else {
      return lt;
    }
  }
}

// The end of the start tag at `lt` (past its ">"), past quoted values; npos when cut short.
std::size_t startTagEnd(std::string_view text, std::size_t lt) {
  char quote = 0;
  for (std::size_t j = lt + 1; j < text.size(); ++j) {
    const char c = text[j];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

}  // namespace orvane::word
