/*
 * Builds a new .docx package from a page tree and a PageSource. NewParts implements the block
 * writer's callbacks. It hands out relationship ids, note ids, list ids and drawing ids, stores
 * pictures, and marks the blocks that end a section. It gathers each new relationship in one
 * pending buffer, and writePagePackage drains that buffer after each part it writes, so each
 * relationship lands in the .rels file of its own part. The steps run in a fixed order: header and
 * footer parts, then their references, section ends and notes, then the body, then the three notes
 * parts, and last the fixed parts.
 */
#include "word/docx_page_package.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <utility>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "word/docx_block_writer.h"
#include "word/docx_list_definition.h"
#include "word/docx_package_parts.h"

namespace orvane::word {
namespace {

// Prefix of every relationship type that add() writes; the callers append "image", "hyperlink",
// "header" or "footer".
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Sizes in twips (1440 per inch). They are the defaults for a page size or margin that is missing
// or zero.
constexpr int kA4Width = 11906, kA4Height = 16838, kInch = 1440;

// One instance serves a whole package. Its counters run across every part, so media names,
// relationship ids and list ids never repeat within the package.
class NewParts : public BlockWriterParts {
 public:
  NewParts(zip::Package& zip, const PageSource& source) : zip_(zip), source_(source) {
    // One slot per source picture, capped at 65536. storedPicture() checks indexes against this
    // size, so a picture past the cap is refused even if the source holds it.
    storedRels_.resize(std::min<std::size_t>(source.pictures.size(), 1u << 16));
  }

  // The page's notes lists: each note gets its id in the package, in page order.
  void collectNotes(pugi::xml_node root) {
    // Only direct children of the root that are ol/ul are scanned. Footnotes and endnotes are
    // numbered from 1 in page order, and comments from 0. For example, items footnote-a,
    // comment-c, endnote-b, footnote-d get footnotes 1 and 2, endnote 1 and comment 0.
    for (pugi::xml_node list = root.first_child(); list; list = list.next_sibling()) {
      const std::string_view name = list.name();
      if (name != "ol" && name != "ul") continue;
      for (pugi::xml_node li = list.child("li"); li; li = li.next_sibling("li")) {
        const std::string_view id = li.attribute("id").value();
        const bool endnote = id.starts_with("endnote-");
        const bool comment = id.starts_with("comment-");
        // The first item without a note prefix ends the scan of that list, so note items must come
        // before any other item.
        if (!endnote && !comment && !id.starts_with("footnote-")) break;
        const std::string href = "#" + std::string(id);
        // A repeated id keeps its first target and is not written twice.
        if (targets_.contains(href)) continue;
        NoteTarget target{endnote,
                          comment   ? comments_++
                          : endnote ? ++endnotes_
                                    : ++footnotes_,
                          comment};
        targets_.emplace(href, target);
        notes_.push_back({li, target});
      }
    }
  }
  struct Note {
    pugi::xml_node item;
    NoteTarget target;
  };
  const std::vector<Note>& notes() const { return notes_; }

  std::optional<NoteTarget> noteTarget(std::string_view href) override {
    const auto it = targets_.find(std::string(href));
    if (it == targets_.end()) return std::nullopt;
    return it->second;
  }

  // The media part is written only on the first call for an index, but every call adds a
  // relationship. A picture shown in both a header and the body therefore gets an id in each
  // part's relationships.
  std::optional<StoredPictureRef> storedPicture(int index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= storedRels_.size()) return std::nullopt;
    const PageSource::Picture& pic = source_.pictures[static_cast<std::size_t>(index)];
    if (!pic.file) return std::nullopt;
    std::string& name = storedRels_[static_cast<std::size_t>(index)];
    if (name.empty()) {  // one part however often the picture is shown
      // Shares the pictures_ counter with pictureRelationship(), so stored and new pictures never
      // take the same media name.
      name = "media/picture" + std::to_string(++pictures_) + "." + pic.file->extension;
      zip_.putBytes("word/" + name, pic.file->bytes);
      extensions_.emplace(pic.file->extension, pic.file->contentType);
    }
    const auto rel = add("image", name, false);
    if (!rel) return std::nullopt;
    return StoredPictureRef{*rel, pic.widthTwips, pic.heightTwips};
  }

