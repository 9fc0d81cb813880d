// DOCX to HTML and the save back into the package. A ZIP package goes through the whole
// converter; any other input becomes the document, styles, numbering and notes parts of a
// small package, so that mutations of the XML reach the converter directly instead of
// breaking a deflate stream. The page the converter made is then saved against the package
// untouched, cut short, edited (text, links, list items, notes) and as kept stubs; an input
// holding kPageMark gives, after the mark, edited content of its own (hostile XHTML with
// anchors) to save against the package made of what precedes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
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
                            {"rId7", "hyperlink", "https://example.com/"},
                            {"rId8", "header", "header.xml"},
                            {"rId9", "footer", "header.xml"},
                            {"rId10", "theme", "theme.xml"}};
  for (const auto& [id, type, target] : parts) {
    rels += "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRel) + type +
            "\" Target=\"" + target + "\"/>";
  }
  p.put("word/_rels/document.xml.rels", rels + "</Relationships>");
  p.put("word/document.xml", xml);
  for (const char* part : {"word/styles.xml", "word/numbering.xml", "word/footnotes.xml",
                           "word/header.xml", "word/theme.xml"}) {
    p.put(part, xml);
  }
  p.put("word/media/a.png", "\x89PNG");
  p.put("word/media/b.emf", "EMF");
  return p.generate(orvane::zip::Method::Stored);
}

// Every style attribute holds only the page's formatting properties.
bool stylesAllowListed(const std::string& html) {
  static constexpr std::string_view kAllowed[] = {
      "font-family",     "font-size",   "color",          "background-color",
      "text-align",      "margin-left", "text-indent",    "margin-top",
      "margin-bottom",   "line-height", "font-weight",    "font-style",
      "text-decoration", "width",       "vertical-align", "text-transform",
      "font-variant",    "border-top",  "border-right",   "border-bottom",
      "border-left",     "table-layout"};
  for (auto at = html.find(" style=\""); at != std::string::npos;
       at = html.find(" style=\"", at + 1)) {
    // Only inside a tag: text may say style=" too.
    const std::size_t open = html.rfind('<', at), close = html.rfind('>', at);
    if (open == std::string::npos || (close != std::string::npos && close > open)) continue;
    std::size_t i = at + 8;
    while (i < html.size() && html[i] != '"') {
      const std::size_t colon = html.find(':', i);
      if (colon == std::string::npos) return false;
      const std::string_view name(html.data() + i, colon - i);
      bool known = false;
      for (auto allowed : kAllowed) known = known || name == allowed;
      if (!known) return false;
      // The value, with a quoted family name whose escaped quotes do not end it.
      bool quoted = false;
      for (i = colon + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quoted && c == '\\') {
          ++i;
        } else if (c == '\'') {
          quoted = !quoted;
        } else if (!quoted && (c == ';' || c == '"')) {
          break;
        }
      }
      if (i < html.size() && html[i] == ';') ++i;
    }
  }
  return true;
}

// The page with " x" and a link typed before the end of its first paragraphs (notes' too)
// and a new item after its first list items.
std::string editedPage(std::string html) {
  auto insertBefore = [&](std::string_view at, std::string_view what) {
    std::size_t from = 0;
    for (int n = 0; n < 16; ++n) {
      const std::size_t found = html.find(at, from);
      if (found == std::string::npos) return;
      html.insert(found, what);
      from = found + what.size() + at.size();
    }
  };
  insertBefore("</p>", " x<a href=\"https://e.example/\">L</a>");
  insertBefore("</li>", "</li><li>n");
  html += "<ol><li>n<ul><li>m</li></ul></li></ol>";  // a list of its own, numbered anew
  return html;
}

// Every anchored block of the page as a kept stub.
std::string stubbedPage(std::string_view html) {
  constexpr std::string_view kAnchor = "data-ov-block=\"";
  std::string out;
  for (std::size_t at = html.find(kAnchor); at != std::string_view::npos;
       at = html.find(kAnchor, at + 1)) {
    const std::size_t end = html.find('"', at + kAnchor.size());
    if (end == std::string_view::npos) break;
    out += "<p data-ov-block=\"" +
           std::string(html.substr(at + kAnchor.size(), end - at - kAnchor.size())) +
           "\" data-ov-kept=\"\"></p>";
  }
  return out;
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
    // Edited: text, a link and a list item added in blocks and notes, a new list, and every
    // block sent as a kept stub.
    asJson["html"] = editedPage(result.html);
    save(asJson.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    asJson["html"] = stubbedPage(result.html);
    save(asJson.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!ownPage.empty()) save(ownPage);
    for (const std::string* html : {&result.html, &result.layout.header, &result.layout.footer}) {
      if (!stylesAllowListed(*html)) __builtin_trap();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
