// Pictures, drawings and VML shapes of the .docx converter.
#include <array>
#include <string>
#include <vector>

#include "containers/base64.h"
#include "word/docx_converter.h"
#include "word/html_text.h"

namespace orvane::word::docx_html {

// Image types that travel as data URIs; anything else is given a source no browser
// draws, so the page shows its notice box in the picture's place.
constexpr std::array<std::string_view, 5> kImageTypes = {"image/png", "image/gif", "image/jpeg",
                                                         "image/svg+xml", "image/tiff"};
// An empty data URI. It serves both for types outside kImageTypes and for pictures over the size
// budget, so the img element and its alt text are still written.
constexpr std::string_view kUndrawableSource = "data:,";

namespace {

// Walks a drawing or VML subtree for pictures and text boxes, without entering the
// content of a text box (its own pictures belong to its paragraphs).
template <typename Visit>
void walkGraphic(pugi::xml_node root, Visit visit) {
  // Iterative preorder walk below root. visit is called only on element nodes, and a true answer
  // means its children are walked too. Text and other nodes are stepped over.
  pugi::xml_node n = root.first_child();
  while (n) {
    bool descend = n.type() == pugi::node_element && visit(n);
    if (descend && n.first_child()) {
      n = n.first_child();
      continue;
    }
    // Climb until some ancestor has a next sibling. Reaching root ends the walk, so root's own
    // siblings are never visited.
    while (n && !n.next_sibling()) {
      n = n.parent();
      if (n == root) return;
    }
    if (n) n = n.next_sibling();
  }
}

}  // namespace

// Each element child of the drawing node is handled on its own. Its alt text is descr when that
// has visible text, otherwise the title attribute of the same wp:docPr.
void Converter::drawing(pugi::xml_node drawingNode, Story& st, const InlineFormat& format) {
  for (pugi::xml_node frame = drawingNode.first_child(); frame; frame = frame.next_sibling()) {
    if (frame.type() != pugi::node_element) continue;
    const pugi::xml_node docPr = frame.child("wp:docPr");
    const std::string_view description = attr(docPr, "descr");
    const std::string_view alt = hasVisibleText(description) ? description : attr(docPr, "title");
    bool found = false;
    walkGraphic(frame, [&](pugi::xml_node n) {
      const std::string_view name = n.name();
      if (name == "w:txbxContent") {
        st.textBoxes.push_back(n);
        found = true;
        return false;
      }
      // Choice branches of markup compatibility are not entered, so a picture is only taken from
      // the other branches of an alternate-content block.
      if (name == "mc:Choice") return false;
      // found is set even when the blip has neither embed nor link, so no "not converted" note
      // follows for this frame.
      if (name == "a:blip") {
        found = true;
        if (const std::string_view embed = attr(n, "r:embed"); !embed.empty()) {
          if (auto markup = imageMarkup(st.rels, embed, alt)) {
            writer(st).element(format, *markup, true);
          }
        } else if (!attr(n, "r:link").empty()) {
          note("Linked picture outside the document not read");
        }
        return false;
      }
      return true;
    });
    // Nothing drawable was met: the note is chosen by a substring of the graphicData uri. For
    // example, a uri containing "chart" gives the chart note, and any other uri gives the shapes
    // note.
    if (!found) {
      const std::string_view uri = attr(frame.child("a:graphic").child("a:graphicData"), "uri");
      if (uri.find("chart") != std::string_view::npos) {
        note("Charts are not converted");
      } else if (uri.find("diagram") != std::string_view::npos) {
        note("Diagrams are not converted");
      } else {
        note("Drawing shapes are not converted");
      }
    }
  }
}

// VML counterpart of drawing. The relationship id is r:id, else o:relid. The alt text is the
// parent shape's alt when visible, else o:title on the imagedata.
void Converter::vmlPicture(pugi::xml_node pict, Story& st, const InlineFormat& format) {
  bool found = false;
  walkGraphic(pict, [&](pugi::xml_node n) {
    const std::string_view name = n.name();
    if (name == "w:txbxContent") {
      st.textBoxes.push_back(n);
      found = true;
      return false;
    }
    if (name == "v:imagedata") {
      found = true;
      std::string_view id = attr(n, "r:id");
      if (id.empty()) id = attr(n, "o:relid");
      const std::string_view shapeAlt = attr(n.parent(), "alt");
      const std::string_view alt = hasVisibleText(shapeAlt) ? shapeAlt : attr(n, "o:title");
      if (!id.empty()) {
        if (auto markup = imageMarkup(st.rels, id, alt)) writer(st).element(format, *markup, true);
      } else if (!attr(n, "r:href").empty() || !attr(n, "src").empty()) {
        note("Linked picture outside the document not read");
      }
      return false;
    }
    return true;
  });
  // The shapes note is written only when the root is w:pict. Other roots that hold no picture or
  // text box stay silent.
  if (!found && pict.name() == std::string_view("w:pict")) note("Drawing shapes are not converted");
}

// Resolves relId to a package entry and builds an img element. It returns nullopt, after a note,
// for a missing relationship, an external target, a missing part or unreadable bytes. Any part
// that is found yields markup, even when its type cannot be drawn.
std::optional<std::string> Converter::imageMarkup(const RelMap& rels, std::string_view relId,
                                                  std::string_view alt) {
  const auto rel = rels.find(relId);
  if (rel == rels.end()) {
    note("Picture relationship missing: " + std::string(relId));
    return std::nullopt;
  }
  if (rel->second.external) {
    note("Linked picture outside the document not read");
    return std::nullopt;
  }
  const auto path = package_.findEntry(rel->second.target);
  if (!path) {
    note("Picture part missing: " + rel->second.target);
    return std::nullopt;
  }
  const std::string type = package_.contentType(*path);
  std::string_view knownType;
  for (auto t : kImageTypes) {
    if (t == type) knownType = t;
  }
  std::string markup = "<img src=\"";
  if (knownType.empty()) {
    note("Picture type not shown: " + (type.empty() ? std::string("unknown") : type).substr(0, 80));
    markup += kUndrawableSource;
  } else {
    std::vector<std::uint8_t> bytes;
    try {
      bytes = package_.readBytes(*path);
    } catch (const std::exception&) {
      note("Picture part cannot be read: " + *path);
      return std::nullopt;
    }
    // Length of the base64 text: 10 bytes give (10+2)/3*4 = 16 characters. imageText_ accumulates
    // this over every picture this converter embeds, and a picture that would pass kMaxImageText
    // is not counted.
    const std::size_t textSize = (bytes.size() + 2) / 3 * 4;
    if (imageText_ + textSize > kMaxImageText) {
      note("Pictures beyond the size limit are not shown");
      markup += kUndrawableSource;
    } else {
      imageText_ += textSize;
      markup += "data:";
      markup += knownType;
      markup += ";base64,";
      markup += encodeBase64(bytes);
    }
  }
  markup += "\" alt=\"";
  // The alt text is escaped into the attribute value, so quotes in a title cannot end the
  // attribute.
  appendEscaped(markup, alt, true);
  markup += "\">";
  return markup;
}

}  // namespace orvane::word::docx_html