  const TextBoxFrame* textBoxFrame(int number) const override {
    if (number < 0 || static_cast<std::size_t>(number) >= source_.textBoxes.size()) return nullptr;
    return &source_.textBoxes[static_cast<std::size_t>(number)];
  }

  // The section properties of each section before the last, and the page blocks that end
  // them: of the blocks carrying a section's number, the last before any later section's
  // end (a paragraph split on the page copies the number to both halves).
  void setSectionEnds(pugi::xml_node root, std::vector<std::string> ends) {
    sectionEnds_ = std::move(ends);
    int highest = -1;
    // find_node walks depth-first, so this is the first marked element in document order, and
    // nextMarked continues in that same order.
    for (pugi::xml_node n = root.find_node(
             [](pugi::xml_node e) { return static_cast<bool>(e.attribute(kSectionEndAttribute)); });
         n; n = nextMarked(n, root)) {
      const auto number = sectionNumber(n);
      // A number below the highest seen stands after a later section's end and is ignored. An
      // equal or higher number overwrites, so the last block wins. For example, marks 0, 0, 1, 0
      // record the second block for section 0 and the third for section 1.
      if (!number || *number < highest) continue;  // behind a later section's end
      lastOfSection_[*number] = n;
      highest = *number;
    }
  }

  // Only the block recorded as last of its section returns that section's w:sectPr; the other
  // halves of a split paragraph return empty.
  std::string sectionEnd(pugi::xml_node block) override {
    const auto number = sectionNumber(block);
    if (!number) return {};
    const auto it = lastOfSection_.find(*number);
    if (it == lastOfSection_.end() || it->second != block) return {};
    return sectionEnds_[static_cast<std::size_t>(*number)];
  }

  // Uses the last section's page only. With no sizes given: 11906 − (1440 + 1440) = 9026. The
  // result is never below 720, even when the margins exceed the page.
  int textWidthTwips() const override {
    const int width = source_.widthTwips > 0 ? source_.widthTwips : kA4Width;
    const int margins = (source_.leftTwips > 0 ? source_.leftTwips : kInch) +
                        (source_.rightTwips > 0 ? source_.rightTwips : kInch);
    return std::max(width - margins, 720);
  }

  // The relationships added since the last call (those of the part just written).
  std::string takeRelationships() { return std::exchange(added_, {}); }
  // Content types of the stored pictures' extensions.
  const std::map<std::string, std::string>& extensions() const { return extensions_; }
  // add() always returns an id, so the empty fallback is not reached.
  std::string relationship(std::string_view type, std::string_view target) {
    return add(type, target, false).value_or("");
  }

  std::optional<std::string> linkRelationship(std::string_view url) override {
    return add("hyperlink", url, true);
  }
  // Unlike storedPicture(), every call writes a new media part, even when the bytes repeat.
  std::optional<std::string> pictureRelationship(std::span<const std::uint8_t> bytes,
                                                 std::string_view extension) override {
    const std::string name =
        "media/picture" + std::to_string(++pictures_) + "." + std::string(extension);
    zip_.putBytes("word/" + name, bytes);
    return add("image", name, false);
  }
  // Each list gets its own abstract definition and a w:num with the same id, counting from 1.
  std::optional<int> newList(const std::vector<ListLevel>& levels) override {
    const int id = ++lists_;
    numbering_ += abstractListDefinition(id, levels);
    nums_ += "<w:num w:numId=\"" + std::to_string(id) + "\"><w:abstractNumId w:val=\"" +
             std::to_string(id) + "\"/></w:num>";
    return id;
  }
  // Must match the styles that styles() writes. "Heading1" to "Heading6" pass; "Heading7" and
  // "Heading10" fail the size and digit checks.
  bool hasStyle(std::string_view id) const override {
    return id == "Hyperlink" || id == "FootnoteReference" || id == "EndnoteReference" ||
           id == "FootnoteText" || id == "EndnoteText" || id == "CommentReference" ||
           id == "CommentText" ||
           (id.size() == 8 && id.starts_with("Heading") && id[7] >= '1' && id[7] <= '6');
  }
  int nextDrawingId() override { return ++drawingId_; }

  // The abstract definitions and the w:num entries are kept in separate strings so that every
  // w:abstractNum precedes every w:num, as the numbering schema requires.
  std::string numbering() const {
    return std::string(parts::kDeclaration) + "<w:numbering" +
           std::string(parts::bodyNamespaces()) + ">" + numbering_ + nums_ + "</w:numbering>";
  }

