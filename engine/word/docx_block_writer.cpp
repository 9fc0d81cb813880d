/*
 * Turns an HTML page tree (pugixml nodes) into WordprocessingML body XML: paragraphs with list
 * numbers, formatted runs, hyperlinks, inline drawings, check box fields, note references and
 * tables with merged cells. Writer::blocks walks a container's children, collects loose inline
 * content into one pending paragraph and flushes it before each block. Writer::block sends tables,
 * lists, list items, containers and plain blocks to their writers, and paragraph builds the pPr
 * from the inline style before inlineRuns groups the characters into runs. Everything that needs
 * the package (styles, relationships, drawing ids, list definitions, notes, stored pictures, text
 * width) goes through the shared BlockWriterParts. Recursion stops at kMaxDepth.
 */
#include "word/docx_block_writer.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "containers/base64.h"
#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "word/page_inline.h"

namespace orvane::word {
namespace {

// Nesting limit: blocks, list and table return nothing past it, so deeply nested page input is cut
// off instead of recursing without end.
constexpr int kMaxDepth = 64;
// 914400 EMU per inch divided by 96 CSS pixels per inch.
constexpr long long kEmuPerPixel = 9525;
// 914400 EMU per inch divided by 1440 twips per inch.
constexpr long long kEmuPerTwip = 635;

// Only ASCII letters change, so the bytes of multibyte UTF-8 characters pass through untouched.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Only space, tab and newline are stripped; a carriage return or other whitespace stays.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The leading space lets the result follow an element name or another attribute directly, e.g.
// attr("w:val", "a&b") gives ` w:val="a&amp;b"`.
std::string attr(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + xml::escape(value) + "\"";
}

// Only the exact lowercase names "h1" to "h6" count, so callers lower the name first; "h3" gives
// 3, "h7" and "H3" give 0.
int headingLevel(std::string_view name) {
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') return name[1] - '0';
  return 0;
}

// The value is compared case-insensitively, so "False" also marks an element as skipped.
bool editableOff(pugi::xml_node n) {
  return lowerAscii(n.attribute("contenteditable").value()) == "false";
}

// Only the first li's id is checked; a first item with id "footnote-3" makes the whole list a
// notes list.
bool isNotesList(pugi::xml_node list) {
  const pugi::xml_node li = list.child("li");
  const std::string_view id = li.attribute("id").value();
  return id.starts_with("footnote-") || id.starts_with("endnote-") || id.starts_with("comment-");
}

// Paragraph properties from the block's inline style.
struct BlockStyle {
  // The WordprocessingML justification value; empty means no w:jc is written.
  std::string jc;
  // An empty optional means the declaration was absent; each value is whatever cssTwips returned
  // for it.
  std::optional<int> left, firstLine, before, after, line;
  // True: line is in 240ths of a single line (rule "auto"); false: line is an absolute minimum
  // (rule "atLeast").
  bool lineAuto = true;
};

// Declarations are split on ';' and then on the first ':'; names and values are trimmed and
// lowered, a declaration without a colon is skipped, and a later declaration of the same name
// overwrites an earlier one.
BlockStyle blockStyle(std::string_view style) {
  BlockStyle b;
  while (!style.empty()) {
    const std::size_t semi = style.find(';');
    const std::string_view decl = style.substr(0, semi);
    // With no ';' left, this declaration is the last one and the loop ends after it.
    style = semi == std::string_view::npos ? std::string_view{} : style.substr(semi + 1);
    const std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowerAscii(trim(decl.substr(0, colon)));
    const std::string value = lowerAscii(trim(decl.substr(colon + 1)));
    if (name == "text-align") {
      if (value == "center")
        b.jc = "center";
      else if (value == "right" || value == "end")
        b.jc = "right";
      else if (value == "justify")
        b.jc = "both";
      else if (value == "left" || value == "start")
        b.jc = "left";
    } else if (name == "margin-left") {
      b.left = cssTwips(value);
    } else if (name == "text-indent") {
      b.firstLine = cssTwips(value);
    } else if (name == "margin-top") {
      b.before = cssTwips(value);
    } else if (name == "margin-bottom") {
      b.after = cssTwips(value);
    } else if (name == "line-height") {
      std::size_t used = 0;
      const auto factor = parseCssNumber(value, used);
      // A bare number wholly consumed and between 0 and 20 is a multiplier: "1.5" gives 1.5 * 240
      // + 0.5 = 360.5, truncated to 360, auto rule. Anything else must be a positive length, which
      // becomes an atLeast value.
      if (factor && used == value.size() && *factor > 0 && *factor < 20) {
        b.line = static_cast<int>(*factor * 240 + 0.5);
        b.lineAuto = true;
      } else if (auto t = cssTwips(value); t && *t > 0) {
        b.line = *t;
        b.lineAuto = false;
      }
    }
  }
  return b;
}

std::string runProperties(const CharFormat& f, BlockWriterParts& parts) {
  std::string p;
  // A link the page shows in colours of its own keeps them; otherwise it looks like a link.
  const bool link = !f.link.empty() && f.color.empty();
  // With a Hyperlink style the run takes it; without one, the blue colour below and the single
  // underline further on stand in for it.
  if (link && parts.hasStyle("Hyperlink")) p += "<w:rStyle w:val=\"Hyperlink\"/>";
  if (!f.font.empty()) {
    const std::string font = xml::safeText(f.font);
    p += "<w:rFonts" + attr("w:ascii", font) + attr("w:hAnsi", font) + attr("w:eastAsia", font) +
         attr("w:cs", font) + "/>";
  }
  if (f.bold) p += "<w:b/>";
  if (f.italic) p += "<w:i/>";
  if (f.caps) p += "<w:caps/>";
  if (f.smallCaps) p += "<w:smallCaps/>";
  if (f.strike) p += "<w:strike/>";
  if (!f.color.empty())
    p += "<w:color w:val=\"" + f.color + "\"/>";
  else if (link && !parts.hasStyle("Hyperlink"))
    p += "<w:color w:val=\"0563C1\"/>";
  // The size is in half-points, so 24 means 12 pt; complex-script text gets the same size.
  if (f.halfPoints > 0) {
    const std::string size = std::to_string(f.halfPoints);
    p += "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/>";
  }
  if (f.underline || (link && !parts.hasStyle("Hyperlink"))) p += "<w:u w:val=\"single\"/>";
  if (!f.background.empty()) {
    p += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + f.background + "\"/>";
  }
  // A value of 1 is superscript; any other nonzero value is subscript.
  if (f.vertical) {
    p += std::string("<w:vertAlign w:val=\"") + (f.vertical == 1 ? "superscript" : "subscript") +
         "\"/>";
  }
  return p.empty() ? p : "<w:rPr>" + p + "</w:rPr>";
}

// Tabs and line breaks become w:tab and w:br, splitting the text into several w:t: "a\tb" gives
// w:t "a", w:tab, w:t "b". Text that safeText reduces to nothing writes no w:t, but the w:r with
// its properties is still written.
std::string textRun(const std::string& props, const std::u32string& text) {
  std::string out = "<w:r>" + props;
  std::string pending;
  auto flush = [&] {
    const std::string safe = xml::safeText(pending);
    pending.clear();
    if (!safe.empty()) out += "<w:t xml:space=\"preserve\">" + xml::escape(safe) + "</w:t>";
  };
  for (char32_t c : text) {
    if (c == '\t') {
      flush();
      out += "<w:tab/>";
    } else if (c == '\n') {
      flush();
      out += "<w:br/>";
    } else {
      appendUtf8Char(pending, c);
    }
  }
  flush();
  return out + "</w:r>";
}

// Pixel size of a PNG, GIF or JPEG from its header.
std::optional<std::pair<int, int>> pictureSize(std::span<const std::uint8_t> b) {
  // Big-endian 16-bit read; each branch's size check keeps its offsets inside the span.
  auto be16 = [&](std::size_t at) { return (b[at] << 8) | b[at + 1]; };
  if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
    const long w = (static_cast<long>(be16(16)) << 16) | be16(18);
    const long h = (static_cast<long>(be16(20)) << 16) | be16(22);
    if (w > 0 && h > 0 && w < 100000 && h < 100000) return std::pair{int(w), int(h)};
    return std::nullopt;
  }
  if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
    const int w = b[6] | (b[7] << 8), h = b[8] | (b[9] << 8);
    if (w > 0 && h > 0) return std::pair{w, h};
    return std::nullopt;
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t at = 2;
    // Requiring at + 9 < size keeps every read of this segment's header, up to the width's low
    // byte at at + 8, inside the bytes.
    while (at + 9 < b.size()) {
      if (b[at] != 0xFF) return std::nullopt;
      const int marker = b[at + 1];
      const std::size_t len = static_cast<std::size_t>(be16(at + 2));
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        const int h = be16(at + 5), w = be16(at + 7);
        if (w > 0 && h > 0) return std::pair{w, h};
        return std::nullopt;
      }
      // A segment length under 2 cannot cover its own length field, so the walk gives up rather
      // than trust it.
      if (len < 2) return std::nullopt;
      at += 2 + len;
    }
  }
  return std::nullopt;
}

