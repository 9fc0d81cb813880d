/*
 * Reads page markup back into pugixml trees. tokenizeHtml scans a string once and reports starts,
 * decoded text and ends to an HtmlSink. TreeBuilder is the sink that builds elements under a root
 * and closes them leniently, and parsePageFragment joins the two under a fresh div.
 * parsePageContent picks the path from the input: text whose first non-space character is '{' is
 * read as JSON, and its "html" member takes the lenient path. Anything else must be well-formed
 * XHTML, which dropPrefixes then normalises before the namespace and root element are checked.
 */
#include "word/page_markup.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "word/html_text.h"
#include "word/word_error.h"

namespace orvane::word {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == ':' || c == '.';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Decodes the entities the converter and XML serialisers write; an unknown one stays as is.
std::string decodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 12) {
      out += '&';
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    char32_t cp = 0;
    bool ok = true;
    if (name == "amp")
      cp = '&';
    else if (name == "lt")
      cp = '<';
    else if (name == "gt")
      cp = '>';
    else if (name == "quot")
      cp = '"';
    else if (name == "apos")
      cp = '\'';
    else if (name == "nbsp")
      cp = 0xA0;
    else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      ok = !digits.empty();
      for (char c : digits) {
        int d = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
        // The limit is checked before each multiply, so nothing larger than 0x10FFFF * 16 + 15 is
        // ever formed and cp cannot wrap.
        if (d < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
      }
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    } else {
      ok = false;
    }
    if (!ok) {
      out += '&';
      continue;
    }
    appendUtf8(out, cp);
    // Jumps to the ';'; the loop's increment then steps past it.
    i = semi;
  }
  return out;
}

// Builds a tree from the tokens; an end tag closes up to the matching open element.
struct TreeBuilder : HtmlSink {
  explicit TreeBuilder(pugi::xml_node root) { stack.push_back(root); }
  std::vector<pugi::xml_node> stack;
  std::vector<std::string> names;

  void start(std::string_view name, const HtmlAttributes& attributes) override {
    pugi::xml_node el = stack.back().append_child(std::string(name).c_str());
    for (const auto& [k, v] : attributes) {
      // A repeated attribute keeps its first value.
      if (!el.attribute(k.c_str())) el.append_attribute(k.c_str()).set_value(v.c_str());
    }
    stack.push_back(el);
    names.emplace_back(name);
  }
  void text(std::string_view t) override {
    pugi::xml_node last = stack.back().last_child();
    // Text flushed in pieces, for example around a comment, is merged into the preceding text node
    // instead of forming adjacent ones.
    if (last.type() == pugi::node_pcdata) {
      last.set_value((std::string(last.value()) + std::string(t)).c_str());
    } else {
      stack.back().append_child(pugi::node_pcdata).set_value(std::string(t).c_str());
    }
  }
  // Closes the innermost open element of that name together with everything opened inside it; an
  // end tag with no open match is ignored. Example: with div, p and b open, end("p") finds p at
  // reverse offset 1, so keep = 3 - 1 - 1 = 1 and only div stays open.
  void end(std::string_view name) override {
    auto it = std::find(names.rbegin(), names.rend(), name);
    if (it == names.rend()) return;
    const std::size_t keep = names.size() - 1 - static_cast<std::size_t>(it - names.rbegin());
    names.resize(keep);
    stack.resize(keep + 1);
  }
};

// Strips prefixes and lowers the case so that "html:p", "P" and "p" read alike.
void dropPrefixes(pugi::xml_node node) {
  // An explicit work list replaces recursion, so a deeply nested document cannot exhaust the call
  // stack. Only element names change; attributes keep their prefixes.
  std::vector<pugi::xml_node> todo{node};
  while (!todo.empty()) {
    pugi::xml_node n = todo.back();
    todo.pop_back();
    const std::string_view name = n.name();
    const auto colon = name.find(':');
    std::string local(colon == std::string_view::npos ? name : name.substr(colon + 1));
    // HTML element names are case-insensitive; serialisers differ in the case they write.
    bool upper = false;
    for (char& c : local) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
        upper = true;
      }
    }
    // Renames a node only when its name actually changes.
    if (upper || colon != std::string_view::npos) n.set_name(local.c_str());
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) todo.push_back(c);
    }
  }
}

}  // namespace

bool isVoidElement(std::string_view name) {
  for (std::string_view v : {"br", "img", "input", "hr", "col", "wbr", "meta", "link", "area",
                             "base", "embed", "param", "source", "track"}) {
    if (v == name) return true;
  }
  return false;
}