 private:
  // Ids run rIdOv1, rIdOv2, … across the whole package. The target goes through safeText and
  // escape before it enters the attribute, and External is set only for hyperlinks.
  std::optional<std::string> add(std::string_view type, std::string_view target, bool external) {
    const std::string id = "rIdOv" + std::to_string(++relationships_);
    added_ += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRelationshipsNs) +
              std::string(type) + "\" Target=\"" + xml::escape(xml::safeText(target)) + "\"" +
              (external ? " TargetMode=\"External\"" : "") + "/>";
    return id;
  }

  // The whole attribute must be a non-negative decimal below the count of earlier sections. "2x",
  // an empty value, or any number given before setSectionEnds() has run yields nullopt.
  std::optional<int> sectionNumber(pugi::xml_node n) const {
    const std::string_view v = n.attribute(kSectionEndAttribute).value();
    int number = -1;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), number);
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || number < 0 ||
        static_cast<std::size_t>(number) >= sectionEnds_.size()) {
      return std::nullopt;
    }
    return number;
  }

  // The next element after `n` in document order (within `root`) carrying a section number.
  static pugi::xml_node nextMarked(pugi::xml_node n, pugi::xml_node root) {
    for (pugi::xml_node at = next(n, root); at; at = next(at, root)) {
      if (at.type() == pugi::node_element && at.attribute(kSectionEndAttribute)) return at;
    }
    return {};
  }
  // Pre-order successor bounded by root. It returns the first child if there is one; otherwise it
  // climbs to the nearest ancestor with a next sibling, stopping at root so that nothing outside
  // root is visited.
  static pugi::xml_node next(pugi::xml_node n, pugi::xml_node root) {
    if (n.first_child()) return n.first_child();
    for (; n && n != root; n = n.parent()) {
      if (n.next_sibling()) return n.next_sibling();
    }
    return {};
  }

  zip::Package& zip_;
  const PageSource& source_;
  std::vector<std::string> sectionEnds_;
  // Section number → the page block whose output carries that section's w:sectPr.
  std::map<int, pugi::xml_node> lastOfSection_;
  // Pending relationship XML for the current part, the abstract list definitions, and the w:num
  // entries.
  std::string added_, numbering_, nums_;
  int relationships_ = 0, pictures_ = 0, lists_ = 0, drawingId_ = 0;
  std::map<std::string, NoteTarget> targets_;
  std::vector<Note> notes_;
  // Separate counters per note kind; collectNotes sets their start values.
  int footnotes_ = 0, endnotes_ = 0, comments_ = 0;
  // Empty until the picture's media part is written; afterwards it holds the part's name relative
  // to word/.
  std::vector<std::string> storedRels_;  // media part of each stored picture once written
  std::map<std::string, std::string> extensions_;
};

// Sizes are in half-points: the default 21 gives 10.5 pt. Heading n gets outline level n − 1, with
// sizes running from 32 (Heading1) down to 21 (Heading6).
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
      "<w:style w:type=\"paragraph\" w:styleId=\"CommentText\"><w:name w:val=\"annotation "
      "text\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>"
      "</w:rPr></w:style><w:style w:type=\"character\" w:styleId=\"CommentReference\"><w:name "
      "w:val=\"annotation reference\"/><w:basedOn w:val=\"DefaultParagraphFont\"/><w:rPr>"
      "<w:sz w:val=\"16\"/><w:szCs w:val=\"16\"/></w:rPr></w:style>";
  // Writes the text and reference style pair for footnotes, then for endnotes; the ids must match
  // those listed in hasStyle().
  for (const std::string kind : {"Footnote", "Endnote"}) {
    const std::string lower = kind == "Footnote" ? "footnote" : "endnote";
    out += "<w:style w:type=\"paragraph\" w:styleId=\"" + kind + "Text\"><w:name w:val=\"" + lower +
           " text\"/><w:basedOn w:val=\"Normal\"/><w:pPr><w:spacing w:after=\"0\"/></w:pPr>"
           "<w:rPr><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr></w:style>"
           "<w:style w:type=\"character\" w:styleId=\"" +
           kind + "Reference\"><w:name w:val=\"" + lower +
           " reference\"/><w:basedOn w:val=\"DefaultParagraphFont\"/>"
           "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>";
  }
  out +=
      "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
      "<w:basedOn w:val=\"DefaultParagraphFont\"/><w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/>"
      "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style>";
  return out + "</w:styles>";
}

