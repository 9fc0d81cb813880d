// XML parser on arbitrary text: it never throws, and what it serialises parses again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "containers/xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = orvane::xml::Document::parse(text);
  for (const auto& e : doc.descendants()) {
    (void)e.namespaceUri();
    (void)e.localName();
    (void)e.attribute("r:id");
  }
  (void)doc.documentElement().textContent();
  const std::string out = doc.serialize();
  (void)orvane::xml::Document::parse(out).elementsByTagName("*");
  auto root = doc.documentElement();
  if (root.node()) root.setTextContent(text.substr(0, 16));
  return 0;
}
