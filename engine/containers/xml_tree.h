#pragma once
// XML trees with namespaces resolved, on pugixml: parse, query, serialise, and the
// element text writer used by the package writers.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace orvane::xml {

// Next node after `node` in document order within `scope` (descendants of `scope` only),
// or null at the end. Walks a tree without recursion, however deep it nests.
inline pugi::xml_node nextInScope(pugi::xml_node node, pugi::xml_node scope) {
  if (node.first_child()) return node.first_child();
  while (node != scope) {
    if (node.next_sibling()) return node.next_sibling();
    node = node.parent();
  }
  return {};
}

class Element {
 public:
  explicit Element(pugi::xml_node node) : node_(node) {}
  std::string_view qualifiedName() const;   // as written, "a:t"
  std::string_view localName() const;       // "t"
  std::string namespaceUri() const;         // resolved through the in-scope declarations
  std::vector<Element> children() const;    // element children in order
  std::vector<Element> descendants() const; // all descendant elements, document order
  std::vector<Element> elementsByTagName(std::string_view qualifiedName) const;
  std::optional<std::string_view> attribute(std::string_view qualifiedName) const;
  std::string textContent() const;          // all descendant text, document order
  void setTextContent(std::string_view text);  // replaces every child by one text node
  pugi::xml_node node() const { return node_; }
  bool operator==(const Element&) const = default;

 private:
  pugi::xml_node node_;
};

class Document {
 public:
  // Never throws for malformed text: the document then holds a "parsererror" element
  // (and what was read before the fault).
  static Document parse(std::string_view text);
  Element documentElement() const;
  std::vector<Element> descendants() const;
  std::vector<Element> elementsByTagName(std::string_view qualifiedName) const;
  bool hasParserError() const;
  // Keeps every element, attribute, prefix and namespace declaration as parsed.
  std::string serialize() const;

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

 private:
  Document();
  std::unique_ptr<pugi::xml_document> doc_;
};

// The five escapes (&amp; &quot; &apos; &lt; &gt;); nothing else changes.
std::string escape(std::string_view text);

// "<name a=\"v\">content</name>", or "<name a=\"v\"/>" without content. Attribute
// values are escaped; `content` is inserted as given (already-written child elements),
// use escape() for text content.
std::string writeElement(std::string_view qualifiedName,
                         const std::vector<std::pair<std::string, std::string>>& attributes,
                         std::string_view content = {});

}  // namespace orvane::xml