// The notes part: separators, then each note, its first paragraph led by its mark.
std::string notesPart(std::string base, bool endnote, bool comments, NewParts& newParts) {
  // With comments set, endnote is ignored. The part and element names come from kind, and the
  // style ids from style.
  const std::string kind = comments ? "comment" : endnote ? "endnote" : "footnote";
  const std::string style = comments ? "Comment" : endnote ? "Endnote" : "Footnote";
  const std::string mark =
      comments ? "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:annotationRef/>"
                 "</w:r>"
               : "<w:r><w:rPr><w:rStyle w:val=\"" + style + "Reference\"/></w:rPr><w:" + kind +
                     "Ref/></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
  const std::string textStyle = "<w:pStyle w:val=\"" + style + "Text\"/>";
  std::string notes;
  for (const NewParts::Note& note : newParts.notes()) {
    // Comments are chosen by the comment flag alone; for footnotes and endnotes the endnote flag
    // must also match.
    if (note.target.comment != comments || (!comments && note.target.endnote != endnote)) continue;
    std::string content = writePageBlock(note.item, newParts);
    // A note that opens with something other than a paragraph, such as a table, gets an empty
    // leading paragraph to carry the mark.
    if (!content.starts_with("<w:p>")) content = "<w:p></w:p>" + content;
    // Each paragraph takes the notes' text style; the first also the mark.
    std::string styled;
    std::size_t at = 0;
    bool first = true;
    // Puts the text style first inside each paragraph's properties, adding a w:pPr where there is
    // none. For example, "<w:p><w:pPr><w:jc…" becomes "<w:p><w:pPr><w:pStyle…/><w:jc…".
    for (std::size_t p = content.find("<w:p>"); p != std::string::npos;
         p = content.find("<w:p>", at)) {
      styled.append(content, at, p + 5 - at);
      at = p + 5;
      if (content.compare(at, 7, "<w:pPr>") == 0) {
        styled += "<w:pPr>" + textStyle;
        at += 7;
        const std::size_t close = content.find("</w:pPr>", at);
        styled.append(content, at, close + 8 - at);
        at = close + 8;
      } else {
        styled += "<w:pPr>" + textStyle + "</w:pPr>";
      }
      if (first) styled += mark;
      first = false;
    }
    styled.append(content, at);
    std::string who;  // a comment's author, as the converter gave it
    if (comments) {
      who = " w:author=\"" +
            xml::escape(xml::safeText(note.item.attribute("data-ov-author").value())) +
            "\" w:initials=\"" +
            xml::escape(xml::safeText(note.item.attribute("data-ov-initials").value())) + "\"";
    }
    // Footnotes and endnotes use the ids from collectNotes, so the references written in the body
    // point at these elements.
    notes += "<w:" + kind + " w:id=\"" + std::to_string(note.target.id) + "\"" + who + ">" +
             styled + "</w:" + kind + ">";
  }
  // Appends the notes after whatever the base part already holds, just before its closing tag.
  base.insert(base.rfind("</w:" + kind + "s>"), notes);
  return base;
}

// A header or footer part from its page fragment.
std::string headerFooterPart(std::string_view html, bool footer, NewParts& newParts) {
  PageContent fragment;
  parsePageFragment(html, fragment);
  std::string content = writePageBlocks(fragment.root(), newParts);
  // A header or footer always ends in a paragraph, so an empty fragment still yields one empty
  // paragraph.
  if (!content.ends_with("</w:p>") && !content.ends_with("<w:p/>")) content += "<w:p/>";
  const std::string root = footer ? "w:ftr" : "w:hdr";
  return std::string(parts::kDeclaration) + "<" + root + std::string(parts::documentNamespaces()) +
         " mc:Ignorable=\"w14 w15 wp14\">" + content + "</" + root + ">";
}

std::string withRelationships(std::string rels, const std::string& added) {
  // The added relationships go before the closing tag, after the base part's own entries.
  rels.insert(rels.rfind("</Relationships>"), added);
  return rels;
}

