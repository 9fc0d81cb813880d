/*
 * Renders a Word 97-2003 document, as readLegacyDocument reads it, to HTML for the page, and
 * gathers what a save needs. StoryWriter walks one story's paragraphs by table depth. blocks
 * writes paragraphs and lists; a deeper paragraph goes to table, which gathers cells by calling
 * blocks back until a row ends, and merge turns the rows' cell edges into spans. The note counter
 * and the image-text total are held by reference, so numbering and the cap span every story that
 * shares them. docPageSource gives per-section geometry, header and footer HTML and stored picture
 * files.
 */
#include "word/doc_to_html.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "containers/base64.h"
#include "containers/compound_file.h"
#include "containers/little_endian.h"
#include "word/doc_block_style.h"
#include "word/doc_stored_picture.h"
#include "word/docx_block_writer.h"
#include "word/html_text.h"
#include "word/legacy_word_document.h"

namespace orvane::word {
namespace {

// Cap on base64 picture text across every story that shares one imageText total; pictures past it
// get kUndrawableSource.
constexpr std::size_t kMaxImageText = std::size_t{512} << 20;
// An empty data URL.
constexpr std::string_view kUndrawableSource = "data:,";

// Where a table row's cells lie and how they merge, from its sprmTDefTable.
struct CellDef {
  int left = 0, right = 0;
  int horzMerge = 0, vertMerge = 0;
};

// The definition is a count byte, count + 1 signed 16-bit edges, then a 20-byte descriptor per
// cell whose first 16 bits hold merge flags: bits 0-1 horizontal, bits 5-6 vertical. Cell k lies
// between edges k and k + 1; for count 2 the edges sit at bytes 1, 3 and 5, and the descriptors
// start at byte 7.
std::vector<CellDef> cellDefs(const DocParagraph& row) {
  std::vector<CellDef> cells;
  const std::span<const uint8_t> def = row.rowDefinition;
  if (def.empty()) return cells;
  const std::size_t count = def[0];
  // Too short for all its edges: no cells, so the row keeps default spans.
  if (1 + 2 * (count + 1) > def.size()) return cells;
  const std::size_t tcAt = 1 + 2 * (count + 1);
  for (std::size_t k = 0; k < count; ++k) {
    CellDef c;
    c.left = static_cast<int16_t>(le::u16(def, 1 + 2 * k));
    c.right = static_cast<int16_t>(le::u16(def, 3 + 2 * k));
    // A cell whose descriptor is cut off keeps merge kinds 0.
    if (tcAt + 20 * k + 2 <= def.size()) {
      const uint16_t grf = le::u16(def, tcAt + 20 * k);
      c.horzMerge = grf & 0x3;
      c.vertMerge = (grf >> 5) & 0x3;
    }
    cells.push_back(c);
  }
  // sprmTVertMerge entries override the descriptor's vertical merge; indices outside the row are
  // ignored.
  for (const auto& [itc, kind] : row.props.vertMerges) {
    if (itc >= 0 && static_cast<std::size_t>(itc) < cells.size()) cells[itc].vertMerge = kind;
  }
  return cells;
}

struct Cell {
  std::string html;
  int colspan = 1, rowspan = 1;
  bool covered = false;  // continues a vertical merge: left out
};

struct Row {
  std::vector<Cell> cells;
  // Null for trailing cells that no row-end paragraph closed.
  const DocParagraph* end = nullptr;  // the paragraph that ends the row
};

// Writes a story's paragraphs: lists opened and closed around their items, tables
// assembled from their cell and row ends.
class StoryWriter {
 public:
  // The counters belong to the caller and are updated in place, so they must outlive the writer.
  StoryWriter(const LegacyDocument& doc, const TextFormatting& base, int& noteCount,
              std::size_t& imageText)
      : doc_(doc), base_(base), noteCount_(noteCount), imageText_(imageText) {}

