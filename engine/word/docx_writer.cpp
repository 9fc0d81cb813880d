/*
 * Builds a small .docx package from a list of paragraphs and tables. The document part is
 * assembled as text: each item becomes a w:p or w:tbl, and the body ends with an A4 portrait
 * section with one-inch margins. The other entries come ready-made from the parts helpers.
 * Everything is then zipped with deflate.
 */
#include "word/docx_writer.h"

#include <algorithm>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "word/docx_package_parts.h"

namespace orvane::word {
namespace {

// A4 width less the two one-inch margins, in twentieths of a point.
constexpr std::size_t kTextWidth = 11906 - 2 * 1440;

// One run: the text as w:t pieces, with a w:br for every line break (CR LF, CR, LF,
// U+000B, U+000C).
std::string run(std::string_view text) {
  // "<w:r>" is 5 characters, and the check below uses that length to detect that no text piece or
  // break was added.
  std::string out = "<w:r>";
  std::size_t start = 0;
  const auto flush = [&](std::size_t end) {
    // Each piece is reduced to characters XML allows and then escaped. A piece that comes out
    // empty writes nothing.
    const std::string piece = xml::safeText(text.substr(start, end - start));
    if (!piece.empty()) out += "<w:t xml:space=\"preserve\">" + xml::escape(piece) + "</w:t>";
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r' && c != '\v' && c != '\f') continue;
    flush(i);
    out += "<w:br/>";
    // CR followed by LF gives a single break: "a\r\nb" writes "a", one w:br, then "b".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  flush(text.size());
  // A run with nothing in it gets an empty w:t, so every run has content.
  if (out.size() == 5) out += "<w:t xml:space=\"preserve\"></w:t>";
  return out + "</w:r>";
}

std::string paragraph(const DocxParagraph& p) {
  std::string props;
  // Only levels 1 to 3 get a heading style; any other level gives a plain paragraph.
  if (p.headingLevel >= 1 && p.headingLevel <= 3) {
    props += "<w:pStyle w:val=\"Heading" + std::to_string(p.headingLevel) + "\"/>";
  }
  // A negative spaceAfter leaves spacing to the style; 0 writes an explicit zero.
  if (p.spaceAfter >= 0) props += "<w:spacing w:after=\"" + std::to_string(p.spaceAfter) + "\"/>";
  std::string out = "<w:p>";
  if (!props.empty()) out += "<w:pPr>" + props + "</w:pPr>";
  return out + run(p.text) + "</w:p>";
}

std::string table(const std::vector<std::vector<DocxCell>>& rows) {
  std::size_t columns = 0;
  for (const auto& r : rows) columns = std::max(columns, r.size());
  // With no cells in any row, the table is left out entirely, so an empty item adds nothing to the
  // body.
  if (columns == 0) return {};  // no cells: nothing a reader could show
  std::string out = "<w:tbl><w:tblPr><w:tblW w:type=\"auto\" w:w=\"100\"/><w:tblBorders>";
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    out += "<w:" + std::string(side) + " w:val=\"single\" w:color=\"auto\" w:sz=\"4\"/>";
  }
  out += "</w:tblBorders></w:tblPr><w:tblGrid>";
  // The columns share the text width between the margins evenly; a token width would
  // leave readers that take the grid as given (LibreOffice) with unreadable slivers.
  const std::string width = std::to_string(std::max<std::size_t>(kTextWidth / columns, 1));
  // Every column gets the same width: for 3 columns that is 9026 / 3 = 3008 twentieths of a point.
  // The floor of 1 only matters past 9026 columns.
  for (std::size_t i = 0; i < columns; ++i) out += "<w:gridCol w:w=\"" + width + "\"/>";
  out += "</w:tblGrid>";
  for (const auto& r : rows) {
    // Rows without cells are skipped rather than written as empty w:tr elements.
    if (r.empty()) continue;
    out += "<w:tr>";
    for (const DocxCell& cell : r) {
      out += "<w:tc>";
      // An empty cell still gets one paragraph, since a WordprocessingML cell must hold at least
      // one.
      if (cell.paragraphs.empty()) out += "<w:p>" + run("") + "</w:p>";
      for (const std::string& text : cell.paragraphs) out += "<w:p>" + run(text) + "</w:p>";
      out += "</w:tc>";
    }
    out += "</w:tr>";
  }
  return out + "</w:tbl>";
}

std::string documentPart(const DocxItems& items) {
  std::string body;
  for (const DocxBodyItem& item : items) {
    body += item.kind == DocxBodyItem::Kind::Table ? table(item.rows) : paragraph(item.paragraph);
  }
  // A body with no output gets one placeholder paragraph with no heading, so the document is never
  // empty.
  if (body.empty()) body = paragraph({std::string(parts::kEmptyDocument), 0, -1});
  return std::string(parts::kDeclaration) + "<w:document" +
         std::string(parts::documentNamespaces()) + " mc:Ignorable=\"w14 w15 wp14\"><w:body>" +
         body +
         "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"portrait\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\""
         " w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/><w:pgNumType/>"
         "<w:docGrid w:linePitch=\"360\"/></w:sectPr></w:body></w:document>";
}

}  // namespace

std::vector<std::uint8_t> writeDocxPackage(const DocxItems& items) {
  zip::Package package;
  package.put("[Content_Types].xml", parts::contentTypes());
  parts::putCommonEntries(package);
  package.put("word/document.xml", documentPart(items));
  package.put("word/styles.xml", parts::styles());
  package.put("word/numbering.xml", parts::numbering());
  package.put("word/footnotes.xml", parts::footnotes());
  package.put("word/endnotes.xml", parts::endnotes());
  package.put("word/settings.xml", parts::settings());
  package.put("word/comments.xml", parts::comments());
  package.put("word/_rels/document.xml.rels", parts::documentRelationships());
  // Footnotes, endnotes and comments each get an empty relationships part next to them.
  for (const char* part : {"footnotes", "endnotes", "comments"}) {
    package.put("word/_rels/" + std::string(part) + ".xml.rels", parts::emptyRelationships());
  }
  // The entries are compressed with deflate.
  return package.generate(zip::Method::Deflate);
}

}  // namespace orvane::word
