// The page of a .docx: size and margins of the last section, its default, first-page and
// even-page headers and footers, and the document's base formatting.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "word/docx_converter.h"
#include "word/html_text.h"

namespace orvane::word {
namespace docx_html {
namespace {

// A twips measure as points, within what a page can be (22 inches); 0 otherwise.
double pagePoints(pugi::xml_node node, const char* name) {
  const auto twips = parseInt(node.attribute(name).value());
  if (!twips) return 0;
  const double points = std::abs(*twips) / 20.0;
  return points <= 1584 ? points : 0;
}

}  // namespace

void Converter::readLayout(pugi::xml_node body, DocxLayout& layout) {
  layout.baseStyle = styleAttribute(styles_.baseFormatting());
  // The body's own section properties are those of its last section.
  pugi::xml_node sectPr = body.child("w:sectPr");
  if (!sectPr) return;
  layout.pageWidthPt = pagePoints(sectPr.child("w:pgSz"), "w:w");
  const pugi::xml_node margins = sectPr.child("w:pgMar");
  layout.marginTopPt = pagePoints(margins, "w:top");
  layout.marginRightPt = pagePoints(margins, "w:right");
  layout.marginBottomPt = pagePoints(margins, "w:bottom");
  layout.marginLeftPt = pagePoints(margins, "w:left");
  const bool titlePage = toggleOn(sectPr.child("w:titlePg"));
  // Even pages have headers of their own only where the settings say so.
  bool evenPages = false;
  if (auto settings = loadRelated(documentRels_, "settings")) {
    evenPages = toggleOn(settings->root().child("w:evenAndOddHeaders"));
  }
  for (pugi::xml_node ref = sectPr.first_child(); ref; ref = ref.next_sibling()) {
    const std::string_view name = ref.name();
    const bool header = name == "w:headerReference";
    if (!header && name != "w:footerReference") continue;
    const std::string_view type = attr(ref, "w:type");
    const bool first = type == "first", even = type == "even";
    const std::string_view id = attr(ref, "r:id");
    if (!(type == "default" || type.empty() || (first && titlePage) || (even && evenPages))) {
      // The document itself does not use it: nothing is missing from the page.
      shownHeaderFooters_.emplace(id);
      continue;
    }
    std::string html = headerFooter(id);
    std::string& target = header ? (first ? layout.firstHeader
                                    : even ? layout.evenHeader
                                           : layout.header)
                                 : (first ? layout.firstFooter
                                    : even ? layout.evenFooter
                                           : layout.footer);
    target = std::move(html);
  }
}

std::string Converter::headerFooter(std::string_view relId) {
  const auto rel = documentRels_.find(relId);
  if (rel == documentRels_.end() || rel->second.external) return {};
  const auto path = package_.findEntry(rel->second.target);
  if (!path) {
    note("Part missing: " + rel->second.target);
    return {};
  }
  std::unique_ptr<XmlPart> part;
  try {
    part = package_.loadXml(*path);
  } catch (const std::exception&) {
    note("Part cannot be read: " + *path);
    return {};
  }
  if (!part->wellFormed) {
    note("Damaged part " + *path + ": " + part->fault);
    return {};
  }
  shownHeaderFooters_.emplace(relId);
  const RelMap rels = package_.relationships(*path);
  std::string html;
  Story story(html, rels);
  blocks(part->root(), story);
  finishStory(story);
  return html;
}

}  // namespace docx_html

std::string docxLayoutJson(const DocxLayout& layout) {
  const nlohmann::json json = {
      {"pageWidthPt", layout.pageWidthPt},
      {"margins",
       {layout.marginTopPt, layout.marginRightPt, layout.marginBottomPt, layout.marginLeftPt}},
      {"baseStyle", layout.baseStyle},
      {"header", layout.header},
      {"footer", layout.footer},
      {"firstHeader", layout.firstHeader},
      {"firstFooter", layout.firstFooter},
      {"evenHeader", layout.evenHeader},
      {"evenFooter", layout.evenFooter}};
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvane::word