// Leading digits are enough, so "100px" reads as 100. Values outside 1 to 20000, or no digits at
// all, give nothing.
std::optional<int> pixelAttribute(pugi::xml_node img, const char* name) {
  const std::string_view v = trim(img.attribute(name).value());
  int n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  if (r.ec != std::errc() || n <= 0 || n > 20000) return std::nullopt;
  return n;
}

// An inline drawing of the picture part `rel`, cx by cy EMU.
std::string drawingRun(const std::string& rel, long long cx, long long cy, std::string_view alt,
                       const std::string& props, BlockWriterParts& parts) {
  const int id = parts.nextDrawingId();
  const std::string w = std::to_string(cx), h = std::to_string(cy);
  return "<w:r>" + props +
         "<w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "wordprocessingDrawing\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent "
         "cx=\"" +
         w + "\" cy=\"" + h + "\"/><wp:docPr id=\"" + std::to_string(id) + "\" name=\"Picture " +
         std::to_string(id) + "\"" + attr("descr", xml::safeText(alt)) +
         "/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
         "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:nvPicPr><pic:cNvPr id=\"" +
         std::to_string(id) + "\" name=\"Picture " + std::to_string(id) +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "r:embed=\"" +
         rel +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
         "y=\"0\"/><a:ext cx=\"" +
         w + "\" cy=\"" + h +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Declared ahead because pictureRun falls back to it for pictures it cannot embed.
std::string storedPictureRun(pugi::xml_node notice, const std::string& props,
                             BlockWriterParts& parts);

// Only base64 PNG, JPEG and GIF data URLs (prefix matched case-insensitively) are embedded; any
// other src goes to storedPictureRun. Width comes from the attribute, else the natural width, else
// 96 px; height from the attribute, else the natural aspect, else the width. For example, natural
// 400x300 with width="200" gives 200x150.
std::string pictureRun(pugi::xml_node img, const std::string& props, BlockWriterParts& parts) {
  const std::string_view src = img.attribute("src").value();
  std::string_view extension;
  for (auto [prefix, ext] :
       {std::pair{"data:image/png;base64,", "png"}, std::pair{"data:image/jpeg;base64,", "jpeg"},
        std::pair{"data:image/gif;base64,", "gif"}}) {
    // The src must be longer than the prefix, so there is at least one payload character.
    if (src.size() > std::string_view(prefix).size() &&
        lowerAscii(src.substr(0, std::string_view(prefix).size())) == prefix) {
      extension = ext;
    }
  }
  // A picture the page cannot draw comes from the original, when it has one.
  if (extension.empty()) return storedPictureRun(img, props, parts);
  // The comma is always found here, since each accepted prefix ends with one.
  const auto bytes = decodeBase64(src.substr(src.find(',') + 1));
  // A payload that fails to decode or decodes to nothing drops the picture entirely.
  if (!bytes || bytes->empty()) return {};
  const auto natural = pictureSize(*bytes);
  int w = pixelAttribute(img, "width").value_or(natural ? natural->first : 96);
  int h = pixelAttribute(img, "height")
              .value_or(natural ? static_cast<int>(static_cast<long long>(natural->second) * w /
                                                   natural->first)
                                : w);
  // 15 twips make one CSS pixel. A text width of 9360 twips gives 624 px, so a 1248x500 picture is
  // scaled to 624x250.
  const int maxWidth = parts.textWidthTwips() / 15;  // the text width in CSS pixels
  if (w > maxWidth) {
    h = static_cast<int>(static_cast<long long>(h) * maxWidth / w);
    w = maxWidth;
  }
  // Scaling can round the height to zero, e.g. 1000x1 down to 624 wide, so it is kept at least 1.
  h = std::max(h, 1);
  const auto rel = parts.pictureRelationship(*bytes, extension);
  if (!rel) return {};
  return drawingRun(*rel, w * kEmuPerPixel, h * kEmuPerPixel, img.attribute("alt").value(), props,
                    parts);
}

// The picture behind a notice box (or an undrawn img), from the original's bytes; nothing
// when there are none.
std::string storedPictureRun(pugi::xml_node notice, const std::string& props,
                             BlockWriterParts& parts) {
  // data-ov-picture must be a whole non-negative integer with no trailing text. Sizes are in
  // twips: a missing width becomes 96 * 15 = 1440 (one inch), a missing height equals the width,
  // and a picture wider than the text is scaled down in proportion with the height kept at least
  // 1. No alt text is written.
  const std::string_view v = trim(notice.attribute("data-ov-picture").value());
  int index = -1;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), index);
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || index < 0) return {};
  const auto stored = parts.storedPicture(index);
  if (!stored) return {};
  long long w = stored->widthTwips > 0 ? stored->widthTwips : 96 * 15;
  long long h = stored->heightTwips > 0 ? stored->heightTwips : w;
  // Clamped to at least 1 so the scaled size stays positive even when the text width reads as zero
  // or negative.
  const long long maxWidth = std::max(parts.textWidthTwips(), 1);
  if (w > maxWidth) {
    h = std::max<long long>(h * maxWidth / w, 1);
    w = maxWidth;
  }
  return drawingRun(stored->relationship, w * kEmuPerTwip, h * kEmuPerTwip, "", props, parts);
}