  // Writes paragraphs [i, end of those at `depth` or deeper) and returns the html.
  // `ends`, when given, receives the offsets in the result after whole top-level blocks.
  std::string blocks(const DocStory& s, std::size_t& i, int depth,
                     std::vector<std::size_t>* ends = nullptr) {
    std::string out;
    std::vector<OpenList> lists;
    // Records the current length only when it has grown, so ends stays strictly increasing and
    // never holds an empty block.
    auto cut = [&] {
      if (ends && !out.empty() && (ends->empty() || ends->back() < out.size())) {
        ends->push_back(out.size());
      }
    };
    while (i < s.size() && s[i].depth >= depth) {
      // A deeper paragraph begins a table. Open lists close first, and table returns once the
      // paragraphs fall back to this depth.
      if (s[i].depth > depth) {
        closeLists(out, lists, -1);
        out += table(s, i, depth + 1);
      } else {
        const DocParagraph& p = s[i];
        // Inside a table, a cell end belongs to the caller, which writes it as the cell's last
        // paragraph. A row end stops the loop at every depth; at depth 0 the caller's progress
        // guard steps past it.
        if (p.rowEnd || (depth > 0 && p.cellEnd)) break;
        paragraph(out, lists, p);
        ++i;
      }
      // Block offsets are recorded only between lists, never inside one.
      if (lists.empty()) cut();
    }
    closeLists(out, lists, -1);
    cut();
    return out;
  }

  std::string lastBlockBackLink;  // inserted before the last block's closing tag

 private:
  struct OpenList {
    int level;
    bool bullet;
    uint32_t list;
  };

  std::string table(const DocStory& s, std::size_t& i, int depth) {
    std::vector<Row> rows;
    Row row;
    while (i < s.size() && s[i].depth >= depth) {
      // A row end at this depth closes the current row.
      if (s[i].depth == depth && s[i].rowEnd) {
        row.end = &s[i];
        rows.push_back(std::move(row));
        row = Row{};
        ++i;
        continue;
      }
      Cell cell;
      const std::size_t before = i;
      // The cell's paragraphs up to its cell end; nested tables are handled inside blocks.
      cell.html = blocks(s, i, depth);
      if (i < s.size() && s[i].depth == depth && s[i].cellEnd) {
        // The cell-end paragraph is written into the cell with no list context.
        std::vector<OpenList> none;
        paragraph(cell.html, none, s[i]);
        ++i;
      }
      row.cells.push_back(std::move(cell));
      if (i == before) ++i;  // never stand still on a paragraph no rule takes
    }
    // Cells left without a row end form a last row; it has no end, so it gets no definition and
    // its spans stay 1.
    if (!row.cells.empty()) rows.push_back(std::move(row));
    merge(rows);
    // Leading rows repeated on each page are the table's header, as in a .docx.
    std::size_t headerRows = 0;
    // Only an unbroken run of header rows from the first row counts.
    while (headerRows < rows.size() && rows[headerRows].end &&
           rows[headerRows].end->props.headerRow) {
      ++headerRows;
    }
    std::string out = "<table>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const bool header = r < headerRows;
      if (headerRows && r == 0) out += "<thead>";
      if (headerRows && r == headerRows) out += "</thead><tbody>";
      out += "<tr>";
      for (const Cell& c : rows[r].cells) {
        if (c.covered) continue;
        out += header ? "<th" : "<td";
        if (c.colspan > 1) out += " colspan=\"" + std::to_string(c.colspan) + "\"";
        if (c.rowspan > 1) out += " rowspan=\"" + std::to_string(c.rowspan) + "\"";
        out += ">" + c.html + (header ? "</th>" : "</td>");
      }
      out += "</tr>";
    }
    // When every row is a header, the tbody is never opened, so only thead needs closing.
    if (headerRows) out += headerRows == rows.size() ? "</thead>" : "</tbody>";
    out += "</table>";
    return out;
  }

