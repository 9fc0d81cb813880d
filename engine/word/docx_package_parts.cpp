/*
 * Builds the fixed XML text of the parts a new WordprocessingML package starts with: content
 * types, package and document relationships, styles, bullet numbering, note separators, settings,
 * an empty comments part and font table, and the three property parts. Each builder concatenates
 * strings taken from the constants in the anonymous namespace. kDocumentParts drives both the
 * content-type overrides and the document relationships, so the two always name the same seven
 * parts. Body-level parts open through bodyRoot, which adds one shared namespace set plus
 * mc:Ignorable. putCommonEntries writes some of these into a zip::Package and stamps the core
 * properties with the current UTC time.
 */
#include "word/docx_package_parts.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvane::word::parts {
namespace {

// Each declaration starts with a space so the block can follow an element name directly inside an
// opening tag; every prefix that the body-level builders emit (w, w14, w15, wp14, mc, r) is
// declared here.
constexpr std::string_view kBodyNamespaces =
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:wpi=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\""
    " xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";

// Used only by documentNamespaces, which appends these declarations after the body set; like the
// body set, each entry starts with a space.
constexpr std::string_view kDrawingNamespaces =
    " xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\""
    " xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\""
    " xmlns:cx2=\"http://schemas.microsoft.com/office/drawing/2015/10/21/chartex\""
    " xmlns:cx3=\"http://schemas.microsoft.com/office/drawing/2016/5/9/chartex\""
    " xmlns:cx4=\"http://schemas.microsoft.com/office/drawing/2016/5/10/chartex\""
    " xmlns:cx5=\"http://schemas.microsoft.com/office/drawing/2016/5/11/chartex\""
    " xmlns:cx6=\"http://schemas.microsoft.com/office/drawing/2016/5/12/chartex\""
    " xmlns:cx7=\"http://schemas.microsoft.com/office/drawing/2016/5/13/chartex\""
    " xmlns:cx8=\"http://schemas.microsoft.com/office/drawing/2016/5/14/chartex\""
    " xmlns:aink=\"http://schemas.microsoft.com/office/drawing/2016/ink\""
    " xmlns:am3d=\"http://schemas.microsoft.com/office/drawing/2017/model3d\""
    " xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\""
    " xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\""
    " xmlns:w16=\"http://schemas.microsoft.com/office/word/2018/wordml\""
    " xmlns:w16sdtdh=\"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash\""
    " xmlns:w16se=\"http://schemas.microsoft.com/office/word/2015/wordml/symex\"";

// Every prefix listed as ignorable is declared in kBodyNamespaces, so a part opened by bodyRoot
// never marks an undeclared prefix as ignorable.
constexpr std::string_view kIgnorable = " mc:Ignorable=\"w14 w15 wp14\"";
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// The trailing slash lets a part name be appended directly: "styles" gives the styles relationship
// type URI.
constexpr std::string_view kOfficeRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Ends with a dot so a suffix such as "wordprocessingml.styles+xml" completes a full content type.
constexpr std::string_view kMain = "application/vnd.openxmlformats-officedocument.";

// Part name, content type suffix (after kMain) and relationship type of the document's
// own parts, in relationship-id order.
struct DocumentPart {
  std::string_view name;
  std::string_view type;
};
// Reordering these entries renumbers the document relationships (styles is rId1, fontTable rId7),
// and adding one also adds its content-type override; the relationship type is kOfficeRel followed
// by the name.
constexpr std::array<DocumentPart, 7> kDocumentParts{{
    {"styles", "wordprocessingml.styles+xml"},
    {"numbering", "wordprocessingml.numbering+xml"},
    {"footnotes", "wordprocessingml.footnotes+xml"},
    {"endnotes", "wordprocessingml.endnotes+xml"},
    {"settings", "wordprocessingml.settings+xml"},
    {"comments", "wordprocessingml.comments+xml"},
    {"fontTable", "wordprocessingml.fontTable+xml"},
}};

// Builds one Relationship element whose id is "rId" plus the number, so 3 gives "rId3"; type and
// target are inserted as given.
std::string relationship(int id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + std::string(type) +
         "\" Target=\"" + std::string(target) + "\"/>";
}

// Wraps relationship elements in a declared Relationships root; an empty body yields a root with
// no children, which is how emptyRelationships is made.
std::string relationships(std::string_view body) {
  return std::string(kPlainDeclaration) + "<Relationships xmlns=\"" +
         std::string(kRelationshipsNs) + "\">" + std::string(body) + "</Relationships>";
}

// Opening tag of a body-level root element: the wpc-to-wps declarations and Ignorable.
std::string bodyRoot(std::string_view name) {
  return "<" + std::string(name) + std::string(kBodyNamespaces) + std::string(kIgnorable) + ">";
}

// One row of the styles part; empty string fields are left out by style(), except type, id, name
// and basedOn, which are always written.
struct StyleEntry {
  std::string_view type, id, name, basedOn, next, link;
  bool qFormat;
  bool hiddenHelper;  // uiPriority 99, semiHidden, unhideWhenUsed
  bool hyperlink;     // uiPriority 99, unhideWhenUsed
  std::string_view pPr, rPr;
};

constexpr std::string_view kNoteSpacing =
    "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>";
// Sizes are in half-points, so 20 gives 10-point text for note styles.
constexpr std::string_view kSize20 = "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>";
constexpr std::string_view kSuperscript = "<w:vertAlign w:val=\"superscript\"/>";

// The size must match the entry count; a shorter list would leave trailing rows with empty fields
// that style() would still write. Sizes are half-points, so Title's 56 is 28 points and Heading1's
// 32 is 16 points. The note text styles link to their Char character styles and back.
constexpr std::array<StyleEntry, 16> kStyles{{
    {"paragraph", "Title", "Title", "Normal", "Normal", "", true, false, false, "",
     "<w:sz w:val=\"56\"/><w:szCs w:val=\"56\"/>"},
    {"paragraph", "Heading1", "Heading 1", "Normal", "Normal", "", true, false, false, "",
     "<w:color w:val=\"2E74B5\"/><w:sz w:val=\"32\"/><w:szCs w:val=\"32\"/>"},
    {"paragraph", "Heading2", "Heading 2", "Normal", "Normal", "", true, false, false, "",
     "<w:color w:val=\"2E74B5\"/><w:sz w:val=\"26\"/><w:szCs w:val=\"26\"/>"},
    {"paragraph", "Heading3", "Heading 3", "Normal", "Normal", "", true, false, false, "",
     "<w:color w:val=\"1F4D78\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"},
    {"paragraph", "Heading4", "Heading 4", "Normal", "Normal", "", true, false, false, "",
     "<w:i/><w:color w:val=\"2E74B5\"/>"},
    {"paragraph", "Heading5", "Heading 5", "Normal", "Normal", "", true, false, false, "",
     "<w:color w:val=\"2E74B5\"/>"},
    {"paragraph", "Heading6", "Heading 6", "Normal", "Normal", "", true, false, false, "",
     "<w:color w:val=\"1F4D78\"/>"},
    {"paragraph", "Strong", "Strong", "Normal", "Normal", "", true, false, false, "", "<w:b/>"},
    {"paragraph", "ListParagraph", "List Paragraph", "Normal", "", "", true, false, false, "", ""},
    {"character", "Hyperlink", "Hyperlink", "DefaultParagraphFont", "", "", false, false, true, "",
     "<w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/>"},
    {"character", "FootnoteReference", "footnote reference", "DefaultParagraphFont", "", "", false,
     true, false, "", kSuperscript},
    {"paragraph", "FootnoteText", "footnote text", "Normal", "", "FootnoteTextChar", false, true,
     false, kNoteSpacing, kSize20},
    {"character", "FootnoteTextChar", "Footnote Text Char", "DefaultParagraphFont", "",
     "FootnoteText", false, true, false, "", kSize20},
    {"character", "EndnoteReference", "endnote reference", "DefaultParagraphFont", "", "", false,
     true, false, "", kSuperscript},
    {"paragraph", "EndnoteText", "endnote text", "Normal", "", "EndnoteTextChar", false, true,
     false, kNoteSpacing, kSize20},
    {"character", "EndnoteTextChar", "Endnote Text Char", "DefaultParagraphFont", "", "EndnoteText",
     false, true, false, "", kSize20},
}};

// Builds a self-closing w: element carrying only w:val, e.g. ("next", "Normal") gives <w:next
// w:val="Normal"/>.
std::string val(std::string_view element, std::string_view value) {
  return "<w:" + std::string(element) + " w:val=\"" + std::string(value) + "\"/>";
}

// Writes children in the sequence the WordprocessingML schema fixes for w:style (name, basedOn,
// next, link, uiPriority, semiHidden, unhideWhenUsed, qFormat, pPr, rPr), so the flag checks below
// cannot be regrouped freely.
std::string style(const StyleEntry& s) {
  std::string out =
      "<w:style w:type=\"" + std::string(s.type) + "\" w:styleId=\"" + std::string(s.id) + "\">";
  out += val("name", s.name);
  out += val("basedOn", s.basedOn);
  if (!s.next.empty()) out += val("next", s.next);
  if (!s.link.empty()) out += val("link", s.link);
  // A row with either flag gets priority 99 and unhideWhenUsed, but only hiddenHelper adds
  // semiHidden: Hyperlink gets the first two, FootnoteReference all three.
  if (s.hiddenHelper || s.hyperlink) out += val("uiPriority", "99");
  if (s.hiddenHelper) out += "<w:semiHidden/>";
  if (s.hiddenHelper || s.hyperlink) out += "<w:unhideWhenUsed/>";
  if (s.qFormat) out += "<w:qFormat/>";
  // Property blocks are wrapped only when present, so a style such as ListParagraph carries no pPr
  // or rPr element at all.
  if (!s.pPr.empty()) out += "<w:pPr>" + std::string(s.pPr) + "</w:pPr>";
  if (!s.rPr.empty()) out += "<w:rPr>" + std::string(s.rPr) + "</w:rPr>";
  return out + "</w:style>";
}

// The separator and continuation separator that every notes part starts with.
std::string notes(std::string_view root, std::string_view entry, std::string_view refStyle,
                  std::string_view ref) {
  std::string out = bodyRoot(root);
  // The separator takes id -1 and the continuation separator id 0, and they are written in that
  // order.
  const std::pair<std::string_view, std::string_view> kinds[] = {{"separator", "-1"},
                                                                 {"continuationSeparator", "0"}};
  for (const auto& [kind, id] : kinds) {
    // Each note is one paragraph: a run in the reference style holding the reference mark, then a
    // run holding the separator element itself.
    out += "<w:" + std::string(entry) + " w:type=\"" + std::string(kind) + "\" w:id=\"" +
           std::string(id) + "\"><w:p><w:pPr>" + std::string(kNoteSpacing) +
           "</w:pPr><w:r><w:rPr>" + val("rStyle", refStyle) + "</w:rPr><w:" + std::string(ref) +
           "/></w:r><w:r><w:" + std::string(kind) + "/></w:r></w:p></w:" + std::string(entry) + ">";
  }
  return out + "</" + std::string(root) + ">";
}

}  // namespace

