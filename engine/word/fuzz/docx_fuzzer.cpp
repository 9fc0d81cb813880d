// DOCX to HTML. A ZIP package goes through the whole converter; any other input becomes
// the document, styles, numbering and notes parts of a small package, so that mutations
// of the XML reach the converter directly instead of breaking a deflate stream.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "containers/zip_package.h"
#include "word/docx_to_html.h"

namespace {

std::vector<uint8_t> packageAround(std::string_view xml) {
  constexpr std::string_view kRel =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  orvane::zip::Package p;
  p.put("[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/></Types>");
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const char* parts[][3] = {{"rId1", "styles", "styles.xml"},
                            {"rId2", "numbering", "numbering.xml"},
                            {"rId3", "footnotes", "footnotes.xml"},
                            {"rId4", "endnotes", "footnotes.xml"},
                            {"rId5", "image", "media/a.png"},
                            {"rId6", "image", "media/b.emf"},
                            {"rId7", "hyperlink", "https://example.com/"}};
  for (const auto& [id, type, target] : parts) {
    rels += "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRel) + type +
            "\" Target=\"" + target + "\"/>";
  }
  p.put("word/_rels/document.xml.rels", rels + "</Relationships>");
  p.put("word/document.xml", xml);
  for (const char* part : {"word/styles.xml", "word/numbering.xml", "word/footnotes.xml"}) {
    p.put(part, xml);
  }
  p.put("word/media/a.png", "\x89PNG");
  p.put("word/media/b.emf", "EMF");
  return p.generate(orvane::zip::Method::Stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool isZip = size >= 2 && data[0] == 'P' && data[1] == 'K';
  try {
    const std::vector<uint8_t> bytes =
        isZip ? std::vector<uint8_t>(data, data + size)
              : packageAround({reinterpret_cast<const char*>(data), size});
    const auto result = orvane::word::convertDocxToHtml(bytes);
    // The fragment never carries markup from the input: no script or style element.
    if (result.html.find("<script") != std::string::npos ||
        result.html.find("<style") != std::string::npos) {
      __builtin_trap();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
