/*
 * Drives the .docx to HTML conversion. run first loads the main document part and then the theme,
 * settings, styles, numbering and note parts it relates to. Next it reads the layout, reports
 * related parts that will not be converted, converts the body and appends the notes list. Only
 * problems with the main document part throw ContainerError. A missing, damaged or unreadable
 * secondary part becomes a message through note and is otherwise skipped.
 */
#include "word/docx_to_html.h"

#include <string>

#include "containers/container_error.h"
#include "word/docx_converter.h"
#include "word/html_text.h"

namespace orvane::word {
namespace docx_html {

// Messages are cleaned before the duplicate check, so two texts that clean to the same string
// count once. Once kMaxMessages is reached, further messages are dropped without trace.
void Converter::note(std::string message) {
  // Names from the document may be long or not even UTF-8.
  message = cleanText(message);
  if (messages_.size() >= kMaxMessages || messageSet_.contains(message)) return;
  messageSet_.insert(message);
  messages_.push_back(std::move(message));
}

std::unique_ptr<XmlPart> Converter::loadRelated(const RelMap& rels, std::string_view type,
                                                std::string* pathOut) {
  // The search stops at the first internal relationship of the type, whether or not it loads, so a
  // later relationship of the same type is never tried. pathOut is written only on success.
  for (const auto& [id, rel] : rels) {
    if (rel.type != type || rel.external) continue;
    const auto path = package_.findEntry(rel.target);
    if (!path) {
      note("Part missing: " + rel.target);
      return nullptr;
    }
    try {
      auto part = package_.loadXml(*path);
      if (!part->wellFormed) {
        note("Damaged part " + *path + ": " + part->fault);
        return nullptr;
      }
      if (pathOut) *pathOut = *path;
      return part;
    } catch (const std::exception& e) {
      note("Part cannot be read: " + *path);
      return nullptr;
    }
  }
  return nullptr;
}

void Converter::reportUnconvertedParts(const RelMap& rels) {
  for (const auto& [id, rel] : rels) {
    if (rel.external) {
      if (rel.type != "hyperlink") note("External reference not read: " + rel.type);
      continue;
    }
    const bool headerOrFooter = rel.type == "header" || rel.type == "footer";
    // A header or footer is skipped when it was already shown. Of all other types, only comments
    // go on, so only unshown headers and footers and comment parts are opened here.
    if (headerOrFooter ? shownHeaderFooters_.contains(id) : rel.type != "comments") continue;
    const auto path = package_.findEntry(rel.target);
    if (!path) continue;
    try {
      auto part = package_.loadXml(*path);
      bool hasText = false;
      // A part is reported only when some w:t holds visible text, so empty headers raise no
      // message. Read failures below are ignored because the report is only informative.
      forEachDescendant(part->root(), "w:t", [&](pugi::xml_node t) {
        hasText = hasText || hasVisibleText(t.child_value());
      });
      if (hasText) {
        note(headerOrFooter ? "Headers and footers of earlier sections are not shown"
                            : "Comments are not converted");
      }
    } catch (const std::exception&) {
    }
  }
}

void Converter::writeNotes(std::string& out) {
  if (noteOrder_.empty()) return;
  const std::size_t listStart = out.size();
  out += "<ol>";
  bool anyNote = false;
  // Notes may refer to further notes: the list grows while it is written.
  for (std::size_t i = 0; i < noteOrder_.size(); ++i) {
    const NoteRef ref = noteOrder_[i];
    const auto& notes = ref.endnote ? endnotes_ : footnotes_;
    const auto found = notes.find(ref.id);
    if (found == notes.end()) {
      note(std::string(ref.endnote ? "Endnote" : "Footnote") + " missing: " + ref.id);
      continue;
    }
    const std::string kind = ref.endnote ? "endnote" : "footnote";
    anyNote = true;
    out += "<li id=\"";
    appendEscaped(out, kind + "-" + ref.id, true);
    out += "\">";
    Story story(out, ref.endnote ? endnoteRels_ : footnoteRels_);
    blocks(found->second, story);
    finishParagraph(story, true);
    std::string backLink = " <a href=\"#";
    appendEscaped(backLink, kind + "-ref-" + ref.id, true);
    backLink += "\">\u2191</a>";
    // The back link goes inside the open list item; otherwise it goes before the closing tag of
    // the last block if that block ends the output; otherwise it gets its own paragraph, where
    // substr(1) drops the leading space.
    if (!story.lists.empty()) {
      out += backLink;  // inside the last list item
    } else if (story.lastBlockEnd == out.size() && story.lastCloseTag != std::string::npos) {
      out.insert(story.lastCloseTag, backLink);
    } else {
      out += "<p>" + backLink.substr(1) + "</p>";
    }
    closeLists(story);
    out += "</li>";
  }
  if (anyNote) {
    out += "</ol>";
  } else {
    out.resize(listStart);  // every referenced note was missing
  }
}

DocxHtml Converter::run() {
  const std::string mainPath = package_.mainDocumentPath();
  if (mainPath.empty())
    throw ContainerError("Not a Word document: the package has no document part");
  // Exceptions from loading the main part are not caught and reach the caller.
  auto document = package_.loadXml(mainPath);
  if (!document->wellFormed) {
    throw ContainerError("Damaged document part " + mainPath + ": " + document->fault);
  }
  const pugi::xml_node root = document->root();
  if (std::string_view(root.name()) != "w:document") {
    throw ContainerError("Not a Word document: " + mainPath + " holds no WordprocessingML body");
  }
  documentRels_ = package_.relationships(mainPath);
  // All these parts are loaded before the body is converted, because the conversion and writeNotes
  // read the maps they fill.
  if (auto theme = loadRelated(documentRels_, "theme")) styles_.readTheme(theme->root());
  if (auto settings = loadRelated(documentRels_, "settings")) {
    styles_.readColorMapping(settings->root());
  }
  stylesPart_ = loadRelated(documentRels_, "styles");
  if (stylesPart_) styles_.readStyles(stylesPart_->root());
  if (auto numbering = loadRelated(documentRels_, "numbering")) numbering_.read(numbering->root());
  auto readNotes = [&](const char* type, const char* element, std::unique_ptr<XmlPart>& part,
                       RelMap& rels, std::map<std::string, pugi::xml_node, std::less<>>& byId) {
    std::string path;
    part = loadRelated(documentRels_, type, &path);
    if (!part) return;
    rels = package_.relationships(path);
    for (pugi::xml_node n = part->root().child(element); n; n = n.next_sibling(element)) {
      const std::string_view kind = attr(n, "w:type");
      // Only notes with no type or "normal" are kept, which leaves out separator and continuation
      // notes. For a duplicate id, emplace keeps the first one.
      if (kind.empty() || kind == "normal") byId.emplace(attr(n, "w:id"), n);
    }
  };
  readNotes("footnotes", "w:footnote", footnotesPart_, footnoteRels_, footnotes_);
  readNotes("endnotes", "w:endnote", endnotesPart_, endnoteRels_, endnotes_);
  DocxHtml result;
  readLayout(root.child("w:body"), result.layout);
  reportUnconvertedParts(documentRels_);

  Story body(result.html, documentRels_);
  // Only tables whose parent is the body record row offsets, and blockEnds and rowEnds point into
  // the result so the conversion fills them directly.
  body.anchorParent = root.child("w:body");
  body.blockEnds = &result.blockEnds;
  body.rowEnds = &result.rowEnds;
  blocks(root.child("w:body"), body);
  finishStory(body);
  writeNotes(result.html);
  // The notes list and any trailing output get a final block end at the end of the html. Empty
  // html gets no offsets at all.
  if (!result.html.empty() &&
      (result.blockEnds.empty() || result.blockEnds.back() < result.html.size())) {
    result.blockEnds.push_back(result.html.size());
  }
  result.messages = std::move(messages_);
  return result;
}

}  // namespace docx_html

DocxHtml convertDocxToHtml(std::span<const std::uint8_t> bytes) {
  const DocxPackage package(bytes);
  return docx_html::Converter(package).run();
}

}  // namespace orvane::word