// A section's w:sectPr: its header and footer references, page size and margins.
std::string sectionProperties(const SectionSource& section, const std::string& references) {
  auto twips = [](int value, int fallback) {
    // A value that is not positive or exceeds 31680 falls back to the default.
    return std::to_string(value > 0 && value <= 31680 ? value : fallback);
  };
  // The page size is used only when both width and height are given; otherwise the section gets A4
  // portrait. Width 16838 with height 11906 writes w:orient="landscape".
  const bool sized = section.widthTwips > 0 && section.heightTwips > 0;
  const std::string width = sized ? twips(section.widthTwips, kA4Width) : std::to_string(kA4Width);
  const std::string height =
      sized ? twips(section.heightTwips, kA4Height) : std::to_string(kA4Height);
  return "<w:sectPr>" + references + "<w:pgSz w:w=\"" + width + "\" w:h=\"" + height + "\"" +
         (sized && section.widthTwips > section.heightTwips ? " w:orient=\"landscape\"" : "") +
         "/><w:pgMar w:top=\"" + twips(section.topTwips, kInch) + "\" w:right=\"" +
         twips(section.rightTwips, kInch) + "\" w:bottom=\"" + twips(section.bottomTwips, kInch) +
         "\" w:left=\"" + twips(section.leftTwips, kInch) + "\" w:header=\"" +
         twips(section.headerTwips, 708) + "\" w:footer=\"" + twips(section.footerTwips, 708) +
         "\" w:gutter=\"0\"/>" + (section.titlePage ? "<w:titlePg/>" : "") +
         "<w:docGrid w:linePitch=\"360\"/></w:sectPr>";
}

}  // namespace

