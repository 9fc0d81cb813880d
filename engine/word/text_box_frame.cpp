/*
 * Builds the WordprocessingML run for a floating text box. The frame's anchors, size and wrap
 * choice become attributes of a DrawingML anchor, and the caller's paragraphs go into the shape's
 * text content unchanged. Offsets and sizes arrive in twips and leave as EMU strings.
 */
#include "word/text_box_frame.h"

#include <algorithm>

namespace orvane::word {
namespace {

// 914400 EMU per inch over 1440 twips per inch gives 635; long long keeps the product of large
// twip values from overflowing int.
constexpr long long kEmuPerTwip = 635;
// Smaller widths and heights are raised to this, which is 91440 EMU.
constexpr int kMinSideTwips = 144;  // a box of no size could not be seen or clicked

// Example: 1440 twips becomes "914400"; negative offsets stay negative.
std::string emu(int twips) { return std::to_string(kEmuPerTwip * twips); }

}  // namespace

std::string textBoxRun(const TextBoxFrame& frame, std::string_view paragraphs, int id) {
  using From = TextBoxFrame::From;
  // From::Text maps to "column" across but to "paragraph" down, so the same value means different
  // things on the two axes.
  const char* across = frame.horizontal == From::Page   ? "page"
                       : frame.horizontal == From::Text ? "column"
                                                        : "margin";
  const char* down = frame.vertical == From::Page   ? "page"
                     : frame.vertical == From::Text ? "paragraph"
                                                    : "margin";
  // A zero or negative size, including the default 0, becomes 144 twips, "91440".
  const std::string cx = emu(std::max(frame.widthTwips, kMinSideTwips));
  const std::string cy = emu(std::max(frame.heightTwips, kMinSideTwips));
  // Wrap::Around, the remaining case, gives square wrapping on both sides.
  const std::string wrap = frame.wrap == TextBoxFrame::Wrap::TopAndBottom ? "<wp:wrapTopAndBottom/>"
                           : frame.wrap == TextBoxFrame::Wrap::None
                               ? "<wp:wrapNone/>"
                               : "<wp:wrapSquare wrapText=\"bothSides\"/>";
  // behindText only counts with Wrap::None; for the other wraps the box is always drawn in front.
  const bool behind = frame.wrap == TextBoxFrame::Wrap::None && frame.behindText;
  // The id serves as relativeHeight (stacking order), as the docPr id and in the name "Text Box
  // <id>".
  const std::string number = std::to_string(id);
  // cx and cy are written twice, in the anchor extent and in the shape transform, so the two sizes
  // always agree; the shape gets a white fill and a 9525-EMU black outline.
  std::string out =
      "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "wordprocessingDrawing\" distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" "
      "simplePos=\"0\" relativeHeight=\"" +
      number + "\" behindDoc=\"" + (behind ? "1" : "0") +
      "\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
      "<wp:positionH relativeFrom=\"" +
      across + "\"><wp:posOffset>" + emu(frame.leftTwips) +
      "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"" + down + "\"><wp:posOffset>" +
      emu(frame.topTwips) + "</wp:posOffset></wp:positionV><wp:extent cx=\"" + cx + "\" cy=\"" +
      cy + "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>" + wrap + "<wp:docPr id=\"" +
      number + "\" name=\"Text Box " + number +
      "\"/><wp:cNvGraphicFramePr/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
      "<wps:wsp xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
      "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
      cx + "\" cy=\"" + cy +
      "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill>"
      "<a:srgbClr val=\"FFFFFF\"/></a:solidFill><a:ln w=\"9525\"><a:solidFill><a:srgbClr "
      "val=\"000000\"/></a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent>";
  // An empty paragraph list becomes one empty w:p, so the text box content never ends up with no
  // paragraph.
  out += paragraphs.empty() ? std::string_view("<w:p/>") : paragraphs;
  out +=
      "</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" "
      "lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" anchor=\"t\" anchorCtr=\"0\">"
      "<a:noAutofit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
      "</w:drawing></w:r>";
  return out;
}

}  // namespace orvane::word