  // Column spans from the cell edges of all rows, horizontal merges folded into their
  // first cell, vertical merges into the cell above.
  static void merge(std::vector<Row>& rows) {
    std::vector<std::vector<CellDef>> defs;
    std::vector<int> edges;
    for (const Row& r : rows) {
      defs.push_back(r.end ? cellDefs(*r.end) : std::vector<CellDef>{});
      for (const CellDef& d : defs.back()) {
        edges.push_back(d.left);
        edges.push_back(d.right);
      }
    }
    // Every distinct edge of every row becomes a column boundary. Rows with edges 0, 1000, 2000
    // and 0, 2000 give three edges, and the second row's single cell gets colspan 2.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto column = [&](int edge) {
      return static_cast<int>(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
    };
    std::map<int, std::pair<std::size_t, std::size_t>> above;  // column -> row, cell
    for (std::size_t r = 0; r < rows.size(); ++r) {
      auto& cells = rows[r].cells;
      const auto& d = defs[r];
      std::map<int, std::pair<std::size_t, std::size_t>> here;
      Cell* first = nullptr;
      // Cells beyond the row's definitions keep colspan 1, and definitions beyond the cells are
      // ignored.
      for (std::size_t k = 0; k < cells.size() && k < d.size(); ++k) {
        Cell& c = cells[k];
        const int a = column(d[k].left), b = column(d[k].right);
        // At least 1 and at most 1000.
        c.colspan = std::clamp(b - a, 1, 1000);
        // A cell with horizontal-merge bit 1 set joins the row's latest cell that did not itself
        // merge horizontally. Its span and any content move there, and it is hidden. The first
        // cell has nothing to join, so it starts a group.
        if ((d[k].horzMerge & 2) && first) {
          first->colspan = std::min(first->colspan + c.colspan, 1000);
          if (!c.html.empty()) first->html += c.html;
          c.covered = true;
          continue;
        }
        first = &c;
        // Either vertical kind continues the cell whose left edge fell in the same column in the
        // row just above. here records that top cell, so a third row continues it too and its
        // rowspan reaches 3. With no such cell above, this cell is shown.
        if (d[k].vertMerge == 1 || d[k].vertMerge == 2) {
          if (auto it = above.find(a); it != above.end()) {
            Cell& top = rows[it->second.first].cells[it->second.second];
            top.rowspan = std::min(top.rowspan + 1, 1000);
            c.covered = true;
            here[a] = it->second;
            continue;
          }
        }
        here[a] = {r, k};
      }
      // Only the previous row is looked at, so a vertical merge needs adjacent rows.
      above = std::move(here);
    }
  }

  // Closes every list deeper than `level` together with its open item; -1 closes them all.
  void closeLists(std::string& out, std::vector<OpenList>& lists, int level) {
    while (!lists.empty() && lists.back().level > level) {
      out += lists.back().bullet ? "</li></ul>" : "</li></ol>";
      lists.pop_back();
    }
  }

  // What a paragraph sets beyond the page's base.
  TextFormatting blockFormatting(const DocParagraph& p) const {
    return formattingBeyond(paragraphFormatting(p, doc_.fonts), base_);
  }

