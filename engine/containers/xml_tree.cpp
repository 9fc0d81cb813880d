/*
 * Wraps pugixml in a namespace-aware tree. Document::parse keeps every node it reads, then runs
 * the checks pugixml skips: text outside the root, extra roots, repeated attributes and undeclared
 * prefixes. On any fault it inserts a parsererror element instead of throwing. Element resolves
 * prefixes by walking the xmlns attributes of its ancestors, and subtree queries walk with
 * nextInScope instead of recursion. escape and writeElement build markup directly as strings.
 */
#include "containers/xml_tree.h"

#include <algorithm>
#include <cstring>

namespace orvane::xml {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

// An empty view means no colon, so the name falls to the default namespace.
std::string_view prefixOf(std::string_view qualifiedName) {
  const auto colon = qualifiedName.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, colon);
}

// Namespace URI bound to `prefix` (empty: the default namespace) at `node`, looking
// through the declarations of the node and its ancestors.
std::optional<std::string_view> lookupNamespace(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return kXmlNamespace;
  if (prefix == "xmlns") return kXmlnsNamespace;
  // Declarations are the attributes named xmlns or xmlns:p. The walk goes outward, so the
  // innermost declaring element wins.
  std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  // The walk stops at the document node, whose type is not element.
  for (; node && node.type() == pugi::node_element; node = node.parent()) {
    for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
      if (attr == a.name()) return std::string_view(a.value());
    }
  }
  // With no declaration, the default namespace is the empty URI. An undeclared prefix gives
  // nullopt, which namespaceUri also turns into "".
  if (prefix.empty()) return std::string_view{};
  return std::nullopt;
}

template <typename Visit>
void forEachElement(pugi::xml_node scope, Visit visit) {
  // Starting from the scope's first descendant means the scope itself is never visited.
  for (auto n = nextInScope(scope, scope); n; n = nextInScope(n, scope)) {
    if (n.type() == pugi::node_element) visit(n);
  }
}

// Well-formedness that pugixml leaves unchecked: one document element, attributes
// named once per element, and every prefix declared. One pass with a stack of the
// prefixes in scope. Returns the fault, or empty.
std::string checkNamespaces(const pugi::xml_document& doc) {
  int roots = 0;
  for (auto n = doc.first_child(); n; n = n.next_sibling()) roots += n.type() == pugi::node_element;
  // Only more than one root is reported here.
  if (roots > 1) return "extra content at the end of the document";

  std::vector<std::string_view> inScope;  // declared prefixes, innermost last
  std::vector<std::size_t> marks;         // inScope size at each open element
  std::vector<std::string_view> names;    // attribute names of the current element
  // Searching from the innermost end finds the nearest declaration first. The xml and xmlns
  // prefixes are bound without any declaration.
  auto declared = [&](std::string_view prefix) {
    return prefix == "xml" || prefix == "xmlns" ||
           std::find(inScope.rbegin(), inScope.rend(), prefix) != inScope.rend();
  };
  pugi::xml_node n = doc.first_child();
  while (n) {
    if (n.type() == pugi::node_element) {
      // mark is the scope size before this element's declarations, so they can be dropped when the
      // element closes.
      const std::size_t mark = inScope.size();
      // Each attribute name is fetched and measured once for all the checks below.
      names.clear();
      for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        names.push_back(name);
        // Declarations are pushed before the element's name and attributes are checked, because a
        // prefix may be declared on the same element that uses it.
        if (name.size() > 6 && name.substr(0, 6) == "xmlns:") inScope.push_back(name.substr(6));
      }
      const std::string_view name = n.name();
      const auto prefix = prefixOf(name);
      if (!prefix.empty() && !declared(prefix)) {
        return "namespace prefix " + std::string(prefix) + " on " +
               std::string(name.substr(prefix.size() + 1)) + " is not defined";
      }
      // A pairwise comparison finds repeats; its cost grows with the square of the attribute
      // count.
      for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
          if (names[i] == names[j]) return "attribute " + std::string(names[i]) + " redefined";
        }
        const auto ap = prefixOf(names[i]);
        if (!ap.empty() && !declared(ap)) {
          return "namespace prefix " + std::string(ap) + " for attribute " + std::string(names[i]) +
                 " is not defined";
        }
      }
      // An element with children keeps its prefixes until the upward walk pops its mark; a leaf
      // drops them at once.
      if (n.first_child()) {
        marks.push_back(mark);
        n = n.first_child();
        continue;
      }
      inScope.resize(mark);
    }
    // Leave finished elements until one has a next sibling.
    while (!n.next_sibling()) {
      n = n.parent();
      if (n == doc) return {};
      inScope.resize(marks.back());
      marks.pop_back();
    }
    n = n.next_sibling();
  }
  return {};
}

// pugixml skips text before and after the document element; XML allows only markup
// and white space there.
std::string checkOutsideRoot(std::string_view text) {
  // Only the first and last non-space characters are inspected: "x<a/>" fails at the start and
  // "<a/>x" fails at the end.
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first != std::string_view::npos && text[first] != '<') return "start tag expected";
  const auto last = text.find_last_not_of(kSpace);
  if (last != std::string_view::npos && text[last] != '>') {
    return "extra content at the end of the document";
  }
  return {};
}

