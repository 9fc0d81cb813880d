// Opening a .pptx and writing its texts back. A ZIP package goes through the whole
// deck; anything else is split at NUL bytes into a slide, its layout, its master and a
// chart part, placed into a small package, where mutations of the XML reach further
// than mutations of deflated bytes would.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "containers/zip_package.h"
#include "slides/deck.h"

namespace {

// Opening tag of a relationships part. Each caller appends its entries and the closing tag.
constexpr std::string_view kRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One relationship entry whose Type is the officeDocument relationship namespace followed by
// `type`.
std::string rel(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kType) +
         std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
}

// Splits the input at no more than three NUL bytes. Everything after the third stays in the chart
// piece, NULs included.
std::vector<uint8_t> packageOf(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const auto nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);
  // With fewer than three NULs, the missing pieces become empty parts, and a fourth piece is
  // always present. For example, "a\0b" gives "a", "b", "" and "".
  parts.resize(4);
  // The master's bytes also serve as the theme part, and the slide reaches the chart part both as
  // a chart and as diagramData. The picture entry holds only a few bytes.
  orvane::zip::Package package;
  package.put(
      "ppt/presentation.xml",
      "<p:presentation xmlns:p=\"p\"><p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>");
  package.put("ppt/slides/slide1.xml", parts[0]);
  package.put("ppt/slides/_rels/slide1.xml.rels",
              std::string(kRels) + rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                  rel("rId2", "chart", "../charts/chart1.xml") +
                  rel("rId3", "image", "../media/image1.png") +
                  rel("rId4", "diagramData", "../charts/chart1.xml") + "</Relationships>");
  package.put("ppt/slideLayouts/slideLayout1.xml", parts[1]);
  package.put("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
              std::string(kRels) + rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml") +
                  rel("rId3", "image", "../media/image1.png") + "</Relationships>");
  package.put("ppt/slideMasters/slideMaster1.xml", parts[2]);
  package.put("ppt/slideMasters/_rels/slideMaster1.xml.rels",
              std::string(kRels) + rel("rId1", "theme", "../theme/theme1.xml") +
                  rel("rId3", "image", "../media/image1.png") + "</Relationships>");
  package.put("ppt/theme/theme1.xml", parts[2]);
  package.put("ppt/charts/chart1.xml", parts[3]);
  package.put("ppt/media/image1.png", "\x89PNG");
  // Stored, not deflated, so the part bytes sit in the archive exactly as the input gave them.
  return package.generate(orvane::zip::Method::Stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::slides;
  std::vector<uint8_t> bytes;
  // Input starting with "PK" is taken as a ZIP archive and used unchanged.
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
    bytes.assign(data, data + size);
  } else {
    bytes = packageOf(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  // Any std::exception counts as an accepted outcome. Only a trap marks a failure.
  try {
    const Deck deck = openDeck(bytes);
    // deck.h promises that parts and slides are parallel.
    if (deck.parts.size() != deck.slides.size()) __builtin_trap();
    std::vector<std::vector<std::string>> runs;
    for (const auto& slide : deck.slides) {
      auto& texts = runs.emplace_back(slide.runs);
      // Every text gets a vertical tab plus "<&>" appended, so writing it back has to deal with
      // characters that are markup or not plain XML text.
      for (auto& t : texts) t += "\v<&>";
    }
    // The written package must open again.
    const Deck reopened = openDeck(replaceSlideTexts(bytes, runs));
    // Every slide keeps its number of editable texts through a save.
    if (reopened.slides.size() != deck.slides.size()) __builtin_trap();
    // The count is checked per slide, not only in total.
    for (size_t i = 0; i < deck.slides.size(); ++i) {
      if (reopened.slides[i].runs.size() != deck.slides[i].runs.size()) __builtin_trap();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
