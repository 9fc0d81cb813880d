#pragma once
// Element lookups by local name, whatever the namespace prefix, and numeric attributes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/xml_tree.h"

namespace orvane::slides {

using xml::Element;

// Every descendant element (not the node itself) of that local name, document order.
std::vector<Element> findByLocalName(Element node, std::string_view localName);
// Those of them that are not inside another of the same name: each part of the tree is
// then looked at once, however deeply a damaged part nests the name.
std::vector<Element> outermostByLocalName(Element node, std::string_view localName);
// The first of them, found without collecting the rest.
std::optional<Element> firstByLocalName(Element node, std::string_view localName);
std::optional<Element> firstByLocalName(const std::optional<Element>& node,
                                        std::string_view localName);

// The attribute's text as written, or empty when absent.
std::string_view attrText(const std::optional<Element>& element, std::string_view name);

// The attribute read as a decimal number; `fallback` when the element or attribute is
// absent, or the value is zero, not a number or not finite.
double numAttr(const std::optional<Element>& element, std::string_view name, double fallback = 0);

// A decimal number with white space around it allowed; nothing when not a finite number.
std::optional<double> parseDecimal(std::string_view text);

// The document node of a parsed part, for lookups that include the document element.
inline Element documentNode(const xml::Document& doc) {
  return Element(doc.documentElement().node().root());
}

}  // namespace orvane::slides
