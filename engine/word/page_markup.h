#pragma once
// The page's markup as the engine reads it back: a lenient tokenizer for the HTML the
// converter writes (void elements without a slash, a few named entities), and the parse
// of the content the page hands over for a save.
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::word {

using HtmlAttributes = std::vector<std::pair<std::string, std::string>>;

// Receives the tokens of an HTML text in order. Names are lower case; a void element
// (br, img, input, …) gets its end right after its start. Entities are decoded.
struct HtmlSink {
  virtual ~HtmlSink() = default;
  virtual void start(std::string_view name, const HtmlAttributes& attributes) = 0;
  virtual void text(std::string_view text) = 0;
  virtual void end(std::string_view name) = 0;
};

// Never fails: markup it cannot read passes as text. Comments, doctypes and processing
// instructions are skipped.
void tokenizeHtml(std::string_view html, HtmlSink& sink);

// The page content handed over for a save, as a tree whose root element holds the blocks.
// Accepts the XHTML of the editable element (XMLSerializer output), or the JSON object that
// `word html` prints ({"html": …}) whose fragment is read leniently. Element names lose any
// prefix. Throws WordError for anything else.
struct PageContent {
  pugi::xml_document doc;
  pugi::xml_node root() const { return doc.document_element(); }
};
void parsePageContent(std::string_view edited, PageContent& out);
// A fragment as the converter writes it, read leniently into a div root. Never fails.
void parsePageFragment(std::string_view html, PageContent& out);

// True for the elements that hold no content in HTML.
bool isVoidElement(std::string_view name);

}  // namespace orvane::word