std::string describe(const pugi::xml_parse_result& result, std::string_view text) {
  std::size_t line = 1, column = 1;
  // The offset is clamped so the count never reads past the text.
  const std::size_t end =
      std::min<std::size_t>(static_cast<std::size_t>(result.offset), text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "error on line " + std::to_string(line) + " at column " + std::to_string(column) + ": " +
         result.description();
}

// Collects pugixml's output, which may arrive in several chunks, into one string.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

std::string_view Element::qualifiedName() const { return node_.name(); }

std::string_view Element::localName() const {
  const std::string_view name = node_.name();
  const auto colon = name.find(':');
  // Everything after the first colon is the local name; an unprefixed name is returned whole.
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string Element::namespaceUri() const {
  return std::string(lookupNamespace(node_, prefixOf(node_.name())).value_or(""));
}

std::vector<Element> Element::children() const {
  std::vector<Element> out;
  for (auto c = node_.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) out.emplace_back(c);
  }
  return out;
}

std::vector<Element> Element::descendants() const {
  std::vector<Element> out;
  forEachElement(node_, [&](pugi::xml_node e) { out.emplace_back(e); });
  return out;
}

std::vector<Element> Element::elementsByTagName(std::string_view qualifiedName) const {
  // "*" matches every descendant element.
  if (qualifiedName == "*") return descendants();
  std::vector<Element> out;
  forEachElement(node_, [&](pugi::xml_node e) {
    if (qualifiedName == e.name()) out.emplace_back(e);
  });
  return out;
}

std::optional<std::string_view> Element::attribute(std::string_view qualifiedName) const {
  for (auto a = node_.first_attribute(); a; a = a.next_attribute()) {
    if (qualifiedName == a.name()) return std::string_view(a.value());
  }
  return std::nullopt;
}

std::string Element::textContent() const {
  std::string out;
  // Text and CDATA nodes anywhere below the element are joined in document order.
  for (auto n = nextInScope(node_, node_); n; n = nextInScope(n, node_)) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
  }
  return out;
}

void Element::setTextContent(std::string_view text) {
  while (auto c = node_.first_child()) node_.remove_child(c);
  if (!text.empty()) node_.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

Document::Document() : doc_(std::make_unique<pugi::xml_document>()) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::parse(std::string_view text) {
  Document d;
  // A UTF-8 byte order mark is skipped so it is neither parsed nor counted in error columns.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Comments, processing instructions, the declaration, the DOCTYPE and whitespace text
  // are kept so that serialising gives back what was read. DOCTYPE content is kept as
  // text: no entity declared there is ever expanded.
  const auto result = d.doc_->load_buffer(
      text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  // A pugixml failure is described with its own message. Only a successful load goes on to the
  // outside-root check, and the namespace check runs only if both passed.
  std::string fault = result ? checkOutsideRoot(text) : describe(result, text);
  if (fault.empty()) fault = checkNamespaces(*d.doc_);
  if (fault.empty()) return d;

  // Like a browser's XML parser: what was read stays, and a parsererror element tells
  // the caller that the text was not well formed.
  pugi::xml_node root = d.doc_->document_element();
  // With a root, parsererror becomes its first child; otherwise it is the document's only element.
  // Either way it declares the XHTML namespace itself.
  pugi::xml_node error =
      root ? root.prepend_child("parsererror") : d.doc_->append_child("parsererror");
  error.append_attribute("xmlns").set_value(std::string(kXhtmlNamespace).c_str());
  error.append_child(pugi::node_pcdata).set_value(fault.c_str());
  return d;
}

Element Document::documentElement() const { return Element(doc_->document_element()); }

// The document node is passed as the scope, so every element in the document is visited, the root
// included.
std::vector<Element> Document::descendants() const { return Element(*doc_).descendants(); }

std::vector<Element> Document::elementsByTagName(std::string_view qualifiedName) const {
  return Element(*doc_).elementsByTagName(qualifiedName);
}

bool Document::hasParserError() const {
  // Any element named parsererror anywhere counts, whatever its namespace.
  for (auto n = nextInScope(*doc_, *doc_); n; n = nextInScope(n, *doc_)) {
    if (n.type() == pugi::node_element && std::strcmp(n.name(), "parsererror") == 0) return true;
  }
  return false;
}

std::string Document::serialize() const {
  StringWriter writer;
  // format_no_declaration only stops pugixml adding a declaration. A declaration that was parsed
  // is a node and is written like any other.
  doc_->save(writer, PUGIXML_TEXT(""), pugi::format_raw | pugi::format_no_declaration,
             pugi::encoding_utf8);
  return std::move(writer.out);
}

std::string escape(std::string_view text) {
  std::string out;
  // One eighth extra is reserved as room for the entity replacements.
  out.reserve(text.size() + text.size() / 8);
  // The text is read byte by byte. Bytes of multi-byte UTF-8 sequences never equal these ASCII
  // characters, so they pass through unchanged.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string writeElement(std::string_view qualifiedName,
                         const std::vector<std::pair<std::string, std::string>>& attributes,
                         std::string_view content) {
  std::string out;
  out += '<';
  out += qualifiedName;
  // Names are written as given; only values go through escape().
  for (const auto& [name, value] : attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    out += escape(value);
    out += '"';
  }
  // Empty content produces a self-closing tag.
  if (content.empty()) {
    out += "/>";
    return out;
  }
  out += '>';
  out += content;
  out += "</";
  out += qualifiedName;
  out += '>';
  return out;
}

}  // namespace orvane::xml