  void paragraph(std::string& out, std::vector<OpenList>& lists, const DocParagraph& p) {
    bool visible = false;
    std::string content = inlines(p, visible);
    std::string sectionEnd;  // the number of the section the paragraph ends, for a save
    if (p.sectionEnd >= 0) {
      sectionEnd =
          " " + std::string(kSectionEndAttribute) + "=\"" + std::to_string(p.sectionEnd) + "\"";
    }
    if (!visible) {
      // An empty paragraph is left out, as the .docx converter does, unless it ends a section.
      if (sectionEnd.empty()) return;
      closeLists(out, lists, -1);
      out += "<p" + sectionEnd + "></p>";
      // Cleared whenever the last thing written is not a closed p or heading, so a back link is
      // never placed at an older offset.
      lastCloseAt_ = std::string::npos;
      return;
    }
    if (p.label && p.heading == 0) {
      const ListLabel& l = *p.label;
      closeLists(out, lists, l.level);
      // At the same level but from another list, or of another kind: that list closes too, so a
      // fresh one opens.
      if (!lists.empty() && lists.back().level == l.level &&
          (lists.back().list != l.list || lists.back().bullet != l.bullet)) {
        closeLists(out, lists, l.level - 1);
      }
      // The same list continues, so the previous item closes now. Each item stays open so that
      // deeper lists can nest inside it.
      if (!lists.empty() && lists.back().level == l.level) {
        out += "</li>";
      } else {
        out += l.bullet ? "<ul>" : "<ol>";
        lists.push_back({l.level, l.bullet, l.list});
      }
      // The list's own nesting stands for the indents of its items.
      TextFormatting own = blockFormatting(p);
      own.marginLeftPt.reset();
      own.textIndentPt.reset();
      out += "<li" + sectionEnd;
      appendStyle(out, own);
      appendListLabel(out, l);
      out += ">" + content;
      lastCloseAt_ = std::string::npos;
      return;
    }
    closeLists(out, lists, -1);
    const std::string tag = p.heading ? "h" + std::to_string(p.heading) : "p";
    out += "<" + tag + sectionEnd;
    if (p.textBox >= 0) {
      out += " " + std::string(kTextBoxAttribute) + "=\"" + std::to_string(p.textBox) + "\"";
    }
    appendStyle(out, blockFormatting(p));
    out += ">" + content;
    // The offset of the closing tag in `out`. writeNoteItem places a note's back link there when a
    // </p> stands at that offset.
    lastCloseAt_ = out.size();
    out += "</" + tag + ">";
  }

 public:
  std::size_t lastCloseAt() const { return lastCloseAt_; }

  std::string inlines(const DocParagraph& p, bool& visible) {
    std::string out;
    for (const DocInline& in : p.inlines) {
      // Any non-text inline counts as visible, so a paragraph holding only a picture or a break is
      // kept.
      visible = visible || in.kind != DocInline::Kind::Text || hasVisibleText(in.text);
      if (in.kind == DocInline::Kind::Text) {  // the common case, written in place
        const RunMarkup& m = runMarkup(in, p);
        if (in.link >= 0) openLink(out, in.link);
        out += m.open;
        appendEscaped(out, in.text);
        out += m.close;
        if (in.link >= 0) out += "</a>";
        continue;
      }
      std::string piece;
      switch (in.kind) {
        case DocInline::Kind::Text:
          break;
        case DocInline::Kind::LineBreak:
          piece = "<br>";
          break;
        case DocInline::Kind::CheckBox:
          piece = in.checked ? "<input type=\"checkbox\" checked>" : "<input type=\"checkbox\">";
          break;
        case DocInline::Kind::Picture:
          piece = pictureMarkup(in.picture);
          break;
        case DocInline::Kind::CommentReference: {
          // Marked as a word processor marks comments in the margin: initials and number.
          const std::string id = std::to_string(in.note + 1);
          const DocComment& comment = doc_.comments[static_cast<std::size_t>(in.note)];
          out += "<sup><a href=\"#comment-" + id + "\" id=\"comment-ref-" + id + "\">[";
          appendEscaped(out, comment.initials.substr(0, 32));
          out += id + "]</a></sup>";
          continue;
        }
        case DocInline::Kind::NoteReference: {
          const DocNote& note = doc_.notes[static_cast<std::size_t>(in.note)];
          const std::string kind = note.endnote ? "endnote" : "footnote";
          const std::string id = std::to_string(note.id);
          // The anchor uses the note's id. The shown number counts references in the order they
          // are written, through the shared counter.
          out += "<sup><a href=\"#" + kind + "-" + id + "\" id=\"" + kind + "-ref-" + id + "\">[" +
                 std::to_string(++noteCount_) + "]</a></sup>";
          continue;
        }
      }
      out += wrapRun(piece, in, p);
    }
    return out;
  }

