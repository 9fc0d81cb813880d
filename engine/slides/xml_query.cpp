/*
 * Finds elements by the part of their name after any prefix colon, and reads attributes as text or
 * numbers. hasLocalName does the name test for the three searches. findByLocalName and
 * firstByLocalName walk with nextInScope, bounded by the start node, while outermostByLocalName
 * walks the pugixml tree itself and does not descend into a match. numAttr chains attrText,
 * parseDecimal and text::parseNumber, so an absent element, an absent attribute and a value that
 * is not a number all end in the fallback.
 */
#include "slides/xml_query.h"

#include <cmath>
#include <cstring>

#include "text/text_codec.h"

namespace orvane::slides {
namespace {

// One pass over the name: up to its colon, then compared without measuring it first.
bool hasLocalName(pugi::xml_node n, std::string_view localName) {
  // Only the first colon splits the name: "a:off" is compared as "off", and a name without a colon
  // is compared whole.
  const char* local = n.name();
  for (const char* c = local; *c; ++c) {
    if (*c == ':') {
      local = c + 1;
      break;
    }
  }
  // strncmp stops at the end of the element's name, so "of" fails before the length check could
  // read past it; "offset" against "off" passes strncmp and then fails on the 's'.
  return std::strncmp(local, localName.data(), localName.size()) == 0 &&
         local[localName.size()] == '\0';
}

}  // namespace

using xml::nextInScope;

std::vector<Element> findByLocalName(Element node, std::string_view localName) {
  std::vector<Element> out;
  const pugi::xml_node scope = node.node();
  for (auto n = nextInScope(scope, scope); n; n = nextInScope(n, scope)) {
    if (n.type() == pugi::node_element && hasLocalName(n, localName)) out.emplace_back(n);
  }
  return out;
}

std::vector<Element> outermostByLocalName(Element node, std::string_view localName) {
  std::vector<Element> out;
  const pugi::xml_node root = node.node();
  pugi::xml_node n = root.first_child();
  while (n) {
    const bool match = n.type() == pugi::node_element && hasLocalName(n, localName);
    if (match) out.emplace_back(n);
    // The children of a match are skipped: <a:p><a:p/></a:p> yields only the outer one.
    if (!match && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    n = n == root ? pugi::xml_node() : n.next_sibling();
  }
  return out;
}

std::optional<Element> firstByLocalName(Element node, std::string_view localName) {
  const pugi::xml_node scope = node.node();
  for (auto n = nextInScope(scope, scope); n; n = nextInScope(n, scope)) {
    if (n.type() == pugi::node_element && hasLocalName(n, localName)) return Element(n);
  }
  return std::nullopt;
}

std::optional<Element> firstByLocalName(const std::optional<Element>& node,
                                        std::string_view localName) {
  if (!node) return std::nullopt;
  return firstByLocalName(*node, localName);
}

std::string_view attrText(const std::optional<Element>& element, std::string_view name) {
  if (!element) return {};
  return element->attribute(name).value_or(std::string_view{});
}

std::optional<double> parseDecimal(std::string_view text) {
  auto value = text::parseNumber(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

double numAttr(const std::optional<Element>& element, std::string_view name, double fallback) {
  const auto value = parseDecimal(attrText(element, name));
  // Zero counts as absent: "0" and "-0" give the fallback, like empty text.
  return value && *value != 0 ? *value : fallback;
}

}  // namespace orvane::slides
