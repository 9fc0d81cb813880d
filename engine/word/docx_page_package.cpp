#include "word/docx_page_package.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "word/docx_block_writer.h"
#include "word/docx_package_parts.h"

namespace orvane::word {
namespace {

constexpr std::string_view kEmptyDocument = "（空文档）";
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kBullets[9] = {"●", "○", "■", "●", "○", "■", "●", "○", "■"};

std::string utcTimestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

class NewParts : public BlockWriterParts {
 public:
  explicit NewParts(zip::Package& zip) : zip_(zip) {}

  std::optional<std::string> linkRelationship(std::string_view url) override {
    return add("hyperlink", url, true);
  }
  std::optional<std::string> pictureRelationship(std::span<const std::uint8_t> bytes,
                                                 std::string_view extension) override {
    const std::string name =
        "media/picture" + std::to_string(++pictures_) + "." + std::string(extension);
    zip_.putBytes("word/" + name, bytes);
    return add("image", name, false);
  }
  std::optional<int> newList(const std::vector<ListLevel>& levels) override {
    const int id = ++lists_;
    const bool bullets = !levels.empty() && levels[0].format == "bullet";
    numbering_ += "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) +
                  "\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
    static constexpr const char* kCycle[3] = {"decimal", "lowerLetter", "lowerRoman"};
    for (int k = 0; k < 9; ++k) {
      ListLevel level;
      if (static_cast<std::size_t>(k) < levels.size() && !levels[k].format.empty()) {
        level = levels[k];
      } else {
        level.format = bullets ? "bullet" : kCycle[k % 3];
      }
      const std::string text =
          level.format == "bullet" ? std::string(kBullets[k]) : "%" + std::to_string(k + 1) + ".";
      numbering_ += "<w:lvl w:ilvl=\"" + std::to_string(k) + "\"><w:start w:val=\"" +
                    std::to_string(level.start) + "\"/><w:numFmt w:val=\"" + level.format +
                    "\"/><w:lvlText w:val=\"" + xml::escape(text) +
                    "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" +
                    std::to_string(720 * (k + 1)) + "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    }
    numbering_ += "</w:abstractNum>";
    nums_ += "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" +
             std::to_string(id) + "\"/></w:num>";
    return id;
  }
  bool hasStyle(std::string_view id) const override {
    return id == "Hyperlink" ||
           (id.size() == 8 && id.starts_with("Heading") && id[7] >= '1' && id[7] <= '6');
  }
  int nextDrawingId() override { return ++drawingId_; }

  std::string relationships() const {
    std::string rels = parts::documentRelationships();
    rels.insert(rels.rfind("</Relationships>"), added_);
    return rels;
  }
  std::string numbering() const {
    return std::string(parts::kDeclaration) + "<w:numbering" +
           std::string(parts::bodyNamespaces()) + ">" + numbering_ + nums_ + "</w:numbering>";
  }

 private:
  std::optional<std::string> add(std::string_view type, std::string_view target, bool external) {
    const std::string id = "rIdOv" + std::to_string(++relationships_);
    added_ += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRelationshipsNs) +
              std::string(type) + "\" Target=\"" + xml::escape(xml::safeText(target)) + "\"" +
              (external ? " TargetMode=\"External\"" : "") + "/>";
    return id;
  }

  zip::Package& zip_;
  std::string added_, numbering_, nums_;
  int relationships_ = 0, pictures_ = 0, lists_ = 0, drawingId_ = 0;
};

std::string styles() {
  std::string out =
      std::string(parts::kDeclaration) +
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/>"
      "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr>"
      "</w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/>"
      "<w:qFormat/></w:style>"
      "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
      "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/>"
      "</w:style>";
  static constexpr int kSizes[6] = {32, 28, 26, 24, 22, 21};
  for (int level = 1; level <= 6; ++level) {
    const std::string n = std::to_string(level);
    out += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " +
           n +
           "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr>"
           "<w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/><w:outlineLvl w:val=\"" +
           std::to_string(level - 1) + "\"/></w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val=\"" +
           std::to_string(kSizes[level - 1]) + "\"/><w:szCs w:val=\"" +
           std::to_string(kSizes[level - 1]) + "\"/></w:rPr></w:style>";
  }
  out +=
      "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
      "<w:basedOn w:val=\"DefaultParagraphFont\"/><w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/>"
      "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style>";
  return out + "</w:styles>";
}

}  // namespace

std::vector<std::uint8_t> writePagePackage(const PageContent& page) {
  zip::Package zip;
  NewParts newParts(zip);
  std::string body = page.root() ? writePageBlocks(page.root(), newParts) : std::string();
  if (body.empty()) {
    body = "<w:p><w:r><w:t>" + std::string(kEmptyDocument) + "</w:t></w:r></w:p>";
  }
  const std::string document =
      std::string(parts::kDeclaration) + "<w:document" + std::string(parts::documentNamespaces()) +
      " mc:Ignorable=\"w14 w15 wp14\"><w:body>" + body +
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\""
      " w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/><w:docGrid w:linePitch=\"360\"/>"
      "</w:sectPr></w:body></w:document>";
  zip.put("[Content_Types].xml", parts::contentTypes());
  zip.put("_rels/.rels", parts::packageRelationships());
  zip.put("docProps/core.xml", parts::coreProperties(utcTimestamp()));
  zip.put("docProps/app.xml", parts::appProperties());
  zip.put("docProps/custom.xml", parts::customProperties());
  zip.put("word/document.xml", document);
  zip.put("word/styles.xml", styles());
  zip.put("word/numbering.xml", newParts.numbering());
  zip.put("word/footnotes.xml", parts::footnotes());
  zip.put("word/endnotes.xml", parts::endnotes());
  zip.put("word/settings.xml", parts::settings());
  zip.put("word/comments.xml", parts::comments());
  zip.put("word/fontTable.xml", parts::fontTable());
  zip.put("word/_rels/document.xml.rels", newParts.relationships());
  for (const char* part : {"footnotes", "endnotes", "comments", "fontTable"}) {
    zip.put("word/_rels/" + std::string(part) + ".xml.rels", parts::emptyRelationships());
  }
  return zip.generate(zip::Method::Deflate);
}

}  // namespace orvane::word
