#pragma once
// Decks for the slide tests: the files of fixtures/slides/ and variants of them with
// parts replaced in memory.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "containers/zip_package.h"

namespace orvane::slides::testing {

inline std::vector<uint8_t> deckFixture(const std::string& name) {
  const std::string path = std::string(ORVANE_FIXTURES_DIR) + "/slides/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The deck with the given parts written (added or replaced) as text.
inline std::vector<uint8_t> withParts(std::vector<uint8_t> deck,
                                      const std::map<std::string, std::string>& parts) {
  auto package = zip::Package::load(std::move(deck));
  for (const auto& [path, text] : parts) package.put(path, text);
  return package.generate(zip::Method::Deflate);
}

inline std::string partText(const std::vector<uint8_t>& deck, const std::string& path) {
  return zip::Package::load(deck).readText(path);
}

inline constexpr const char* kSlideNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// A slide part whose shape tree holds `shapes`.
inline std::string slideXml(const std::string& shapes) {
  return std::string("<p:sld ") + kSlideNamespaces +
         "><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>" + shapes + "</p:spTree></p:cSld></p:sld>";
}

// A shape with a frame (or none when cx is negative) and one paragraph per text.
inline std::string shapeXml(const std::vector<std::string>& texts, long x = 0, long y = 0,
                            long cx = 1270000, long cy = 635000) {
  std::string out =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>";
  if (cx >= 0) {
    out += "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
           "\"/></a:xfrm>";
  }
  out += "</p:spPr><p:txBody><a:bodyPr/>";
  for (const auto& t : texts) out += "<a:p><a:r><a:t>" + t + "</a:t></a:r></a:p>";
  return out + "</p:txBody></p:sp>";
}

}  // namespace orvane::slides::testing