std::vector<std::uint8_t> writePagePackage(const PageContent& page, const PageSource& source) {
  zip::Package zip;
  NewParts newParts(zip, source);
  std::string contentTypes = parts::contentTypes();
  // New entries go just before the closing tag, after the base types.
  auto addContentType = [&](const std::string& entry) {
    contentTypes.insert(contentTypes.rfind("</Types>"), entry);
  };
  // Each section in order, the last being the source's own.
  std::vector<const SectionSource*> sections;
  for (const SectionSource& s : source.earlierSections) sections.push_back(&s);
  sections.push_back(&source);
  // Each header and footer a section has as a part of its own, referred to from the section
  // for the pages it stands on.
  struct Written {
    std::string name;
    bool footer;
    const char* type;
    std::size_t section;
  };
  std::vector<Written> written;
  int headers = 0, footers = 0;
  // Indexed by story.footer: [0] for the header, [1] for the footer.
  bool lastDefaults[2] = {false, false};  // the section before wrote a header, a footer
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const SectionSource& section = *sections[k];
    struct Story {
      const std::string* html;
      bool footer;
      const char* type;
      bool written;
    };
    // Default stories are always considered. First-page stories are considered only with
    // titlePage, and even-page stories only when the source sets evenAndOdd, which applies to
    // every section.
    const Story stories[] = {
        {&section.header, false, "default", true},
        {&section.footer, true, "default", true},
        {&section.firstHeader, false, "first", section.titlePage},
        {&section.firstFooter, true, "first", section.titlePage},
        {&section.evenHeader, false, "even", source.evenAndOdd},
        {&section.evenFooter, true, "even", source.evenAndOdd},
    };
    bool defaults[2] = {false, false};  // header, footer
    for (const Story& story : stories) {
      // A first or even page without its own stays blank, as in the original: an empty part.
      // So does a section without the header or footer of the section before it, which it
      // would otherwise continue.
      const bool own = story.type != std::string_view("default");
      // Own first and even stories are written even when empty. An empty default is written only
      // when the section before wrote a default of that kind. For example, headers "", "A", ""
      // give no part for the first section, header1 for the second and an empty header2 for the
      // third.
      if (!story.written || (story.html->empty() && !own && !lastDefaults[story.footer])) {
        continue;
      }
      if (!own) defaults[story.footer] = true;
      const std::string kind = story.footer ? "footer" : "header";
      // Headers and footers are numbered separately, counting on across sections.
      const std::string name = kind + std::to_string(story.footer ? ++footers : ++headers);
      const std::string part = headerFooterPart(*story.html, story.footer, newParts);
      zip.put("word/" + name + ".xml", part);
      // Drains the pictures and links of this header or footer into its own relationships file
      // before the next part is written.
      zip.put("word/_rels/" + name + ".xml.rels",
              withRelationships(parts::emptyRelationships(), newParts.takeRelationships()));
      addContentType("<Override PartName=\"/word/" + name +
                     ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                     "wordprocessingml." +
                     kind + "+xml\"/>");
      written.push_back({name, story.footer, story.type, k});
    }
    lastDefaults[0] = defaults[0];
    lastDefaults[1] = defaults[1];
  }
  std::vector<std::string> references(sections.size());  // each section's, in its sectPr
  for (const Written& w : written) {
    const std::string kind = w.footer ? "footer" : "header";
    // These header and footer relationships belong to document.xml. They are added only after
    // every header and footer part has been drained.
    const std::string id = newParts.relationship(kind, w.name + ".xml");
    references[w.section] +=
        "<w:" + kind + "Reference w:type=\"" + w.type + "\" r:id=\"" + id + "\"/>";
  }
  const std::string headerRels = newParts.takeRelationships();
  std::vector<std::string> sectionEnds;
  // Every section but the last ends at a marked block; the last section's properties close the
  // body.
  for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
    sectionEnds.push_back(sectionProperties(*sections[k], references[k]));
  }
  // Both calls must come before writePageBlocks: the writer asks sectionEnd() for each block and
  // noteTarget() for each note reference.
  if (page.root()) newParts.setSectionEnds(page.root(), std::move(sectionEnds));

  if (page.root()) newParts.collectNotes(page.root());
  std::string body = page.root() ? writePageBlocks(page.root(), newParts) : std::string();
  // A page with no blocks still gets a paragraph, the placeholder text.
  if (body.empty()) {
    body = "<w:p><w:r><w:t>" + std::string(parts::kEmptyDocument) + "</w:t></w:r></w:p>";
  }
  // Taken before the notes parts are written, so the body's relationships and each notes part's
  // relationships stay apart.
  const std::string bodyRels = newParts.takeRelationships();
  const std::string footnotes = notesPart(parts::footnotes(), false, false, newParts);
  const std::string footnoteRels = newParts.takeRelationships();
  const std::string endnotes = notesPart(parts::endnotes(), true, false, newParts);
  const std::string endnoteRels = newParts.takeRelationships();
  const std::string comments = notesPart(parts::comments(), false, true, newParts);
  const std::string commentRels = newParts.takeRelationships();

  const std::string document =
      std::string(parts::kDeclaration) + "<w:document" + std::string(parts::documentNamespaces()) +
      " mc:Ignorable=\"w14 w15 wp14\"><w:body>" + body +
      sectionProperties(source, references.back()) + "</w:body></w:document>";
  // One Default entry per stored picture extension, with the content type recorded when the
  // picture was stored.
  for (const auto& [extension, type] : newParts.extensions()) {
    if (extension == "bmp") continue;  // already a default
    addContentType("<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>");
  }
  zip.put("[Content_Types].xml", contentTypes);
  parts::putCommonEntries(zip);
  zip.put("word/document.xml", document);
  zip.put("word/styles.xml", styles());
  zip.put("word/numbering.xml", newParts.numbering());
  zip.put("word/footnotes.xml", footnotes);
  zip.put("word/endnotes.xml", endnotes);
  std::string settings = parts::settings();
  if (source.evenAndOdd) {
    // evenAndOddHeaders is put ahead of w:compat, as the settings schema orders them; settings
    // without w:compat are left unchanged.
    const std::size_t at = settings.find("<w:compat>");
    if (at != std::string::npos) settings.insert(at, "<w:evenAndOddHeaders/>");
  }
  zip.put("word/settings.xml", settings);
  zip.put("word/comments.xml", comments);
  // Header and footer references come first, then the body's links and pictures; every id is
  // unique across the package.
  zip.put("word/_rels/document.xml.rels",
          withRelationships(parts::documentRelationships(), headerRels + bodyRels));
  zip.put("word/_rels/footnotes.xml.rels",
          withRelationships(parts::emptyRelationships(), footnoteRels));
  zip.put("word/_rels/endnotes.xml.rels",
          withRelationships(parts::emptyRelationships(), endnoteRels));
  zip.put("word/_rels/comments.xml.rels",
          withRelationships(parts::emptyRelationships(), commentRels));
  return zip.generate(zip::Method::Deflate);
}

}  // namespace orvane::word
