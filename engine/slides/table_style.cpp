/*
 * Builds and applies table-style definitions. builtInTableStyle maps a style id to generated
 * tblStyle XML: a one-colour style from mediumStyle2, a family member rendered from the families
 * table by familyStyle, or one of two plain styles. The TableStyle constructor reads the tblPr
 * flags and the style id. It looks in the deck's own table-style part first and then in the
 * built-in set; both are parsed documents cached in the DeckContext. cell() layers the style's
 * parts for one cell through apply: whole table, column band, row band, last then first column,
 * last then first row. Each later part overrides what it sets.
 */
#include "slides/table_style.h"

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "containers/xml_tree.h"
#include "slides/slide_text.h"

namespace orvane::slides {
namespace {

// The DrawingML main namespace, declared on the a: prefix of every generated style.
constexpr std::string_view kDrawingMl = "http://schemas.openxmlformats.org/drawingml/2006/main";

// An ASCII-only, case-insensitive comparison; strings of different lengths never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Only these three spellings are true; any other text, including "0" or "false", reads as false.
bool on(std::string_view v) { return v == "1" || v == "true" || v == "on"; }

// The width is in EMU, so 12700 is one point; the colour argument must already be colour XML.
std::string lineXml(int width, const std::string& color) {
  return "<a:ln w=\"" + std::to_string(width) + "\"><a:solidFill>" + color +
         "</a:solidFill></a:ln>";
}

// Medium Style 2 in one colour: white grid, the colour tinted for the body and bands,
// the colour itself under white bold text for header and first/last column and row.
std::string mediumStyle2(const std::string& id, const std::string& clr) {
  const std::string white = "<a:schemeClr val=\"lt1\"/>";
  // The body colour is tinted at 20000, while the bands below use 40000.
  const std::string tint = [&](int t) {
    return "<a:schemeClr val=\"" + clr + "\"><a:tint val=\"" + std::to_string(t) + "\"/></a:schemeClr>";
  }(20000);
  const std::string band = "<a:schemeClr val=\"" + clr + "\"><a:tint val=\"40000\"/></a:schemeClr>";
  const std::string solid = "<a:schemeClr val=\"" + clr + "\"/>";
  std::string grid;
  // These are the six border keys that apply looks up: the four outer sides plus insideH and
  // insideV for inner edges.
  for (const char* side : {"left", "right", "top", "bottom", "insideH", "insideV"})
    grid += std::string("<a:") + side + ">" + lineXml(12700, white) + "</a:" + side + ">";
  // Builds an emphasised part with bold lt1 text, a solid fill in the style colour, and, when
  // border is given, one 38100 EMU (3 pt) white line on that side. For example, strong("firstRow",
  // "bottom") underlines the header.
  auto strong = [&](const char* part, const char* border) {
    std::string bdr = border ? std::string("<a:tcBdr><a:") + border + ">" + lineXml(38100, white) +
                                   "</a:" + border + "></a:tcBdr>"
                             : "";
    return std::string("<a:") + part + "><a:tcTxStyle b=\"on\">" + white + "</a:tcTxStyle><a:tcStyle>" +
           bdr + "<a:fill><a:solidFill>" + solid + "</a:solidFill></a:fill></a:tcStyle></a:" + part + ">";
  };
  // The order of parts in the output does not affect cell(), which finds parts by local name and
  // applies them in its own order.
  return "<a:tblStyle xmlns:a=\"" + std::string(kDrawingMl) + "\" styleId=\"" + id +
         "\"><a:wholeTbl><a:tcTxStyle><a:schemeClr val=\"dk1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>" +
         grid + "</a:tcBdr><a:fill><a:solidFill>" + tint +
         "</a:solidFill></a:fill></a:tcStyle></a:wholeTbl><a:band1H><a:tcStyle><a:fill><a:solidFill>" +
         band + "</a:solidFill></a:fill></a:tcStyle></a:band1H><a:band1V><a:tcStyle><a:fill><a:solidFill>" +
         band + "</a:solidFill></a:fill></a:tcStyle></a:band1V>" + strong("lastCol", nullptr) +
         strong("firstCol", nullptr) + strong("lastRow", "top") + strong("firstRow", "bottom") +
         "</a:tblStyle>";
}

// With grid, every cell edge gets a thin tx1 line; without it, tcBdr is empty and only the tx1
// text colour is set.
std::string plainStyle(const std::string& id, bool grid) {
  std::string borders;
  if (grid) {
    for (const char* side : {"left", "right", "top", "bottom", "insideH", "insideV"})
      borders += std::string("<a:") + side + ">" + lineXml(12700, "<a:schemeClr val=\"tx1\"/>") +
                 "</a:" + side + ">";
  }
  return "<a:tblStyle xmlns:a=\"" + std::string(kDrawingMl) + "\" styleId=\"" + id +
         "\"><a:wholeTbl><a:tcTxStyle><a:schemeClr val=\"tx1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>" +
         borders + "</a:tcBdr></a:tcStyle></a:wholeTbl></a:tblStyle>";
}

// The other built-in families, one table of their parts. Colours are written in terms of
// the family member's colour C (an accent, or dk1 for the plain member) and, for the
// two-colour dark style, its partner D: "C", "C/tint:20000", "lt1", "D" ….
struct PartLook {
  // part is the element name. fill and text are colour specs in the colourXml form, and an empty
  // one is not written.
  std::string_view part, fill, text;
  bool bold;
  // Groups are separated by ';'. For example, "top,bottom:25400:C" gives the top and bottom edges
  // a 2 pt line in colour C.
  std::string_view borders;  // "side,side:width:colour;…"
};
// A family is a named list of part looks, written in list order by familyStyle.
struct Family {
  std::string_view name;
  std::vector<PartLook> parts;
};

const std::vector<Family>& families() {
  // The table is built on the first call as a function-local static and shared after that.
  static const std::vector<Family> kFamilies = {
      {"themed1",
       {{"wholeTbl", "", "dk1", false, "left,right,top,bottom,insideH,insideV:12700:C"},
        {"band1H", "C/tint:40000", "", false, ""}, {"band1V", "C/tint:40000", "", false, ""},
        {"firstRow", "C", "lt1", true, ""}, {"lastRow", "", "", true, "top:25400:C"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"themed2",
       {{"wholeTbl", "C", "lt1", false, "left,right,top,bottom:12700:C/tint:50000;insideH,insideV:12700:lt1"},
        {"band1H", "C/tint:80000", "", false, ""}, {"band1V", "C/tint:80000", "", false, ""},
        {"firstRow", "", "", true, "bottom:25400:lt1"}, {"lastRow", "", "", true, "top:25400:lt1"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"light1",
       {{"wholeTbl", "", "dk1", false, "top,bottom:12700:C"},
        {"band1H", "C/tint:20000", "", false, ""}, {"band1V", "C/tint:20000", "", false, ""},
        {"firstRow", "", "", true, "bottom:12700:C"}, {"lastRow", "", "", true, "top:12700:C"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"light2",
       {{"wholeTbl", "", "dk1", false, "left,right,top,bottom:12700:C"},
        {"band1H", "", "", false, "top,bottom:12700:C"}, {"band1V", "", "", false, "left,right:12700:C"},
        {"firstRow", "C", "lt1", true, ""}, {"lastRow", "", "", true, "top:38100:C"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"light3",
       {{"wholeTbl", "", "dk1", false, "left,right,top,bottom,insideH,insideV:12700:C"},
        {"band1H", "C/tint:20000", "", false, ""}, {"band1V", "C/tint:20000", "", false, ""},
        {"firstRow", "", "C", true, "bottom:25400:C"}, {"lastRow", "", "", true, "top:25400:C"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"medium1",
       {{"wholeTbl", "lt1", "dk1", false, "left,right,top,bottom,insideH:12700:C"},
        {"band1H", "C/tint:20000", "", false, ""}, {"band1V", "C/tint:20000", "", false, ""},
        {"firstRow", "C", "lt1", true, ""}, {"lastRow", "lt1", "", true, "top:38100:C"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"medium3",
       {{"wholeTbl", "lt1", "dk1", false, "top,bottom:25400:dk1"},
        {"band1H", "dk1/tint:20000", "", false, ""}, {"band1V", "dk1/tint:20000", "", false, ""},
        {"firstRow", "C", "lt1", true, "bottom:25400:dk1"}, {"lastRow", "lt1", "", true, "top:25400:dk1"},
        {"firstCol", "C", "lt1", true, ""}, {"lastCol", "C", "lt1", true, ""}}},
      {"medium4",
       {{"wholeTbl", "C/tint:20000", "dk1", false, "left,right,top,bottom,insideH,insideV:12700:C"},
        {"band1H", "C/tint:40000", "", false, ""}, {"band1V", "C/tint:40000", "", false, ""},
        {"firstRow", "C/tint:20000", "C", true, ""}, {"lastRow", "C/tint:20000", "", true, "top:25400:C"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
      {"dark1",
       {{"wholeTbl", "C/shade:20000", "lt1", false, ""},
        {"band1H", "C/shade:40000", "", false, ""}, {"band1V", "C/shade:40000", "", false, ""},
        {"firstRow", "dk1", "", true, "bottom:38100:lt1"},
        {"lastRow", "C/shade:20000", "", true, "top:38100:lt1"},
        {"firstCol", "C/shade:60000", "", true, "right:38100:lt1"},
        {"lastCol", "C/shade:60000", "", true, "left:38100:lt1"}}},
      {"dark2",
       {{"wholeTbl", "C/tint:20000", "dk1", false, ""},
        {"band1H", "C/tint:40000", "", false, ""}, {"band1V", "C/tint:40000", "", false, ""},
        {"firstRow", "D", "lt1", true, ""}, {"lastRow", "C/tint:20000", "", true, "top:50800:dk1"},
        {"firstCol", "", "", true, ""}, {"lastCol", "", "", true, ""}}},
  };
  return kFamilies;
}

// Always returns at least one piece. Empty input gives one empty piece, and separators at the ends
// or side by side give empty pieces; for example, "a,,b" gives "a", "", "b".
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> out;
  while (true) {
    const auto at = text.find(by);
    out.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 1);
  }
}

// For example, "C/tint:40000" with c = accent3 gives a schemeClr of accent3 holding a tint of
// 40000. Names other than C and D, such as lt1, pass through unchanged, and a modifier without
// exactly one ':' is dropped.
std::string colourXml(std::string_view spec, const std::string& c, const std::string& d) {
  const auto parts = split(spec, '/');
  std::string name(parts[0]);
  if (name == "C") name = c;
  if (name == "D") name = d;
  std::string out = "<a:schemeClr val=\"" + name + "\">";
  if (parts.size() > 1) {
    const auto mod = split(parts[1], ':');
    if (mod.size() == 2) out += "<a:" + std::string(mod[0]) + " val=\"" + std::string(mod[1]) + "\"/>";
  }
  return out + "</a:schemeClr>";
}

std::string familyStyle(const std::string& id, const Family& family, const std::string& c,
                        const std::string& d) {
  // The fixed tables above always list a non-empty part name and numeric widths, which the element
  // names and stoi below rely on.
  std::string out = "<a:tblStyle xmlns:a=\"" + std::string(kDrawingMl) + "\" styleId=\"" + id + "\">";
  for (const PartLook& look : family.parts) {
    const std::string part(look.part);
    out += "<a:" + part + ">";
    // tcTxStyle is written only when the part sets bold or a text colour, so other parts leave the
    // text of earlier layers alone.
    if (look.bold || !look.text.empty()) {
      out += std::string("<a:tcTxStyle") + (look.bold ? " b=\"on\"" : "") + ">";
      if (!look.text.empty()) out += colourXml(look.text, c, d);
      out += "</a:tcTxStyle>";
    }
    out += "<a:tcStyle>";
    if (!look.borders.empty()) {
      out += "<a:tcBdr>";
      for (std::string_view group : split(look.borders, ';')) {
        const auto fields = split(group, ':');
        // Groups that are not of the form sides:width:colour are skipped.
        if (fields.size() != 3) continue;
        for (std::string_view side : split(fields[0], ',')) {
          out += "<a:" + std::string(side) + ">" +
                 lineXml(std::stoi(std::string(fields[1])), colourXml(fields[2], c, d)) + "</a:" +
                 std::string(side) + ">";
        }
      }
      out += "</a:tcBdr>";
    }
    if (!look.fill.empty())
      out += "<a:fill><a:solidFill>" + colourXml(look.fill, c, d) + "</a:solidFill></a:fill>";
    out += "</a:tcStyle></a:" + part + ">";
  }
  return out + "</a:tblStyle>";
}

// A style part's look laid over what came before it.
void apply(const DeckContext& context, const std::optional<Element>& part, CellLook& look,
           bool top, bool bottom, bool left, bool right) {
  // A part the style lacks leaves the look as it was.
  if (!part) return;
  if (const auto text = firstByLocalName(part, "tcTxStyle")) {
    // Bold is set only by an "on" spelling and cleared only by "off"; a missing b attribute keeps
    // the earlier layer's value.
    if (on(attrText(text, "b"))) look.bold = true;
    if (attrText(text, "b") == "off") look.bold = false;
    // The colour child of tcTxStyle itself (a fontRef's colour is only its fallback).
    for (const Element& c : text->children()) {
      const auto name = c.localName();
      // Only a direct colour child triggers the lookup. A tcTxStyle that holds, for example, just
      // a fontRef leaves the text colour as it was.
      if (name == "schemeClr" || name == "srgbClr" || name == "sysClr" || name == "prstClr") {
        if (auto color = resolveColorValue(context, text)) look.textColor = color->color;
      }
    }
  }
  const auto style = firstByLocalName(part, "tcStyle");
  if (const auto fill = firstByLocalName(style, "fill")) {
    for (const Element& c : fill->children()) {
      if (c.localName() == "solidFill") {
        // solidFill replaces the fill and noFill removes it, so a later part can clear an earlier
        // fill; a part with no fill element keeps the current one.
        if (auto color = resolveColorValue(context, c)) look.fill = *color;
      } else if (c.localName() == "noFill") {
        look.fill.reset();
      }
    }
  }
  if (const auto bdr = firstByLocalName(style, "tcBdr")) {
    // An outer edge takes the style's outer border, an inner edge its inside line.
    const std::pair<LineStyle*, std::string_view> sides[] = {
        {&look.left, left ? "left" : "insideV"},
        {&look.right, right ? "right" : "insideV"},
        {&look.top, top ? "top" : "insideH"},
        {&look.bottom, bottom ? "bottom" : "insideH"}};
    // For each edge, the first child with the matching key wins. A key that is absent from this
    // part keeps the earlier layer's line.
    for (const auto& [target, key] : sides) {
      for (const Element& side : bdr->children()) {
        if (side.localName() != key) continue;
        LineStyle line;
        // The default starts without a colour, just like the edges cell() starts with;
        // drawDesignedTable draws an edge only when its colour is hex.
        line.color.clear();
        *target = resolveLine(context, firstByLocalName(side, "ln"), line);
        break;
      }
    }
  }
}

}  // namespace

// Returns an empty string for an unknown id; the constructor takes that to mean "no built-in
// style".
std::string builtInTableStyle(std::string_view id) {
  struct Known {
    std::string_view id, colour;
  };
  static constexpr std::array kMedium2 = {
      Known{"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", "accent1"},
      Known{"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE8}", "accent2"},
      Known{"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", "accent3"},
      Known{"{00A15C55-8517-42AA-B614-E9B94910E393}", "accent4"},
      Known{"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", "accent5"},
      Known{"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", "accent6"},
      Known{"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", "dk1"}};
  // These ids are compared exactly; the member ids below are compared ignoring case.
  for (const Known& k : kMedium2)
    if (k.id == id) return mediumStyle2(std::string(id), std::string(k.colour));
  // The other families' members: plain (dk1), then accents 1 to 6; the two-colour dark
  // style pairs accents 1+2, 3+4, 5+6.
  struct Member {
    std::string_view id, family, colour, partner;
  };
  static constexpr std::array kMembers = {
      Member{"{3C2FFA5D-87B4-456A-9821-1D502468CF0F}", "themed1", "accent1", ""},
      Member{"{284E427A-3D55-4303-BF80-6455036E1DE7}", "themed1", "accent2", ""},
      Member{"{69C7853C-536D-4A76-A0AE-DD22124D55A5}", "themed1", "accent3", ""},
      Member{"{775DCB02-9BB8-47FD-8907-85C794F793BA}", "themed1", "accent4", ""},
      Member{"{35758FB7-9AC5-4552-8A53-C91805E547FA}", "themed1", "accent5", ""},
      Member{"{08FB837D-C827-4EFA-A057-4D05807E0F7C}", "themed1", "accent6", ""},
      Member{"{D113A9D2-9D6B-4929-AA2D-F23B5EE8CBE7}", "themed2", "accent1", ""},
      Member{"{18603FDC-E32A-4AB5-989C-0864C3EAD2B8}", "themed2", "accent2", ""},
      Member{"{306799F8-075E-4A3A-A7F6-7FBC6576F1A4}", "themed2", "accent3", ""},
      Member{"{E269D01E-BC32-4049-B463-5C60D7B0CCD2}", "themed2", "accent4", ""},
      Member{"{327F97BB-C833-4FB7-BDE5-3F7075034690}", "themed2", "accent5", ""},
      Member{"{638B1855-1B75-4FBE-930C-398BA8C253C6}", "themed2", "accent6", ""},
      Member{"{9D7B26C5-4107-4FEC-AEDC-1716B250A1EF}", "light1", "dk1", ""},
      Member{"{3B4B98B0-60AC-42C2-AFA5-B58CD77FA1E5}", "light1", "accent1", ""},
      Member{"{0E3FDE45-AF77-4B5C-9715-49D594BDF05E}", "light1", "accent2", ""},
      Member{"{C083E6E3-FA7D-4D7B-A595-EF9225AFEA82}", "light1", "accent3", ""},
      Member{"{D27102A9-8310-4765-A935-A1911B00CA55}", "light1", "accent4", ""},
      Member{"{5FD0F851-EC5A-4D38-B0AD-8093EC10F338}", "light1", "accent5", ""},
      Member{"{68D230F3-CF80-4859-8CE7-A43EE81993B5}", "light1", "accent6", ""},
      Member{"{7E9639D4-E3E2-4D34-9284-5A2195B3D0D7}", "light2", "dk1", ""},
      Member{"{69012ECD-51FC-41F1-AA8D-1B2483CD663E}", "light2", "accent1", ""},
      Member{"{72833802-FEF1-4C79-8D5D-14CF1EAF98D9}", "light2", "accent2", ""},
      Member{"{F2DE63D5-997A-4646-A377-4702673A728D}", "light2", "accent3", ""},
      Member{"{17292A2E-F333-43FB-9621-5CBBE7FDCDCB}", "light2", "accent4", ""},
      Member{"{5A111915-BE36-4E01-A7E5-04B1672EAD32}", "light2", "accent5", ""},
      Member{"{912C8C85-51F0-491E-9774-3900AFEF0FD7}", "light2", "accent6", ""},
      Member{"{616DA210-FB5B-4158-B5E0-FEB733F419BA}", "light3", "dk1", ""},
      Member{"{BC89EF96-8CEA-46FF-86C4-4CE0E7609802}", "light3", "accent1", ""},
      Member{"{5DA37D80-6434-44D0-A028-1B22A696006F}", "light3", "accent2", ""},
      Member{"{8799B23B-EC83-4686-B30A-512413B5E67A}", "light3", "accent3", ""},
      Member{"{ED083AE6-46FA-4A59-8FB0-9F97EB10719F}", "light3", "accent4", ""},
      Member{"{BDBED569-4797-4DF1-A0F4-6AAB3CD982D8}", "light3", "accent5", ""},
      Member{"{E8B1032C-EA38-4F05-BA0D-38AFFFC7BED3}", "light3", "accent6", ""},
      Member{"{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", "medium1", "dk1", ""},
      Member{"{B301B821-A1FF-4177-AEE7-76D212191A09}", "medium1", "accent1", ""},
      Member{"{9DCAF9ED-07DC-4A11-8D7F-57B35C25682E}", "medium1", "accent2", ""},
      Member{"{1FECB4D8-DB02-4DC6-A0A2-4F2EBAE1DC90}", "medium1", "accent3", ""},
      Member{"{1E171933-4619-4E11-9A3F-F7608DF75F80}", "medium1", "accent4", ""},
      Member{"{FABFCF23-3B69-468F-B69F-88F6DE6A72F2}", "medium1", "accent5", ""},
      Member{"{10A1B5D5-9B99-4C35-A422-299274C87663}", "medium1", "accent6", ""},
      Member{"{8EC20E35-A176-4012-BC5E-935CFFF8708E}", "medium3", "dk1", ""},
      Member{"{6E25E649-3F16-4E02-A733-19D2CDBF48F0}", "medium3", "accent1", ""},
      Member{"{85BE263C-DBD7-4A20-BB59-AAB30ACAA65A}", "medium3", "accent2", ""},
      Member{"{EB344D84-9AFB-497E-A393-DC336BA19D2E}", "medium3", "accent3", ""},
      Member{"{EB9631B5-78F2-41C9-869B-9F39066F8104}", "medium3", "accent4", ""},
      Member{"{74C1A8A3-306A-4EB7-A6B1-4F7E0EB9C5D6}", "medium3", "accent5", ""},
      Member{"{2A488322-F2BA-4B5B-9748-0D474271808F}", "medium3", "accent6", ""},
      Member{"{D7AC3CCA-C797-4891-BE02-D94E43425B78}", "medium4", "dk1", ""},
      Member{"{69CF1AB2-1976-4502-BF36-3FF5EA218861}", "medium4", "accent1", ""},
      Member{"{8A107856-5554-42FB-B03E-39F5DBC370BA}", "medium4", "accent2", ""},
      Member{"{0505E3EF-67EA-436B-97B2-0124C06EBD24}", "medium4", "accent3", ""},
      Member{"{C4B1156A-380E-4F78-BDF5-A606A8083BF9}", "medium4", "accent4", ""},
      Member{"{22838BEF-8BB2-4498-84A7-C5851F593DF1}", "medium4", "accent5", ""},
      Member{"{16D9F66E-5EB9-4882-86FB-DCBF35E3C3E4}", "medium4", "accent6", ""},
      Member{"{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", "dark1", "dk1", ""},
      Member{"{125E5076-3810-47DD-B79F-674D7AD40C01}", "dark1", "accent1", ""},
      Member{"{37CE84F3-28C3-443E-9E96-99CF82512B78}", "dark1", "accent2", ""},
      Member{"{D03447BB-5D67-496B-8E87-E561075AD55C}", "dark1", "accent3", ""},
      Member{"{E929F9F4-4A8F-4326-A1B4-22849713DDAB}", "dark1", "accent4", ""},
      Member{"{8FD4443E-F989-4FC4-A0C8-D5A2AF1F390B}", "dark1", "accent5", ""},
      Member{"{AF606853-7671-496A-8E4F-DF71F8EC918B}", "dark1", "accent6", ""},
      Member{"{5202B0CA-FC54-4496-8BCA-5EF66A818D29}", "dark2", "dk1", "dk1"},
      Member{"{0660B408-B3CF-4A94-85FC-2B1E0A45F4A2}", "dark2", "accent1", "accent2"},
      Member{"{91EBBBCC-DAD2-459C-BE2E-F6DE35CF9A28}", "dark2", "accent3", "accent4"},
      Member{"{46F890A9-2807-4EBB-B81D-B2AA78EC7F39}", "dark2", "accent5", "accent6"},
      Member{"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE0}", "medium2", "accent2", ""},
  };
  // The first matching entry decides. Its family name selects mediumStyle2 for "medium2" or the
  // families table for the rest, with partner filling D for the two-colour dark family.
  for (const Member& m : kMembers) {
    if (!equalsIgnoringCase(m.id, id)) continue;
    if (m.family == "medium2") return mediumStyle2(std::string(id), std::string(m.colour));
    for (const Family& family : families()) {
      if (family.name == m.family)
        return familyStyle(std::string(id), family, std::string(m.colour), std::string(m.partner));
    }
  }
  // Two colourless plain styles: the first has no borders, the second draws a full grid.
  if (id == "{2D5ABB26-0587-4C30-8999-92F81FD0307C}") return plainStyle(std::string(id), false);
  if (id == "{5940675A-B579-460E-94D1-54222C63F5DA}") return plainStyle(std::string(id), true);
  return {};
}

TableStyle::TableStyle(DeckContext& context, const Element& tbl) : context_(context) {
  const auto tblPr = firstByLocalName(tbl, "tblPr");
  // Each flag is true only for an "on" spelling; a missing attribute leaves the flag false.
  firstRow_ = on(attrText(tblPr, "firstRow")), lastRow_ = on(attrText(tblPr, "lastRow"));
  firstCol_ = on(attrText(tblPr, "firstCol")), lastCol_ = on(attrText(tblPr, "lastCol"));
  bandRow_ = on(attrText(tblPr, "bandRow")), bandCol_ = on(attrText(tblPr, "bandCol"));
  std::string id;
  if (const auto ref = firstByLocalName(tblPr, "tableStyleId")) id = trimWhiteSpace(ref->textContent());
  // With no id, style_ stays empty and cell() returns the default look.
  if (id.empty()) return;
  // Once deckTableStyles is set, even to null when there is no zip or no such part, the part is
  // not read again for this context.
  if (!context.deckTableStyles) {
    std::shared_ptr<const xml::Document> parsed;
    if (context.zip) {
      if (auto text = readPart(*context.zip, "ppt/tableStyles.xml"))
        parsed = std::make_shared<const xml::Document>(xml::Document::parse(*text));
    }
    context.deckTableStyles = std::move(parsed);
  }
  // A definition in the deck takes precedence over a built-in style with the same id. definition_
  // keeps the parsed document that style_ points into alive.
  if (const auto& deckStyles = *context.deckTableStyles) {
    for (const Element& style : findByLocalName(documentNode(*deckStyles), "tblStyle")) {
      if (attrText(style, "styleId") == id) {
        style_ = style;
        definition_ = deckStyles;
        return;
      }
    }
  }
  // Only known ids are kept, so a deck naming many unknown ones adds nothing here.
  auto known = context.builtInTableStyles.find(id);
  // Unknown ids return here without being cached, so only recognised built-in ids fill the map.
  if (known == context.builtInTableStyles.end()) {
    const std::string builtIn = builtInTableStyle(id);
    if (builtIn.empty()) return;
    known = context.builtInTableStyles
                .emplace(id, std::make_shared<const xml::Document>(xml::Document::parse(builtIn)))
                .first;
  }
  // The root of each generated document is its tblStyle element.
  style_ = known->second->documentElement();
  definition_ = known->second;
}

CellLook TableStyle::cell(std::size_t row, std::size_t col, std::size_t rows, std::size_t cols) const {
  CellLook look;
  // Every edge starts without a colour, so it stays undrawn unless some part sets a line.
  look.left.color.clear(), look.right.color.clear(), look.top.color.clear(), look.bottom.color.clear();
  if (!style_) return look;
  // For example, in a 3 × 3 table the cell at row 1, column 2 has only right set; it takes the
  // right border and the inside lines elsewhere.
  const bool top = row == 0, bottom = row + 1 == rows, left = col == 0, right = col + 1 == cols;
  auto part = [&](std::string_view name) -> std::optional<Element> {
    for (const Element& c : style_->children())
      if (c.localName() == name) return c;
    return std::nullopt;
  };
  apply(context_, part("wholeTbl"), look, top, bottom, left, right);
  // A row's part (a band, the first or last row) has its own top and bottom edges around
  // that row; a column's part its own left and right.
  const std::size_t bodyRow = row - (firstRow_ ? 1 : 0), bodyCol = col - (firstCol_ ? 1 : 0);
  if (bandCol_ && !(firstCol_ && col == 0))
    apply(context_, part(bodyCol % 2 == 0 ? "band1V" : "band2V"), look, top, bottom, true, true);
  if (bandRow_ && !(firstRow_ && row == 0))
    apply(context_, part(bodyRow % 2 == 0 ? "band1H" : "band2H"), look, true, true, left, right);
  // The order sets precedence: first column over last column, and rows over columns. For example,
  // the top-left cell of a table with both first flags set takes firstRow's fill.
  if (lastCol_ && right) apply(context_, part("lastCol"), look, top, bottom, true, true);
  if (firstCol_ && left) apply(context_, part("firstCol"), look, top, bottom, true, true);
  if (lastRow_ && bottom) apply(context_, part("lastRow"), look, true, true, left, right);
  if (firstRow_ && top) apply(context_, part("firstRow"), look, true, true, left, right);
  return look;
}

}  // namespace orvane::slides
