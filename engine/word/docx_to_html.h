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

struct DocxHtml {
  std::string html;
  std::vector<std::string> messages;
};

// Throws orvane::ContainerError (a std::runtime_error) with a user-facing message when
// the bytes are not a ZIP package or hold no readable main document part.
DocxHtml convertDocxToHtml(std::span<const std::uint8_t> bytes);

}  // namespace orvane::word