void tokenizeHtml(std::string_view s, HtmlSink& sink) {
  std::size_t i = 0;
  // textStart marks where pending text begins. Text is flushed only just before a markup token, so
  // a lone '<' stays inside the surrounding text.
  std::size_t textStart = 0;
  auto flushText = [&](std::size_t end) {
    if (end > textStart) sink.text(decodeEntities(s.substr(textStart, end - textStart)));
  };
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    // Comments, doctypes, CDATA and processing instructions.
    if (s.compare(i, 4, "<!--") == 0) {
      flushText(i);
      const std::size_t close = s.find("-->", i + 4);
      // An unclosed comment swallows the rest of the input.
      i = close == std::string_view::npos ? s.size() : close + 3;
      textStart = i;
      continue;
    }
    // Doctypes, processing instructions and other "<!" constructs skip to the first '>', whatever
    // construct it belongs to.
    if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
      flushText(i);
      const std::size_t close = s.find('>', i + 2);
      i = close == std::string_view::npos ? s.size() : close + 1;
      textStart = i;
      continue;
    }
    const bool closing = i + 1 < s.size() && s[i + 1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    std::size_t nameStart = j;
    while (j < s.size() && isNameChar(s[j])) ++j;
    if (j == nameStart) {
      ++i;  // a lone "<" is text
      continue;
    }
    flushText(i);
    std::string name;
    for (std::size_t k = nameStart; k < j; ++k) name += lower(s[k]);
    HtmlAttributes attributes;
    bool selfClosing = false;
    // The tag ends at '>' or at the end of the input; a tag cut off by the end of the input still
    // produces its start.
    while (j < s.size() && s[j] != '>') {
      if (isSpace(s[j])) {
        ++j;
        continue;
      }
      // A '/' makes the tag self-closing only if no attribute follows it. "<br/>" closes itself,
      // but in "<a / href=x>" the attribute resets the flag.
      if (s[j] == '/') {
        selfClosing = true;
        ++j;
        continue;
      }
      const std::size_t aStart = j;
      while (j < s.size() && !isSpace(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '/') ++j;
      if (j == aStart) {
        ++j;
        continue;
      }
      std::string attrName;
      for (std::size_t k = aStart; k < j; ++k) attrName += lower(s[k]);
      std::string value;
      while (j < s.size() && isSpace(s[j])) ++j;
      // An attribute without '=' gets an empty value, and an unclosed quote takes the rest of the
      // input as its value.
      if (j < s.size() && s[j] == '=') {
        ++j;
        while (j < s.size() && isSpace(s[j])) ++j;
        if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
          const char quote = s[j];
          const std::size_t close = s.find(quote, j + 1);
          const std::size_t end = close == std::string_view::npos ? s.size() : close;
          value = decodeEntities(s.substr(j + 1, end - j - 1));
          j = close == std::string_view::npos ? s.size() : close + 1;
        } else {
          const std::size_t vStart = j;
          while (j < s.size() && !isSpace(s[j]) && s[j] != '>') ++j;
          value = decodeEntities(s.substr(vStart, j - vStart));
        }
      }
      selfClosing = false;
      attributes.emplace_back(std::move(attrName), std::move(value));
    }
    i = j < s.size() ? j + 1 : s.size();
    textStart = i;
    if (closing) {
      // A void element already got its end together with its start, so its closing tag is ignored.
      if (!isVoidElement(name)) sink.end(name);
      continue;
    }
    sink.start(name, attributes);
    // Self-closing works for any element: "<p/>" opens and closes an empty p.
    if (selfClosing || isVoidElement(name)) sink.end(name);
  }
  flushText(s.size());
}

void parsePageFragment(std::string_view html, PageContent& out) {
  pugi::xml_node root = out.doc.append_child("div");
  TreeBuilder builder(root);
  tokenizeHtml(html, builder);
}

void parsePageContent(std::string_view edited, PageContent& out) {
  std::size_t first = 0;
  while (first < edited.size() && isSpace(edited[first])) ++first;
  // The whole input is parsed as JSON. A parse error, a missing "html" member and a non-string
  // value all become the same WordError.
  if (first < edited.size() && edited[first] == '{') {
    std::string html;
    try {
      const auto json = nlohmann::json::parse(edited);
      html = json.at("html").get<std::string>();
    } catch (const std::exception&) {
      throw WordError("the edited content is neither XHTML nor the JSON of `word html`");
    }
    parsePageFragment(html, out);
    return;
  }
  const pugi::xml_parse_result parsed =
      out.doc.load_buffer(edited.data(), edited.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                          pugi::encoding_utf8);
  if (!parsed) {
    throw WordError(std::string("the edited content is not well-formed XHTML: ") +
                    parsed.description() + " at byte " + std::to_string(parsed.offset));
  }
  pugi::xml_node root = out.doc.document_element();
  if (!root) throw WordError("the edited content holds no element");
  dropPrefixes(root);
  const std::string_view ns = root.attribute("xmlns").value();
  // Only the root's own xmlns is checked, and a root with no namespace at all is accepted.
  if (!ns.empty() && ns != "http://www.w3.org/1999/xhtml") {
    throw WordError("the edited content is not XHTML (root namespace " + std::string(ns) + ")");
  }
  // A whole XHTML document gives its body.
  if (std::string_view(root.name()) == "html") {
    const pugi::xml_node body = root.child("body");
    if (!body) throw WordError("the edited XHTML document has no body");
    // The body copy is appended next to the html root and the root is then removed, so body
    // becomes the document element.
    out.doc.append_copy(body);
    out.doc.remove_child(root);
  }
  const std::string_view name = out.doc.document_element().name();
  if (name != "div" && name != "body" && name != "section" && name != "article" && name != "main") {
    throw WordError("the edited content is no page: its root is <" + std::string(name) + ">");
  }
}

}  // namespace orvane::word
