#include "slides/table_style.h"

#include <array>

#include "containers/xml_tree.h"
#include "slides/slide_text.h"

namespace orvane::slides {
namespace {

constexpr std::string_view kDrawingMl = "http://schemas.openxmlformats.org/drawingml/2006/main";

bool on(std::string_view v) { return v == "1" || v == "true" || v == "on"; }

std::string lineXml(int width, const std::string& color) {
  return "<a:ln w=\"" + std::to_string(width) + "\"><a:solidFill>" + color +
         "</a:solidFill></a:ln>";
}

// Medium Style 2 in one colour: white grid, the colour tinted for the body and bands,
// the colour itself under white bold text for header and first/last column and row.
std::string mediumStyle2(const std::string& id, const std::string& clr) {
  const std::string white = "<a:schemeClr val=\"lt1\"/>";
  const std::string tint = [&](int t) {
    return "<a:schemeClr val=\"" + clr + "\"><a:tint val=\"" + std::to_string(t) + "\"/></a:schemeClr>";
  }(20000);
  const std::string band = "<a:schemeClr val=\"" + clr + "\"><a:tint val=\"40000\"/></a:schemeClr>";
  const std::string solid = "<a:schemeClr val=\"" + clr + "\"/>";
  std::string grid;
  for (const char* side : {"left", "right", "top", "bottom", "insideH", "insideV"})
    grid += std::string("<a:") + side + ">" + lineXml(12700, white) + "</a:" + side + ">";
  auto strong = [&](const char* part, const char* border) {
    std::string bdr = border ? std::string("<a:tcBdr><a:") + border + ">" + lineXml(38100, white) +
                                   "</a:" + border + "></a:tcBdr>"
                             : "";
    return std::string("<a:") + part + "><a:tcTxStyle b=\"on\">" + white + "</a:tcTxStyle><a:tcStyle>" +
           bdr + "<a:fill><a:solidFill>" + solid + "</a:solidFill></a:fill></a:tcStyle></a:" + part + ">";
  };
  return "<a:tblStyle xmlns:a=\"" + std::string(kDrawingMl) + "\" styleId=\"" + id +
         "\"><a:wholeTbl><a:tcTxStyle><a:schemeClr val=\"dk1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>" +
         grid + "</a:tcBdr><a:fill><a:solidFill>" + tint +
         "</a:solidFill></a:fill></a:tcStyle></a:wholeTbl><a:band1H><a:tcStyle><a:fill><a:solidFill>" +
         band + "</a:solidFill></a:fill></a:tcStyle></a:band1H><a:band1V><a:tcStyle><a:fill><a:solidFill>" +
         band + "</a:solidFill></a:fill></a:tcStyle></a:band1V>" + strong("lastCol", nullptr) +
         strong("firstCol", nullptr) + strong("lastRow", "top") + strong("firstRow", "bottom") +
         "</a:tblStyle>";
}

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

// A style part's look laid over what came before it.
void apply(const DeckContext& context, const std::optional<Element>& part, CellLook& look,
           bool top, bool bottom, bool left, bool right) {
  if (!part) return;
  if (const auto text = firstByLocalName(part, "tcTxStyle")) {
    if (on(attrText(text, "b"))) look.bold = true;
    if (attrText(text, "b") == "off") look.bold = false;
    // The colour child of tcTxStyle itself (a fontRef's colour is only its fallback).
    for (const Element& c : text->children()) {
      const auto name = c.localName();
      if (name == "schemeClr" || name == "srgbClr" || name == "sysClr" || name == "prstClr") {
        if (auto color = resolveColorValue(context, text)) look.textColor = color->color;
      }
    }
  }
  const auto style = firstByLocalName(part, "tcStyle");
  if (const auto fill = firstByLocalName(style, "fill")) {
    for (const Element& c : fill->children()) {
      if (c.localName() == "solidFill") {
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
    for (const auto& [target, key] : sides) {
      for (const Element& side : bdr->children()) {
        if (side.localName() != key) continue;
        LineStyle line;
        line.color.clear();
        *target = resolveLine(context, firstByLocalName(side, "ln"), line);
        break;
      }
    }
  }
}

}  // namespace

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
  for (const Known& k : kMedium2)
    if (k.id == id) return mediumStyle2(std::string(id), std::string(k.colour));
  if (id == "{2D5ABB26-0587-4C30-8999-92F81FD0307C}") return plainStyle(std::string(id), false);
  if (id == "{5940675A-B579-460E-94D1-54222C63F5DA}") return plainStyle(std::string(id), true);
  return {};
}

TableStyle::TableStyle(DeckContext& context, const Element& tbl) : context_(context) {
  const auto tblPr = firstByLocalName(tbl, "tblPr");
  firstRow_ = on(attrText(tblPr, "firstRow")), lastRow_ = on(attrText(tblPr, "lastRow"));
  firstCol_ = on(attrText(tblPr, "firstCol")), lastCol_ = on(attrText(tblPr, "lastCol"));
  bandRow_ = on(attrText(tblPr, "bandRow")), bandCol_ = on(attrText(tblPr, "bandCol"));
  std::string id;
  if (const auto ref = firstByLocalName(tblPr, "tableStyleId")) id = trimWhiteSpace(ref->textContent());
  if (id.empty()) return;
  if (context.zip) {
    if (auto text = readPart(*context.zip, "ppt/tableStyles.xml")) {
      auto doc = std::make_shared<xml::Document>(xml::Document::parse(*text));
      for (const Element& style : findByLocalName(documentNode(*doc), "tblStyle")) {
        if (attrText(style, "styleId") == id) {
          style_ = style;
          definition_ = std::move(doc);
          return;
        }
      }
    }
  }
  const std::string builtIn = builtInTableStyle(id);
  if (builtIn.empty()) return;
  auto doc = std::make_shared<xml::Document>(xml::Document::parse(builtIn));
  style_ = doc->documentElement();
  definition_ = std::move(doc);
}

CellLook TableStyle::cell(std::size_t row, std::size_t col, std::size_t rows, std::size_t cols) const {
  CellLook look;
  look.left.color.clear(), look.right.color.clear(), look.top.color.clear(), look.bottom.color.clear();
  if (!style_) return look;
  const bool top = row == 0, bottom = row + 1 == rows, left = col == 0, right = col + 1 == cols;
  auto part = [&](std::string_view name) -> std::optional<Element> {
    for (const Element& c : style_->children())
      if (c.localName() == name) return c;
    return std::nullopt;
  };
  apply(context_, part("wholeTbl"), look, top, bottom, left, right);
  const std::size_t bodyRow = row - (firstRow_ ? 1 : 0), bodyCol = col - (firstCol_ ? 1 : 0);
  if (bandCol_ && !(firstCol_ && col == 0))
    apply(context_, part(bodyCol % 2 == 0 ? "band1V" : "band2V"), look, top, bottom, left, right);
  if (bandRow_ && !(firstRow_ && row == 0))
    apply(context_, part(bodyRow % 2 == 0 ? "band1H" : "band2H"), look, top, bottom, left, right);
  if (lastCol_ && right) apply(context_, part("lastCol"), look, top, bottom, left, right);
  if (firstCol_ && left) apply(context_, part("firstCol"), look, top, bottom, left, right);
  if (lastRow_ && bottom) apply(context_, part("lastRow"), look, top, bottom, left, right);
  if (firstRow_ && top) apply(context_, part("firstRow"), look, top, bottom, left, right);
  return look;
}

}  // namespace orvane::slides