// A note reference: a reference run when the package writes the note, else the mark the
// page shows, raised.
std::string noteReferenceRun(pugi::xml_node sup, const CharFormat& format,
                             BlockWriterParts& parts) {
  // The href of the child a is looked up with noteTarget. A comment gets a comment reference, and
  // a footnote or endnote gets a reference run in its style, or raised when the package lacks that
  // style. With no target, the visible mark (the a's text, else the sup's) is written as
  // superscript text in the surrounding format.
  const pugi::xml_node a = sup.child("a");
  const auto target = parts.noteTarget(a.attribute("href").value());
  if (target && target->comment) {
    return "<w:r><w:rPr>" +
           std::string(parts.hasStyle("CommentReference") ? "<w:rStyle w:val=\"CommentReference\"/>"
                                                          : "") +
           "</w:rPr><w:commentReference w:id=\"" + std::to_string(target->id) + "\"/></w:r>";
  }
  if (target) {
    const std::string kind = target->endnote ? "endnote" : "footnote";
    const std::string style = target->endnote ? "EndnoteReference" : "FootnoteReference";
    std::string props = "<w:rPr>";
    if (parts.hasStyle(style)) {
      props += "<w:rStyle w:val=\"" + style + "\"/>";
    } else {
      props += "<w:vertAlign w:val=\"superscript\"/>";
    }
    return "<w:r>" + props + "</w:rPr><w:" + kind + "Reference w:id=\"" +
           std::to_string(target->id) + "\"/></w:r>";
  }
  CharFormat raised = format;
  // A vertical value of 1 makes runProperties write superscript.
  raised.vertical = 1;
  return textRun(runProperties(raised, parts), decodeUtf8(a ? a.text().get() : sup.text().get()));
}

