// DOCX to HTML and the save back into the package. A ZIP package goes through the whole
// converter; any other input becomes the document, styles, numbering and notes parts of a
// small package, so that mutations of the XML reach the converter directly instead of
// breaking a deflate stream. The page the converter made is then saved against the package
// untouched and cut short; an input holding kPageMark gives, after the mark, edited content
// of its own (hostile XHTML with anchors) to save against the package made of what precedes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "containers/zip_package.h"
#include "word/docx_to_html.h"
#include "word/word_save.h"

namespace {

constexpr std::string_view kPageMark = "\n<!--page-->\n";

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
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view ownPage;
  if (const auto mark = input.find(kPageMark); mark != std::string_view::npos) {
    ownPage = input.substr(mark + kPageMark.size());
    input = input.substr(0, mark);
  }
  const bool isZip = input.size() >= 2 && input[0] == 'P' && input[1] == 'K';
  try {
    const std::vector<uint8_t> bytes =
        isZip ? std::vector<uint8_t>(input.begin(), input.end()) : packageAround(input);
    const auto result = orvane::word::convertDocxToHtml(bytes);
    // The fragment never carries markup from the input: no script or style element.
    if (result.html.find("<script") != std::string::npos ||
        result.html.find("<style") != std::string::npos) {
      __builtin_trap();
    }
    auto save = [&](std::string_view edited) {
      try {
        orvane::word::saveWordDocument(bytes, edited);
      } catch (const std::exception&) {
      }
    };
    nlohmann::json asJson{{"html", result.html}};
    save(asJson.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    asJson["html"] = result.html.substr(0, result.html.size() / 2);
    save(asJson.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!ownPage.empty()) save(ownPage);
  } catch (const std::exception&) {
  }
  return 0;
}