std::string_view bodyNamespaces() { return kBodyNamespaces; }

// Built once on first call in a function-local static, so the returned view stays valid for the
// rest of the program.
std::string_view documentNamespaces() {
  static const std::string all = std::string(kBodyNamespaces) + std::string(kDrawingNamespaces);
  return all;
}

// Defaults cover any part by extension, and overrides pin the named parts; override part names
// need the leading slash because content-type part names are package-absolute.
std::string contentTypes() {
  std::string out =
      std::string(kPlainDeclaration) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  // Both "jpeg" and "jpg" map to image/jpeg, so either file extension resolves without an
  // override.
  const std::pair<std::string_view, std::string_view> defaults[] = {
      {"png", "image/png"},
      {"jpeg", "image/jpeg"},
      {"jpg", "image/jpeg"},
      {"bmp", "image/bmp"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
      {"xml", "application/xml"},
      {"odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont"},
  };
  for (const auto& [ext, type] : defaults) {
    out += "<Default Extension=\"" + std::string(ext) + "\" ContentType=\"" + std::string(type) +
           "\"/>";
  }
  // Appends to out by reference; each call adds one Override element.
  const auto override = [&](std::string_view part, std::string_view type) {
    out += "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" + std::string(type) +
           "\"/>";
  };
  override("word/document.xml", std::string(kMain) + "wordprocessingml.document.main+xml");
  override("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  override("docProps/app.xml", std::string(kMain) + "extended-properties+xml");
  override("docProps/custom.xml", std::string(kMain) + "custom-properties+xml");
  // Gives word/styles.xml through word/fontTable.xml their types from the same table that
  // documentRelationships uses.
  for (const auto& p : kDocumentParts) {
    override("word/" + std::string(p.name) + ".xml", std::string(kMain) + std::string(p.type));
  }
  return out + "</Types>";
}

// Targets are package-root relative, with ids rId1 to rId4; core properties takes its type from
// the package metadata namespace rather than kOfficeRel.
std::string packageRelationships() {
  return relationships(
      relationship(1, std::string(kOfficeRel) + "officeDocument", "word/document.xml") +
      relationship(2,
                   "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                   "core-properties",
                   "docProps/core.xml") +
      relationship(3, std::string(kOfficeRel) + "extended-properties", "docProps/app.xml") +
      relationship(4, std::string(kOfficeRel) + "custom-properties", "docProps/custom.xml"));
}

// Targets are bare file names, which resolve against word/document.xml to word/styles.xml and so
// on.
std::string documentRelationships() {
  std::string body;
  int id = 1;
  for (const auto& p : kDocumentParts) {
    body += relationship(id++, std::string(kOfficeRel) + std::string(p.name),
                         std::string(p.name) + ".xml");
  }
  return relationships(body);
}

std::string emptyRelationships() { return relationships(""); }

// Declares its own smaller namespace set instead of using bodyRoot, ignoring w14 and w15 only; the
// document defaults are present but empty.
std::string styles() {
  std::string out =
      std::string(kDeclaration) +
      "<w:styles"
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
      " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\""
      " mc:Ignorable=\"w14 w15\">"
      "<w:docDefaults><w:rPrDefault/><w:pPrDefault/></w:docDefaults>";
  for (const auto& s : kStyles) out += style(s);
  return out + "</w:styles>";
}

std::string numbering() {
  // Nine symbols, one per level 0 to 8, indexed directly by the loop below.
  static constexpr std::string_view kBullets[9] = {"●", "○", "■", "●", "○", "■", "●", "●", "●"};
  std::string out = std::string(kDeclaration) + bodyRoot("w:numbering") +
                    "<w:abstractNum w:abstractNumId=\"1\" w15:restartNumberingAfterBreak=\"0\">" +
                    val("multiLevelType", "hybridMultilevel");
  for (int level = 0; level < 9; ++level) {
    // Indent grows by 720 twips (half an inch) per level with a 360-twip hanging indent: level 0
    // sits at 720, level 8 at 6480.
    out += "<w:lvl w:ilvl=\"" + std::to_string(level) + "\" w15:tentative=\"1\">" +
           val("start", "1") + val("numFmt", "bullet") + val("lvlText", kBullets[level]) +
           val("lvlJc", "left") + "<w:pPr><w:ind w:left=\"" + std::to_string(720 * (level + 1)) +
           "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
  }
  // Concrete list 1 points at abstract list 1 and restarts level 0 at 1.
  out += "</w:abstractNum><w:num w:numId=\"1\">" + val("abstractNumId", "1") +
         "<w:lvlOverride w:ilvl=\"0\">" + val("startOverride", "1") + "</w:lvlOverride></w:num>";
  return out + "</w:numbering>";
}

// Both note parts share the same separator layout and differ only in element names and reference
// style.
std::string footnotes() {
  return std::string(kDeclaration) +
         notes("w:footnotes", "footnote", "FootnoteReference", "footnoteRef");
}

std::string endnotes() {
  return std::string(kPlainDeclaration) +
         notes("w:endnotes", "endnote", "EndnoteReference", "endnoteRef");
}

std::string settings() {
  return std::string(kDeclaration) + bodyRoot("w:settings") +
         "<w:displayBackgroundShape/><w:compat><w:compatSetting w:name=\"compatibilityMode\""
         " w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
         "</w:settings>";
}

// The comments and font table parts are empty roots that still carry the full body namespace set.
std::string comments() {
  return std::string(kDeclaration) + bodyRoot("w:comments") + "</w:comments>";
}

std::string fontTable() { return std::string(kDeclaration) + bodyRoot("w:fonts") + "</w:fonts>"; }

// The same timestamp is written as both the created and modified time, so the caller must pass a
// W3CDTF string such as utcTimestamp gives.
std::string coreProperties(std::string_view timestamp) {
  const std::string time(timestamp);
  return std::string(kDeclaration) +
         "<cp:coreProperties"
         " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
         " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
         " xmlns:dcterms=\"http://purl.org/dc/terms/\""
         " xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dc:creator>Un-named</dc:creator><cp:lastModifiedBy>Un-named</cp:lastModifiedBy>"
         "<cp:revision>1</cp:revision>"
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
         time +
         "</dcterms:created>"
         "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" +
         time +
         "</dcterms:modified>"
         "</cp:coreProperties>";
}

std::string appProperties() {
  return std::string(kDeclaration) +
         "<Properties"
         " xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
         " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"/>";
}

std::string customProperties() {
  return std::string(kDeclaration) +
         "<Properties"
         " xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\""
         " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"/>";
}

// Formats the current UTC time with milliseconds, 24 characters in all, which fits the 32-byte
// buffer together with its terminator.
std::string utcTimestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Milliseconds come from the full epoch count modulo 1000, while the seconds come from
  // to_time_t.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  // tm_year counts from 1900 and tm_mon from zero, hence the added 1900 and 1.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

// Writes the package relationships, the three property parts and the font table with its empty
// relationships; the content-types part, the main document and its relationships are not written
// here, though contentTypes and packageRelationships name them.
void putCommonEntries(zip::Package& zip) {
  zip.put("_rels/.rels", packageRelationships());
  zip.put("docProps/core.xml", coreProperties(utcTimestamp()));
  zip.put("docProps/app.xml", appProperties());
  zip.put("docProps/custom.xml", customProperties());
  zip.put("word/fontTable.xml", fontTable());
  zip.put("word/_rels/fontTable.xml.rels", emptyRelationships());
}

}  // namespace orvane::word::parts