// A check box form field in its state.
std::string checkBoxField(const std::string& props, bool checked) {
  // Three runs form the field: a begin fldChar whose ffData holds the check box and its default
  // state, the FORMCHECKBOX instruction, and the end fldChar. Each run repeats the run properties.
  return "<w:r>" + props +
         "<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"\"/><w:enabled/>"
         "<w:calcOnExit w:val=\"0\"/><w:checkBox><w:sizeAuto/><w:default w:val=\"" +
         (checked ? "1" : "0") + "\"/></w:checkBox></w:ffData></w:fldChar></w:r><w:r>" + props +
         "<w:instrText xml:space=\"preserve\"> FORMCHECKBOX </w:instrText></w:r><w:r>" + props +
         "<w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// The runs of a block's inline content, links as hyperlinks.
std::string inlineRuns(pugi::xml_node block, BlockWriterParts& parts, bool heading) {
  // The block's own formatting holds for its runs; a heading's style is bold already.
  CharFormat base;
  // The block's style attribute sets the base format that readPageInline starts from.
  applyInlineStyle(block.attribute("style").value(), base);
  if (heading) base.bold = false;
  const PageInline content = readPageInline(block, base);
  std::string out;
  // Empty means no hyperlink is open. When linkRelationship gives nothing, the text goes out
  // without a wrapper and each later group with that link asks again.
  std::string openLink;  // href of the open w:hyperlink
  auto closeLink = [&] {
    if (!openLink.empty()) out += "</w:hyperlink>";
    openLink.clear();
  };
  const auto& chars = content.chars;
  for (std::size_t i = 0; i < chars.size();) {
    const CharFormat& f = content.formats[chars[i].format];
    if (f.link != openLink) {
      closeLink();
      if (!f.link.empty()) {
        // A "#name" link points inside the document and becomes a w:anchor of "name"; any other
        // link needs a relationship from the package.
        if (f.link[0] == '#') {
          out += "<w:hyperlink" + attr("w:anchor", xml::safeText(f.link.substr(1))) + ">";
          openLink = f.link;
        } else if (auto rel = parts.linkRelationship(f.link)) {
          out += "<w:hyperlink r:id=\"" + *rel + "\">";
          openLink = f.link;
        }
      }
    }
    const std::string props = runProperties(f, parts);
    // Each atom (picture, note reference, check box) becomes its own run or runs and ends any text
    // grouping.
    if (isAtom(chars[i].c)) {
      const pugi::xml_node el = chars[i].atom;
      if (chars[i].c == kPictureAtom && std::string_view(el.name()) == "img") {
        out += pictureRun(el, props, parts);
      } else if (chars[i].c == kPictureAtom) {
        out += storedPictureRun(el, props, parts);
      } else if (chars[i].c == kNoteAtom) {
        out += noteReferenceRun(el, f, parts);
      } else if (chars[i].c == kCheckBoxAtom) {
        // Only the presence of a checked attribute counts, whatever its value.
        out += checkBoxField(props, el.attribute("checked"));
      }
      ++i;
      continue;
    }
    std::u32string text;
    std::size_t j = i;
    // Text is grouped by format index, not by equal formats: "ab" at index 0 followed by "c" at
    // index 1 gives two runs.
    while (j < chars.size() && chars[j].format == chars[i].format && !isAtom(chars[j].c)) {
      text.push_back(chars[j].c);
      ++j;
    }
    out += textRun(props, text);
    i = j;
  }
  closeLink();
  return out;
}

// pPr children are added in the order the WordprocessingML schema gives them: pStyle, numPr,
// spacing, ind, jc, outlineLvl, then the section end. The whole pPr is left out when it is empty.
std::string paragraph(pugi::xml_node block, BlockWriterParts& parts,
                      std::optional<ListPlace> numbering) {
  const int heading = headingLevel(lowerAscii(block.name()));
  const BlockStyle style = blockStyle(block.attribute("style").value());
  std::string pPr;
  const std::string headingStyle = heading ? "Heading" + std::to_string(heading) : "";
  const bool styled = heading && parts.hasStyle(headingStyle);
  if (styled) pPr += "<w:pStyle w:val=\"" + headingStyle + "\"/>";
  if (numbering) {
    // The level is clamped to 0 to 8, the nine levels a numbering definition has.
    pPr += "<w:numPr><w:ilvl w:val=\"" + std::to_string(std::clamp(numbering->level, 0, 8)) +
           "\"/><w:numId w:val=\"" + std::to_string(numbering->numId) + "\"/></w:numPr>";
  }
  if (style.before || style.after || style.line) {
    pPr += "<w:spacing";
    // Negative top or bottom margins are written as 0.
    if (style.before) pPr += attr("w:before", std::to_string(std::max(0, *style.before)));
    if (style.after) pPr += attr("w:after", std::to_string(std::max(0, *style.after)));
    if (style.line) {
      pPr += attr("w:line", std::to_string(*style.line)) +
             attr("w:lineRule", style.lineAuto ? "auto" : "atLeast");
    }
    pPr += "/>";
  }
  if (style.left || style.firstLine) {
    pPr += "<w:ind";
    if (style.left) pPr += attr("w:left", std::to_string(*style.left));
    if (style.firstLine) {
      // A negative text-indent becomes a hanging indent: -360 gives w:hanging="360".
      pPr += *style.firstLine >= 0 ? attr("w:firstLine", std::to_string(*style.firstLine))
                                   : attr("w:hanging", std::to_string(-*style.firstLine));
    }
    pPr += "/>";
  }
  if (!style.jc.empty()) pPr += "<w:jc w:val=\"" + style.jc + "\"/>";
  if (heading && !styled) pPr += "<w:outlineLvl w:val=\"" + std::to_string(heading - 1) + "\"/>";
  if (block.attribute(kSectionEndAttribute)) pPr += parts.sectionEnd(block);
  std::string out = "<w:p>";
  if (!pPr.empty()) out += "<w:pPr>" + pPr + "</w:pPr>";
  return out + inlineRuns(block, parts, heading != 0) + "</w:p>";
}

// Formats of a list and the lists nested in it, by level.
ListLevel levelOf(pugi::xml_node list) {
  // ul is always a bullet list. For ol, the case-sensitive type attribute (so "a" and "A" differ)
  // or a list-style-type in the lowered style picks the format, and any other ol keeps ListLevel's
  // default format. A start from 0 to 32767 replaces the default start.
  ListLevel level;
  const std::string name = lowerAscii(list.name());
  if (name == "ul") {
    level.format = "bullet";
    return level;
  }
  const std::string_view type = list.attribute("type").value();
  std::string styleType;
  const std::string style = lowerAscii(list.attribute("style").value());
  if (const auto at = style.find("list-style-type:"); at != std::string::npos) {
    // The value runs from after the 16 characters of "list-style-type:" to the next ';' or the
    // end: "list-style-type: lower-roman" gives "lower-roman".
    styleType =
        std::string(trim(std::string_view(style).substr(at + 16, style.find(';', at) - at - 16)));
  }
  if (type == "a" || styleType == "lower-alpha" || styleType == "lower-latin")
    level.format = "lowerLetter";
  else if (type == "A" || styleType == "upper-alpha" || styleType == "upper-latin")
    level.format = "upperLetter";
  else if (type == "i" || styleType == "lower-roman")
    level.format = "lowerRoman";
  else if (type == "I" || styleType == "upper-roman")
    level.format = "upperRoman";
  else if (styleType == "cjk-ideographic")
    level.format = "chineseCounting";
  const std::string_view start = trim(list.attribute("start").value());
  int n = 1;
  const auto r = std::from_chars(start.data(), start.data() + start.size(), n);
  if (r.ec == std::errc() && n >= 0 && n < 32768) level.start = n;
  return level;
}

// Levels are indexed by nesting depth and capped at nine. New slots are filled with an empty
// format, which marks them unset, so the first list seen at a depth decides that level's format.
// Only ul and ol that are direct children of an li count as nested.
void collectLevels(pugi::xml_node list, std::size_t depth, std::vector<ListLevel>& levels) {
  if (depth >= 9) return;
  if (levels.size() <= depth) levels.resize(depth + 1, ListLevel{"", 1});
  if (levels[depth].format.empty()) levels[depth] = levelOf(list);
  for (pugi::xml_node li = list.child("li"); li; li = li.next_sibling("li")) {
    for (pugi::xml_node c = li.first_child(); c; c = c.next_sibling()) {
      const std::string name = lowerAscii(c.name());
      if (name == "ul" || name == "ol") collectLevels(c, depth + 1, levels);
    }
  }
}

// Holds only the reference to the parts, so each public entry point builds a fresh Writer.
class Writer {
 public:
  explicit Writer(BlockWriterParts& parts) : parts_(parts) {}

  // Blocks are written in document order. Loose text and inline elements between blocks are copied
  // into one pending paragraph, which is written only when it holds an element or non-blank text.
  std::string blocks(pugi::xml_node container, int depth) {
    std::string out;
    if (depth > kMaxDepth) return out;
    // Set after a table so that two tables in a row get an empty paragraph between them, keeping
    // them from joining into one table.
    bool lastWasTable = false;
    // Inline content standing between blocks, gathered into one paragraph.
    pugi::xml_document loose;
    pugi::xml_node pending = loose.append_child("p");
    bool pendingText = false;
    auto flush = [&] {
      if (pendingText) {
        out += paragraph(pending, parts_, std::nullopt);
        lastWasTable = false;
      }
      // Resetting the scratch document frees the copied nodes before a new pending paragraph
      // starts.
      loose.reset();
      pending = loose.append_child("p");
      pendingText = false;
    };
    for (pugi::xml_node n = container.first_child(); n; n = n.next_sibling()) {
      // Blank text is still copied so that spacing inside the paragraph survives, but only
      // non-blank text makes the paragraph worth writing.
      if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        if (!trim(n.value()).empty()) pendingText = true;
        pending.append_copy(n);
        continue;
      }
      if (n.type() != pugi::node_element) continue;
      const std::string name = lowerAscii(n.name());
      // Anything that is neither a page block nor a known container is inline content and joins
      // the pending paragraph.
      if (!isPageBlock(name) && !(name == "div" || name == "section" || name == "article" ||
                                  name == "blockquote" || name == "main" || name == "center" ||
                                  name == "header" || name == "footer" || name == "figure")) {
        if (editableOff(n)) continue;
        pending.append_copy(n);
        pendingText = true;
        continue;
      }
      // Flushing first keeps loose inline content ahead of the block that follows it.
      flush();
      // Consecutive siblings carrying the same text box number (blank text between them skipped)
      // form one frame's content. n moves to the last one taken, so the outer loop goes on after
      // them, and the frame is anchored in the last paragraph written.
      if (const TextBoxFrame* frame = textBoxFrameOf(n)) {
        const std::string_view number = n.attribute(kTextBoxAttribute).value();
        std::string content;
        for (pugi::xml_node m = n; m; m = m.next_sibling()) {
          if (m.type() == pugi::node_pcdata && trim(m.value()).empty()) continue;
          if (m.type() != pugi::node_element ||
              std::string_view(m.attribute(kTextBoxAttribute).value()) != number) {
            break;
          }
          content += block(m, std::nullopt, depth + 1);
          n = m;
        }
        anchorInLastParagraph(out, textBoxRun(*frame, content, parts_.nextDrawingId()));
        lastWasTable = false;
        continue;
      }
      if (isPictureNotice(n)) {
        // A notice box standing as a block: its picture, when the original had one.
        const std::string run = storedPictureRun(n, {}, parts_);
        if (!run.empty()) {
          out += "<w:p>" + run + "</w:p>";
          lastWasTable = false;
        }
        continue;
      }
      // This check comes after the text box and notice cases, so those are written even when
      // marked non-editable.
      if (editableOff(n)) continue;
      if (name == "table") {
        if (lastWasTable) out += "<w:p/>";
        out += table(n, depth);
        lastWasTable = true;
        continue;
      }
      lastWasTable = false;
      out += block(n, std::nullopt, depth);
    }
    flush();
    return out;
  }

  // Dispatches one element: tables and lists to their writers, li as a list item, elements with
  // block children back to blocks one level deeper, anything else as a single paragraph.
  std::string block(pugi::xml_node n, std::optional<ListPlace> numbering, int depth) {
    const std::string name = lowerAscii(n.name());
    if (name == "table") return table(n, depth);
    if (name == "ul" || name == "ol") {
      if (isNotesList(n)) {
        // Written apart, as notes, when the package takes them.
        const std::string id = std::string("#") + n.child("li").attribute("id").value();
        if (parts_.noteTarget(id)) return {};
        std::string out;
        for (pugi::xml_node li = n.child("li"); li; li = li.next_sibling("li")) {
          out += listItem(li, std::nullopt, depth);
        }
        return out;
      }
      std::vector<ListLevel> levels;
      // All nesting levels are gathered first so that one numbering definition from newList serves
      // the list and every list nested in it.
      collectLevels(n, 0, levels);
      const auto numId = parts_.newList(levels);
      return list(n, numId, 0, depth);
    }
    if (name == "li") return listItem(n, numbering, depth);
    if (hasBlockChild(n)) return blocks(n, depth + 1);
    return paragraph(n, parts_, numbering);
  }

 private:
  // The attribute must be a whole integer with no trailing text; textBoxFrame decides whether that
  // number names a frame, and nullptr means the element is not a text box.
  const TextBoxFrame* textBoxFrameOf(pugi::xml_node n) const {
    const std::string_view v = trim(n.attribute(kTextBoxAttribute).value());
    int number = -1;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), number);
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size()) return nullptr;
    return parts_.textBoxFrame(number);
  }

  // A floating object goes into the paragraph written last, else into one of its own.
  static void anchorInLastParagraph(std::string& out, const std::string& run) {
    // "</w:p>" and "<w:p/>" are both 6 characters. The run goes before the closing tag, an empty
    // paragraph is expanded around it, and anything else (nothing yet, or a table) gets a new
    // paragraph.
    if (out.ends_with("</w:p>")) {
      out.insert(out.size() - 6, run);
    } else if (out.ends_with("<w:p/>")) {
      out.replace(out.size() - 6, 6, "<w:p>" + run + "</w:p>");
    } else {
      out += "<w:p>" + run + "</w:p>";
    }
  }

  // Page blocks and div count as block children; other containers such as section do not.
  static bool hasBlockChild(pugi::xml_node n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element &&
          (isPageBlock(lowerAscii(c.name())) || lowerAscii(c.name()) == "div")) {
        return true;
      }
    }
    return false;
  }

  // Every item gets the same numId at its level, and lists nested in an item follow its content
  // one level deeper (capped at 8), so the whole tree counts in one numbering.
  std::string list(pugi::xml_node n, std::optional<int> numId, int level, int depth) {
    std::string out;
    if (depth > kMaxDepth) return out;
    for (pugi::xml_node li = n.child("li"); li; li = li.next_sibling("li")) {
      std::optional<ListPlace> place;
      if (numId) place = ListPlace{*numId, level};
      out += listItem(li, place, depth);
      for (pugi::xml_node c = li.first_child(); c; c = c.next_sibling()) {
        const std::string name = lowerAscii(c.name());
        if (name == "ul" || name == "ol") out += list(c, numId, std::min(level + 1, 8), depth + 1);
      }
    }
    return out;
  }

  // The item's own content; its nested lists are written by the caller.
  std::string listItem(pugi::xml_node li, std::optional<ListPlace> place, int depth) {
    bool blocksInside = false;
    for (pugi::xml_node c = li.first_child(); c; c = c.next_sibling()) {
      const std::string name = lowerAscii(c.name());
      if (c.type() == pugi::node_element && name != "ul" && name != "ol" &&
          (isPageBlock(name) || name == "div")) {
        blocksInside = true;
      }
    }
    if (!blocksInside) return paragraph(li, parts_, place);
    std::string out;
    for (pugi::xml_node c = li.first_child(); c; c = c.next_sibling()) {
      const std::string name = lowerAscii(c.name());
      if (c.type() != pugi::node_element || name == "ul" || name == "ol") continue;
      out += block(c, place, depth + 1);
      place.reset();  // only the first paragraph carries the number
    }
    return out;
  }

  // Rows come from direct tr children and from thead, tbody and tfoot in document order; thead
  // rows repeat as header rows. open tracks, by starting column, each vertical merge still
  // running, and continuation cells are written wherever the column reaches one.
  std::string table(pugi::xml_node n, int depth) {
    if (depth > kMaxDepth) return {};
    struct Row {
      pugi::xml_node tr;
      bool header;
    };
    std::vector<Row> rows;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      const std::string name = lowerAscii(c.name());
      if (name == "tr") rows.push_back({c, false});
      if (name == "thead" || name == "tbody" || name == "tfoot") {
        for (pugi::xml_node tr = c.child("tr"); tr; tr = tr.next_sibling("tr")) {
          rows.push_back({tr, name == "thead"});
        }
      }
    }
    struct Span {
      int rowsLeft = 0;
      int columns = 1;
    };
    std::map<int, Span> open;  // column -> a vertical merge still running there
    std::vector<std::string> rowXml;
    int columns = 0;
    auto number = [](pugi::xml_node cell, const char* name) {
      const std::string_view v = trim(cell.attribute(name).value());
      int n = 1;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
      // colspan and rowspan are clamped to 1 to 1000, and an unreadable value counts as 1.
      return r.ec == std::errc() ? std::clamp(n, 1, 1000) : 1;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string x = "<w:tr>";
      if (rows[r].header) x += "<w:trPr><w:tblHeader/></w:trPr>";
      int column = 0;
      auto continuations = [&] {
        // Loops because a continuation moves the column on, and another merge may start at the new
        // column. Example: a cell at column 0 with rowspan=2 and colspan=2 stores open[0] = {1,
        // 2}; in the next row this writes a gridSpan 2 vMerge cell, moves to column 2 and erases
        // the entry.
        for (auto it = open.find(column); it != open.end() && it->first == column;
             it = open.find(column)) {
          x += "<w:tc><w:tcPr>";
          if (it->second.columns > 1) {
            x += "<w:gridSpan w:val=\"" + std::to_string(it->second.columns) + "\"/>";
          }
          x += "<w:vMerge/></w:tcPr><w:p/></w:tc>";
          column += it->second.columns;
          if (--it->second.rowsLeft == 0) open.erase(it);
        }
      };
      for (pugi::xml_node cell = rows[r].tr.first_child(); cell; cell = cell.next_sibling()) {
        const std::string name = lowerAscii(cell.name());
        if (name != "td" && name != "th") continue;
        continuations();
        const int span = number(cell, "colspan");
        const int rowSpan = number(cell, "rowspan");
        std::string tcPr;
        if (span > 1) tcPr += "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>";
        if (rowSpan > 1) {
          tcPr += "<w:vMerge w:val=\"restart\"/>";
          open[column] = Span{rowSpan - 1, span};
        }
        x += "<w:tc>";
        if (!tcPr.empty()) x += "<w:tcPr>" + tcPr + "</w:tcPr>";
        // A table cell must end with a paragraph, so a cell whose content ends otherwise, or is
        // empty, gets an empty one.
        std::string content = blocks(cell, depth + 1);
        if (!content.ends_with("</w:p>") && !content.ends_with("<w:p/>")) content += "<w:p/>";
        x += content + "</w:tc>";
        column += span;
      }
      continuations();
      // Merges that run past the last cell of this row.
      for (auto it = open.lower_bound(column); it != open.end(); it = open.lower_bound(column)) {
        column = it->first;
        continuations();
      }
      columns = std::max(columns, column);
      rowXml.push_back(x + "</w:tr>");
    }
    // A table with no cells at all is dropped.
    if (columns == 0) return {};
    std::string out = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
      out += "<w:" + std::string(side) +
             " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    }
    out += "</w:tblBorders><w:tblLayout w:type=\"autofit\"/></w:tblPr><w:tblGrid>";
    // Columns share the text width equally, e.g. 9360 twips across 4 columns gives 2340 each, and
    // each is at least 1.
    const std::string width = std::to_string(std::max(parts_.textWidthTwips() / columns, 1));
    for (int i = 0; i < columns; ++i) out += "<w:gridCol w:w=\"" + width + "\"/>";
    out += "</w:tblGrid>";
    for (const auto& x : rowXml) out += x;
    return out + "</w:tbl>";
  }

  BlockWriterParts& parts_;
};

}  // namespace

// The name must already be lowercase, as every caller in this file passes it.
bool isPageBlock(std::string_view name) {
  return name == "p" || headingLevel(name) || name == "ul" || name == "ol" || name == "li" ||
         name == "table";
}

// Starts at depth 0 with a fresh Writer, so nesting is counted from this container.
std::string writePageBlocks(pugi::xml_node container, BlockWriterParts& parts) {
  return Writer(parts).blocks(container, 0);
}

// Writes one element as Writer::block does, numbering applying when the element becomes a
// paragraph or list item.
std::string writePageBlock(pugi::xml_node block, BlockWriterParts& parts,
                           std::optional<ListPlace> numbering) {
  return Writer(parts).block(block, numbering, 0);
}

}  // namespace orvane::word
