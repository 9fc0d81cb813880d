#pragma once
// WordprocessingML (.docx) to an HTML fragment for the editable Word page.
//
// The fragment has no document wrapper and uses only these elements: p, h1-h6, ul, ol,
// li, table, thead, tbody, tr, th, td, strong, em, s, sub, sup, a, br, img, input.
// Every text and attribute value is escaped. Links keep a target only for http, https,
// mailto or a "#" fragment. Pictures travel as data URIs for PNG, GIF, JPEG, SVG and
// TIFF; a picture of any other type (EMF, WMF, ...) is an img whose src is "data:,",
// which no browser draws, so the page's load-failure handler puts its notice box there.
// External relationships are never read. Whatever cannot be carried over is reported
// as one entry in `messages` (the page only counts them).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane::word {

// The page the document is laid out on, and what stands around the body on it.
struct DocxLayout {
  // Page width and margins in points, from the last section; 0 when the document says
  // nothing.
  double pageWidthPt = 0;
  double marginTopPt = 0, marginRightPt = 0, marginBottomPt = 0, marginLeftPt = 0;
  // The document's default formatting as style attribute text (the page's base).
  std::string baseStyle;
  // Header and footer fragments of the last section (same elements as the body): the
  // default ones, and those of the first page when the document gives the first page
  // its own, and those of even pages when the document gives even pages their own.
  std::string header, footer, firstHeader, firstFooter, evenHeader, evenFooter;
};

struct DocxHtml {
  std::string html;
  // Offsets in `html` after whole top-level blocks, ascending, the last at its end: where
  // a long document may be cut to go on the page in parts.
  std::vector<std::size_t> blockEnds;
  // Offsets in `html` between body rows of a top-level table (ascending): a part cut there
  // ends inside the table, and the next begins with the table's following rows.
  std::vector<std::size_t> rowEnds;
  std::vector<std::string> messages;
  DocxLayout layout;
};

// The layout as one JSON object: {"pageWidthPt":..,"margins":[top,right,bottom,left],
// "baseStyle":"..","header":"..","footer":"..","firstHeader":"..","firstFooter":".."}.
std::string docxLayoutJson(const DocxLayout& layout);

// Throws orvane::ContainerError (a std::runtime_error) with a user-facing message when
// the bytes are not a ZIP package or hold no readable main document part.
DocxHtml convertDocxToHtml(std::span<const std::uint8_t> bytes);

}  // namespace orvane::word