 private:
  // The markup around a run: its link, then the elements and span of its formatting.
  std::string wrapRun(const std::string& inner, const DocInline& in, const DocParagraph& p) {
    const RunMarkup& m = runMarkup(in, p);
    std::string out;
    if (in.link >= 0) openLink(out, in.link);
    out += m.open + inner + m.close;
    if (in.link >= 0) out += "</a>";
    return out;
  }

  void openLink(std::string& out, int link) const {
    out += "<a href=\"";
    appendEscaped(out, doc_.links[static_cast<std::size_t>(link)], true);
    out += "\">";
  }

  struct RunMarkup {
    std::string open, close;
  };

  // The formatting markup of a run, made once for each distinct pair of run and paragraph
  // style properties (a long document repeats a few of them many thousand times).
  const RunMarkup& runMarkup(const DocInline& in, const DocParagraph& p) {
    const bool heading = p.heading != 0;
    const bool eastAsianText = holdsEastAsian(in.text);
    // The key is the raw bytes of every field the markup reads from both property sets, plus the
    // two flags, so fields such as hidden or picture do not split the cache. The returned
    // reference stays valid as the map grows, because unordered_map does not move its elements.
    std::string key;
    auto put = [&](auto v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (const CharProps* c : {&in.props, &p.styleChars}) {
      put(c->bold), put(c->italic), put(c->underline), put(c->strike), put(c->vertical);
      put(c->halfPoints), put(c->font), put(c->eastAsianFont);
      put(c->rgb.has_value()), put(c->rgb.value_or(0));
      put(c->highlight.has_value()), put(c->highlight.value_or(0));
    }
    put(heading), put(eastAsianText);
    if (auto it = runMarkup_.find(key); it != runMarkup_.end()) return it->second;

    RunMarkup m;
    auto wrap = [&](const char* tag) {
      m.open += "<" + std::string(tag) + ">";
      // Each tag nests inside the previous one: bold then italic gives
      // <strong><em>…</em></strong>.
      m.close = "</" + std::string(tag) + ">" + m.close;
    };
    // A heading's own bold and italic are the heading's look, not the run's.
    if (in.props.bold && !(heading && p.styleChars.bold)) wrap("strong");
    if (in.props.italic && !(heading && p.styleChars.italic)) wrap("em");
    if (in.props.underline) wrap("u");
    if (in.props.strike) wrap("s");
    if (in.props.vertical == 1) wrap("sup");
    if (in.props.vertical == 2) wrap("sub");
    // Font, size and colour beyond the paragraph's; the paragraph's weight, slant and
    // lines turned off where the run has them off.
    const TextFormatting run = characterFormatting(in.props, eastAsianText, doc_.fonts);
    const TextFormatting block = characterFormatting(p.styleChars, eastAsianText, doc_.fonts);
    TextFormatting own;
    // Only what differs from the paragraph style's own formatting is written.
    own.fontFamily = run.fontFamily != block.fontFamily ? run.fontFamily : std::nullopt;
    own.fontSizePt = run.fontSizePt != block.fontSizePt ? run.fontSizePt : std::nullopt;
    own.color = run.color != block.color ? run.color : std::nullopt;
    own.backgroundColor =
        run.backgroundColor != block.backgroundColor ? run.backgroundColor : std::nullopt;
    // An explicit off where the paragraph style turns weight, slant or underline on and the run
    // turns it off. Headings are left to their own look.
    auto offBeyond = [&](bool runOn, bool blockOn) {
      return blockOn && !runOn && !heading ? std::optional<bool>(false) : std::nullopt;
    };
    own.bold = offBeyond(in.props.bold, p.styleChars.bold);
    own.italic = offBeyond(in.props.italic, p.styleChars.italic);
    own.underline = offBeyond(in.props.underline, p.styleChars.underline);
    std::string span;
    appendStyle(span, own);
    if (!span.empty()) {
      m.open += "<span" + span + ">";
      m.close = "</span>" + m.close;
    }
    return runMarkup_.emplace(std::move(key), std::move(m)).first->second;
  }

  std::string pictureMarkup(int index) {
    const DocPictureData& pic = doc_.pictures[static_cast<std::size_t>(index)];
    std::string markup = "<img src=\"";
    // The length of the base64 text is 4 characters per 3 bytes, rounded up, so 10 bytes give 16.
    const std::size_t textSize = (pic.bytes.size() + 2) / 3 * 4;
    bool drawn = false;
    // Without a MIME type, or when the text would pass the cap, the picture gets an empty source
    // and adds nothing to the total. A smaller later picture may still fit.
    if (pic.mime.empty() || imageText_ + textSize > kMaxImageText) {
      markup += kUndrawableSource;
    } else {
      imageText_ += textSize;
      markup += "data:" + pic.mime + ";base64," + encodeBase64(pic.bytes);
      drawn = true;
    }
    markup += "\" alt=\"\"";
    // The size the document shows it at, in CSS pixels (15 twips each).
    if (pic.widthTwips > 0 && pic.heightTwips > 0) {
      // At 15 twips per pixel, 1440 twips gives 96; the minimum of 1 keeps a tiny picture visible.
      markup += " width=\"" + std::to_string(std::max(pic.widthTwips / 15, 1)) + "\" height=\"" +
                std::to_string(std::max(pic.heightTwips / 15, 1)) + "\"";
    }
    // A picture the page cannot draw is found again by its number when it is saved.
    if (!drawn && pic.storable) {
      // The index into doc.pictures, in the same order docPageSource fills source.pictures, so a
      // save finds the stored file.
      markup += " data-ov-picture=\"" + std::to_string(index) + "\"";
    }
    return markup + ">";
  }

  const LegacyDocument& doc_;
  const TextFormatting& base_;
  int& noteCount_;
  std::size_t& imageText_;
  std::size_t lastCloseAt_ = std::string::npos;
  std::unordered_map<std::string, RunMarkup> runMarkup_;
};

// One note or comment as a list item: its content, then a link back to its reference.
void writeNoteItem(const LegacyDocument& doc, const TextFormatting& base, std::string& out,
                   int& noteCount, std::size_t& imageText, const std::string& kind,
                   const std::string& id, const DocStory& content,
                   const DocComment* comment = nullptr) {
  {
    // The id matches the href of the note's or comment's reference mark.
    out += "<li id=\"" + kind + "-" + id + "\"";
    if (comment) {
      // Who wrote it, for a save to carry (the page shows only the initials).
      out += " data-ov-author=\"";
      appendEscaped(out, comment->author, true);
      out += "\" data-ov-initials=\"";
      appendEscaped(out, comment->initials, true);
      out += "\"";
    }
    out += ">";
    StoryWriter w(doc, base, noteCount, imageText);
    std::size_t i = 0;
    std::string body;
    while (i < content.size()) {
      const std::size_t before = i;
      body += w.blocks(content, i, 0);
      if (i == before) ++i;
    }
    const std::string backLink = "<a href=\"#" + kind + "-ref-" + id + "\">\u2191</a>";
    const std::size_t at = w.lastCloseAt();
    // The back link goes inside the last paragraph when its recorded close is a </p> at that
    // offset of body. A last block that is a heading, list item, table or left-out paragraph gets
    // a paragraph of its own.
    if (at != std::string::npos && at <= body.size() && body.compare(at, 4, "</p>") == 0) {
      body.insert(at, " " + backLink);
    } else {
      body += "<p>" + backLink + "</p>";
    }
    out += body + "</li>";
  }
}

void writeNotes(const LegacyDocument& doc, const TextFormatting& base, std::string& out,
                int& noteCount, std::size_t& imageText) {
  if (!doc.notes.empty()) {
    out += "<ol>";
    for (const DocNote& note : doc.notes) {
      // Footnotes and endnotes share one list, in the order of doc.notes.
      writeNoteItem(doc, base, out, noteCount, imageText, note.endnote ? "endnote" : "footnote",
                    std::to_string(note.id), note.content);
    }
    out += "</ol>";
  }
  // Comments follow as a list of their own, numbered as their marks are.
  if (!doc.comments.empty()) {
    out += "<ol>";
    for (std::size_t k = 0; k < doc.comments.size(); ++k) {
      const DocComment& comment = doc.comments[k];
      const std::string id = std::to_string(k + 1);
      writeNoteItem(doc, base, out, noteCount, imageText, "comment", id, comment.content, &comment);
    }
    out += "</ol>";
  }
}

std::string storyHtml(const LegacyDocument& doc, const TextFormatting& base, const DocStory& story,
                      int& noteCount, std::size_t& imageText,
                      std::vector<std::size_t>* ends = nullptr) {
  StoryWriter w(doc, base, noteCount, imageText);
  std::string out;
  std::size_t i = 0;
  while (i < story.size()) {
    const std::size_t before = i;
    // blocks reports offsets within the string it returns, so each one is shifted by where that
    // string lands in `out`.
    std::vector<std::size_t> local;  // offsets in this part, which follows `out`
    const std::size_t start = out.size();
    out += w.blocks(story, i, 0, ends ? &local : nullptr);
    if (ends) {
      for (std::size_t end : local) ends->push_back(start + end);
    }
    // Steps past a paragraph that blocks would not take, such as a row end at depth 0, so the loop
    // always ends.
    if (i == before) ++i;
  }
  return out;
}

}  // namespace

DocxHtml convertDocToHtml(std::span<const std::uint8_t> bytes) {
  const LegacyDocument doc = readLegacyDocument(bytes);
  DocxHtml result;
  int noteCount = 0;
  std::size_t imageText = 0;
  // The page's base: the font and size of the document's default paragraph style.
  TextFormatting base;
  {
    // Only the font family and size of the default characters form the base; other formatting
    // stays with each run.
    const TextFormatting normal = characterFormatting(doc.baseChars, {}, doc.fonts);
    base.fontFamily = normal.fontFamily;
    base.fontSizePt = normal.fontSizePt;
  }
  DocxLayout& layout = result.layout;
  layout.baseStyle = styleAttribute(base);
  // Twips to points, at 20 twips per point.
  layout.pageWidthPt = doc.page.widthTwips / 20.0;
  layout.marginTopPt = doc.page.topTwips / 20.0;
  layout.marginRightPt = doc.page.rightTwips / 20.0;
  layout.marginBottomPt = doc.page.bottomTwips / 20.0;
  layout.marginLeftPt = doc.page.leftTwips / 20.0;
  // The header and footer get a counter of their own, so the body's note marks are numbered from
  // 1; they still share the image-text total.
  int headerNotes = 0;  // notes are referred to from the body only
  layout.header = storyHtml(doc, base, doc.header, headerNotes, imageText);
  layout.footer = storyHtml(doc, base, doc.footer, headerNotes, imageText);
  // Block ends come from the body only; the notes appended next end with the final entry.
  result.html = storyHtml(doc, base, doc.body, noteCount, imageText, &result.blockEnds);
  writeNotes(doc, base, result.html, noteCount, imageText);
  // The last block always ends at the end of the html.
  if (result.blockEnds.empty() || result.blockEnds.back() < result.html.size()) {
    result.blockEnds.push_back(result.html.size());
  }
  result.messages = doc.messages;
  return result;
}

PageSource docPageSource(std::span<const std::uint8_t> bytes) {
  const LegacyDocument doc = readLegacyDocument(bytes);
  PageSource source;
  TextFormatting base;  // as on the page: the runs say what they set
  const TextFormatting normal = characterFormatting(doc.baseChars, {}, doc.fonts);
  base.fontFamily = normal.fontFamily;
  base.fontSizePt = normal.fontSizePt;
  // Unlike convertDocToHtml, one note counter runs across every header and footer written here.
  int noteCount = 0;
  std::size_t imageText = 0;
  auto fill = [&](SectionSource& out, const DocPage& page, const DocHeadersFooters& stories,
                  const DocStory& header, const DocStory& footer) {
    out.widthTwips = page.widthTwips;
    out.heightTwips = page.heightTwips;
    out.topTwips = page.topTwips;
    out.rightTwips = page.rightTwips;
    out.bottomTwips = page.bottomTwips;
    out.leftTwips = page.leftTwips;
    out.headerTwips = page.headerTwips;
    out.footerTwips = page.footerTwips;
    // With a first page of its own, the other pages show the odd pages' (maybe none).
    out.header =
        storyHtml(doc, base, stories.titlePage ? stories.oddHeader : header, noteCount, imageText);
    out.footer =
        storyHtml(doc, base, stories.titlePage ? stories.oddFooter : footer, noteCount, imageText);
    out.titlePage = stories.titlePage;
    if (stories.titlePage) {
      out.firstHeader = storyHtml(doc, base, stories.firstHeader, noteCount, imageText);
      out.firstFooter = storyHtml(doc, base, stories.firstFooter, noteCount, imageText);
    }
    if (stories.facingPages) {
      out.evenHeader = storyHtml(doc, base, stories.evenHeader, noteCount, imageText);
      out.evenFooter = storyHtml(doc, base, stories.evenFooter, noteCount, imageText);
    }
  };
  // Even and odd headers follow the document-level setting, not each section's own.
  source.evenAndOdd = doc.headersFooters.facingPages;
  // With several sections, each but the last gets its own entry in earlierSections with its own
  // page and stories, and the last fills source itself with doc.page. A section with an empty odd
  // header or footer uses its first-page one.
  if (doc.sections.size() > 1) {
    for (std::size_t k = 0; k + 1 < doc.sections.size(); ++k) {
      const DocSection& section = doc.sections[k];
      const DocHeadersFooters& stories = section.headersFooters;
      fill(source.earlierSections.emplace_back(), section.page, stories,
           stories.oddHeader.empty() ? stories.firstHeader : stories.oddHeader,
           stories.oddFooter.empty() ? stories.firstFooter : stories.oddFooter);
    }
    const DocHeadersFooters& last = doc.sections.back().headersFooters;
    fill(source, doc.page, last, last.oddHeader.empty() ? last.firstHeader : last.oddHeader,
         last.oddFooter.empty() ? last.firstFooter : last.oddFooter);
  } else {
    fill(source, doc.page, doc.headersFooters, doc.header, doc.footer);
  }
  source.textBoxes = doc.textBoxes;
  for (const DocPictureData& pic : doc.pictures) {
    PageSource::Picture& out = source.pictures.emplace_back();
    // Only storable pictures get a file, and storedPicture may still give none. Every picture gets
    // an entry, so its index matches data-ov-picture.
    if (pic.storable) out.file = storedPicture(pic.blipType, pic.blipInstance, pic.blip);
    out.widthTwips = pic.widthTwips;
    out.heightTwips = pic.heightTwips;
  }
  return source;
}

DocxHtml convertWordToHtml(std::span<const std::uint8_t> bytes) {
  const auto& sig = cfb::kSignature;
  // A compound-file signature means a .doc; anything else goes to the .docx converter.
  if (bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin())) {
    return convertDocToHtml(bytes);
  }
  return convertDocxToHtml(bytes);
}

}  // namespace orvane::word
