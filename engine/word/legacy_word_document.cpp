/*
 * Reads a legacy binary Word file, as opened by openDocFile, into a LegacyDocument: main text,
 * notes, comments, headers and footers per section, page setup, pictures, text boxes, links and
 * messages. DocumentReader's constructor loads styles, lists, paragraph and character runs, fonts
 * and pictures from the table stream; run() then loads the position tables of notes, shapes, text
 * boxes, comments and sections into maps keyed by character position before any story is read,
 * because character() looks them up while walking the text. readStory feeds each character to
 * character(), which builds fields and pending inlines, and finishParagraph turns those into
 * DocParagraphs.
 */
#include "word/legacy_word_document.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "containers/little_endian.h"
#include "containers/utf16.h"
#include "word/doc_character_runs.h"
#include "word/doc_file.h"
#include "word/doc_paragraph_runs.h"
#include "word/doc_pictures.h"
#include "word/doc_stored_picture.h"
#include "word/doc_styles.h"
#include "word/html_text.h"

namespace orvane::word {
namespace {

// Header and footer stories: six separators first, then six per section.
constexpr std::size_t kFirstSectionStory = 6;
// Offsets within each group of six header and footer stories; story() finds one at 6 + 6 * section
// + index in the PLC.
constexpr std::size_t kEvenHeader = 0, kOddHeader = 1, kEvenFooter = 2, kOddFooter = 3,
                      kFirstHeader = 4, kFirstFooter = 5;
// Caps the instruction text kept per field, in UTF-16 units; characters past it are dropped while
// the field itself still works.
constexpr std::size_t kMaxInstruction = 4096;
constexpr std::size_t kMaxAuthorName = 255;  // characters; Word keeps no longer names
// readSections treats a section table with more entries than this as damaged and reads the
// document as one section.
constexpr std::size_t kMaxSections = 4096;
constexpr int kMaxShapeTwips = 31680;  // 22 inches, the largest page Word makes

// Reads past the end give 0 instead of touching memory outside `b`.
uint32_t u32At(std::span<const uint8_t> b, std::size_t at) {
  return at + 4 <= b.size() ? le::u32(b, at) : 0;
}

// The character positions of a PLC at [fc, fc + lcb) with `dataSize` bytes per entry.
std::vector<uint32_t> plcPositions(const std::optional<std::vector<uint8_t>>& table, FcLcb at,
                                   std::size_t dataSize) {
  // A PLC holds n + 1 positions of 4 bytes, then n entries of `dataSize` bytes, so lcb = 4 + n *
  // (4 + dataSize). Example: lcb 28 with 2-byte entries gives n = 4 and five positions. Callers
  // find the entries at fc + 4 * positions.size().
  std::vector<uint32_t> cps;
  if (!table || at.lcb < 4 || uint64_t{at.fc} + at.lcb > table->size()) return cps;
  const std::size_t n = (at.lcb - 4) / (4 + dataSize);
  for (std::size_t i = 0; i <= n; ++i) cps.push_back(u32At(*table, at.fc + 4 * i));
  return cps;
}

// Lowers ASCII letters only; other characters stay as they are.
std::u16string lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

// The target of a HYPERLINK field instruction: its address and its "\l" location.
std::optional<std::string> hyperlinkTarget(std::u16string_view instruction) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  while (i < instruction.size()) {
    while (i < instruction.size() && (instruction[i] == u' ' || instruction[i] == u'\t')) ++i;
    if (i >= instruction.size()) break;
    std::u16string word;
    if (instruction[i] == u'"') {
      ++i;
      while (i < instruction.size() && instruction[i] != u'"') word += instruction[i++];
      // Steps over the closing quote; with none, `i` passes the end and the loop stops.
      ++i;
    } else {
      while (i < instruction.size() && instruction[i] != u' ' && instruction[i] != u'\t') {
        word += instruction[i++];
      }
    }
    words.push_back(std::move(word));
  }
  if (words.empty() || lower(words[0]) != u"hyperlink") return std::nullopt;
  std::u16string address, location;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::u16string w = lower(words[k]);
    // \o and \t consume their argument, other switches stand alone, and only the first plain word
    // counts as the address.
    if (w == u"\\l" && k + 1 < words.size()) {
      location = words[++k];
    } else if ((w == u"\\o" || w == u"\\t") && k + 1 < words.size()) {
      ++k;
    } else if (!w.empty() && w[0] == u'\\') {
      continue;
    } else if (address.empty()) {
      address = words[k];
    }
  }
  std::string target = utf16::toUtf8(address);
  if (!location.empty()) target += "#" + utf16::toUtf8(location);
  return safeHref(target);
}

// A note's text begins with its mark and, as writers set it, a tab or space: the list of
// notes shows its own numbers.
void trimNoteStart(DocStory& note) {
  // Removes leading spaces and tabs from the first paragraph's text inlines, dropping inlines made
  // only of them, and stops at the first non-text inline.
  if (note.empty()) return;
  auto& inlines = note.front().inlines;
  while (!inlines.empty() && inlines.front().kind == DocInline::Kind::Text) {
    std::string& t = inlines.front().text;
    const std::size_t keep = t.find_first_not_of(" \t");
    if (keep != std::string::npos) {
      t.erase(0, keep);
      break;
    }
    inlines.erase(inlines.begin());
  }
}

// Holds references to the file and the output, which must outlive it; run() fills the output in
// one pass.
class DocumentReader {
 public:
  // Without a table stream the style sheet and lists start empty, and no runs, fonts or pictures
  // are read.
  DocumentReader(const DocFile& file, LegacyDocument& out)
      : file_(file),
        out_(out),
        styles_(file.table ? DocStyleSheet(*file.table, file.fib.stsh.fc, file.fib.stsh.lcb)
                           : DocStyleSheet()),
        lists_(file.table ? std::span<const uint8_t>(*file.table) : std::span<const uint8_t>(),
               file.fib) {
    if (file.table) {
      paragraphs_ = readParagraphRuns(file.wordDocument, *file.table, file.fib.plcfBtePapx.fc,
                                      file.fib.plcfBtePapx.lcb);
      characters_ = readCharacterRuns(file.wordDocument, *file.table, file.fib.plcfBteChpx.fc,
                                      file.fib.plcfBteChpx.lcb);
      out.fonts = readFontNames(*file.table, file.fib.sttbfFfn.fc, file.fib.sttbfFfn.lcb);
      pictures_ =
          PictureStore(*file.table, file.fib.dggInfo.fc, file.fib.dggInfo.lcb, file.wordDocument);
    }
    // textEnd_ is the end of the last character any piece covers, the limit for ccpText below.
    for (const auto& piece : file.text.pieces) {
      textEnd_ = std::max<uint64_t>(textEnd_, uint64_t{piece.cp} + piece.length);
    }
  }

  void run() {
    const Fib& fib = file_.fib;
    // A main text count of 0, or one past the text, leaves the whole text as main text.
    const bool storiesKnown = fib.ccpText > 0 && fib.ccpText <= textEnd_;
    const uint64_t bodyEnd = storiesKnown ? fib.ccpText : textEnd_;
    if (storiesKnown) {
      // These maps must exist before readStory, since character() consults them by character
      // position.
      readNoteReferences(fib.plcffndRef, false);
      readNoteReferences(fib.plcfendRef, true);
    }
    readShapeAnchors();
    if (storiesKnown) {
      readTextBoxes();
      readCommentReferences();
    }
    out_.baseChars = styles_.style(0).chars;
    readPage();
    readHeaderPages();
    if (storiesKnown) readSections();
    // Read after readSections so sectionEndAt_ already marks where sections end.
    out_.body = readStory(0, bodyEnd, true);
    if (!storiesKnown) return;
    readComments();
    const auto footnoteText = plcPositions(file_.table, fib.plcffndTxt, 0);
    const auto endnoteText = plcPositions(file_.table, fib.plcfendTxt, 0);
    // Notes may refer to further notes: the list grows while it is read.
    for (std::size_t i = 0; i < out_.notes.size(); ++i) {
      const bool endnote = out_.notes[i].endnote;
      const auto& positions = endnote ? endnoteText : footnoteText;
      // Note ids are 1-based in reference order, so id 2 takes the text between positions 1 and 2.
      // Example: positions {0, 40, 95, 96} give [40, 95) from footnoteStart(), each end clipped to
      // ccpFtn.
      const std::size_t k = static_cast<std::size_t>(out_.notes[i].id) - 1;
      if (k + 1 >= positions.size()) continue;
      const uint64_t start = endnote ? fib.endnoteStart() : fib.footnoteStart();
      const uint64_t length = endnote ? fib.ccpEdn : fib.ccpFtn;
      const uint64_t a = std::min<uint64_t>(positions[k], length);
      const uint64_t b = std::min<uint64_t>(positions[k + 1], length);
      if (a < b) out_.notes[i].content = readStory(start + a, start + b, false);
      trimNoteStart(out_.notes[i].content);
    }
    const auto hdd = plcPositions(file_.table, fib.plcfHdd, 0);
    // Example: section 1's odd footer is entry 6 + 6 + 3 = 15, read between hdd[15] and hdd[16]
    // clipped to ccpHdd; an empty or reversed range gives an empty story.
    auto story = [&](std::size_t index, std::size_t section = 0) -> DocStory {
      const std::size_t k = kFirstSectionStory + 6 * section + index;
      if (k + 1 >= hdd.size()) return {};
      const uint64_t a = std::min<uint64_t>(hdd[k], fib.ccpHdd);
      const uint64_t b = std::min<uint64_t>(hdd[k + 1], fib.ccpHdd);
      if (a >= b) return {};
      return readStory(fib.headerStart() + a, fib.headerStart() + b, false);
    };
    DocHeadersFooters& stories = out_.headersFooters;
    stories.evenHeader = story(kEvenHeader);
    stories.oddHeader = story(kOddHeader);
    stories.evenFooter = story(kEvenFooter);
    stories.oddFooter = story(kOddFooter);
    stories.firstHeader = story(kFirstHeader);
    stories.firstFooter = story(kFirstFooter);
    // Each section's stories; an empty one continues the section's before it.
    for (std::size_t k = 0; k < out_.sections.size(); ++k) {
      DocHeadersFooters& own = out_.sections[k].headersFooters;
      // titlePage is kept aside because section 0 copies the document's stories, titlePage
      // included; every section takes facingPages from the document.
      const bool title = own.titlePage;
      if (k == 0) {
        own = stories;
      } else {
        const DocHeadersFooters& before = out_.sections[k - 1].headersFooters;
        own.evenHeader = story(kEvenHeader, k);
        own.oddHeader = story(kOddHeader, k);
        own.evenFooter = story(kEvenFooter, k);
        own.oddFooter = story(kOddFooter, k);
        own.firstHeader = story(kFirstHeader, k);
        own.firstFooter = story(kFirstFooter, k);
        // The section before has already inherited, so a story carries on through any number of
        // sections that leave it empty.
        for (auto [mine, theirs] : {std::pair{&own.evenHeader, &before.evenHeader},
                                    {&own.oddHeader, &before.oddHeader},
                                    {&own.evenFooter, &before.evenFooter},
                                    {&own.oddFooter, &before.oddFooter},
                                    {&own.firstHeader, &before.firstHeader},
                                    {&own.firstFooter, &before.firstFooter}}) {
          if (mine->empty()) *mine = *theirs;
        }
      }
      own.titlePage = title;
      own.facingPages = stories.facingPages;
    }
    // The page's own header and footer fall back to the first page's when the odd one is empty.
    out_.header = stories.oddHeader.empty() ? stories.firstHeader : stories.oddHeader;
    out_.footer = stories.oddFooter.empty() ? stories.firstFooter : stories.oddFooter;
    if (fib.ccpHdrTxbx > 0) out_.messages.push_back("Text boxes of headers not shown");
    if (textBoxesShown_ < textBoxOf_.size()) out_.messages.push_back("Text boxes not shown");
  }

 private:
  struct RawInline {
    DocInline::Kind kind;
    std::u16string text;
    std::span<const uint8_t> sprms;
    int link = -1;
    int note = -1;
    int picture = -1;  // already known (drawn objects)
    bool checked = false;
  };
  struct Field {
    std::u16string instruction;
    bool separated = false;
    int link = -1;
    std::optional<uint32_t> data;  // the field's data (a form field's FFData) in the Data stream
  };

  // The properties (SEPX) of the first section, or of the last; nullopt when there are none.
  std::optional<std::span<const uint8_t>> sectionProperties(bool last) const {
    const auto cps = plcPositions(file_.table, file_.fib.plcfSed, 12);
    if (cps.size() < 2) return std::nullopt;
    return sectionProperties(last ? cps.size() - 2 : 0);
  }
  std::optional<std::span<const uint8_t>> sectionProperties(std::size_t index) const {
    const auto cps = plcPositions(file_.table, file_.fib.plcfSed, 12);
    if (index + 1 >= cps.size()) return std::nullopt;
    // SED entries are 12 bytes after the positions, with fcSepx at byte 2; 0xFFFFFFFF means the
    // section has no properties.
    const std::size_t sed = file_.fib.plcfSed.fc + 4 * cps.size() + 12 * index;
    const uint32_t fcSepx = u32At(*file_.table, sed + 2);
    const std::span<const uint8_t> stream = file_.wordDocument;
    if (fcSepx == 0xFFFFFFFFu || uint64_t{fcSepx} + 2 > stream.size()) return std::nullopt;
    // A SEPX is a 2-byte count then that many sprm bytes. Example: fcSepx 1000 and cb 20 give
    // bytes [1002, 1022) of the WordDocument stream.
    const std::size_t cb = le::u16(stream, fcSepx);
    if (uint64_t{fcSepx} + 2 + cb > stream.size()) return std::nullopt;
    return stream.subspan(fcSepx + 2, cb);
  }

  // Which pages have headers and footers of their own: the first page as the first section
  // says (sprmSFTitlePage), even pages as the document says (the DOP's fFacingPages).
  void readHeaderPages() {
    if (const auto sepx = sectionProperties(false)) {
      out_.headersFooters.titlePage = titlePageOf(*sepx);
    }
    const FcLcb dop = file_.fib.dop;
    // Bit 0 of the DOP's first byte is read as fFacingPages.
    if (file_.table && dop.lcb > 0 && dop.fc < file_.table->size()) {
      out_.headersFooters.facingPages = ((*file_.table)[dop.fc] & 1) != 0;
    }
  }

  // Page size and margins from the last section's properties (SEPX).
  void readPage() {
    if (const auto sepx = sectionProperties(true)) out_.page = pageOf(*sepx);
  }

  // The sections of a document with more than one: their pages, whether their first page has
  // its own header and footer, and where in the main text each but the last ends (its
  // section mark, its last character).
  void readSections() {
    const auto cps = plcPositions(file_.table, file_.fib.plcfSed, 12);
    // Fewer than three positions is a single section: nothing is recorded and out_.sections stays
    // empty.
    if (cps.size() < 3) return;
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      // Positions must strictly rise; any fault drops every section gathered so far.
      if (cps[i + 1] <= cps[i] || i >= kMaxSections) {  // damaged: read as one section
        out_.sections.clear();
        sectionEndAt_.clear();
        return;
      }
    }
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      DocSection& section = out_.sections.emplace_back();
      if (const auto sepx = sectionProperties(i)) {
        section.page = pageOf(*sepx);
        section.headersFooters.titlePage = titlePageOf(*sepx);
      }
      // Every section but the last records the cp of its mark, one before the next section's
      // start. Example: positions {0, 120, 300} map cp 119 to section 0.
      if (i + 2 < cps.size()) sectionEndAt_.emplace(cps[i + 1] - 1, static_cast<int>(i));
    }
  }

  // When the sprm occurs more than once, the last one decides.
  static bool titlePageOf(std::span<const uint8_t> sepx) {
    bool title = false;
    forEachSprm(sepx, [&](uint16_t code, std::span<const uint8_t> op) {
      if (code == 0x300A && !op.empty()) title = op[0] != 0;
    });
    return title;
  }

  DocPage pageOf(std::span<const uint8_t> sepx) const {
    // Word's defaults for what the section leaves out: Letter with its usual margins.
    DocPage page{12240, 15840, 1440, 1800, 1440, 1800, 720, 720};
    // Operands shorter than two bytes are skipped, leaving the default.
    forEachSprm(sepx, [&](uint16_t code, std::span<const uint8_t> op) {
      if (op.size() < 2) return;
      const int v = static_cast<int16_t>(le::u16(op, 0));
      const int u = le::u16(op, 0);
      switch (code) {
        case 0xB01F:
          page.widthTwips = u;
          break;
        case 0xB020:
          page.heightTwips = u;
          break;
        case 0xB017:
          page.headerTwips = u;
          break;
        case 0xB018:
          page.footerTwips = u;
          break;
        case 0x9023:
          // Top and bottom are read signed and stored non-negative: -1440 gives 1440. The other
          // values are read unsigned.
          page.topTwips = v < 0 ? -v : v;
          break;
        case 0x9024:
          page.bottomTwips = v < 0 ? -v : v;
          break;
        case 0xB021:
          page.leftTwips = u;
          break;
        case 0xB022:
          page.rightTwips = u;
          break;
        default:
          break;
      }
    });
    return page;
  }

  // The text boxes of the main text: the range of the text box story each shape shows,
  // by the shape's identifier (FTXBXS lid). Reusable entries hold no text box.
  void readTextBoxes() {
    const FcLcb plc = file_.fib.plcftxbxTxt;
    const auto cps = plcPositions(file_.table, plc, 22);
    if (cps.size() < 2) return;
    const std::size_t data = plc.fc + 4 * cps.size();
    const uint64_t length = file_.fib.ccpTxbx;
    // Only entries whose reusable word is 0 count; the lid is at byte 14 of the 22-byte entry, the
    // first range for a lid wins, and ranges empty after clipping to ccpTxbx are skipped.
    for (std::size_t i = 0; i + 2 < cps.size(); ++i) {  // the last entry is never a text box
      const std::size_t entry = data + 22 * i;
      if (entry + 22 > file_.table->size()) break;
      if (le::u16(*file_.table, entry + 8) != 0) continue;  // reusable
      const uint32_t lid = u32At(*file_.table, entry + 14);
      const uint64_t a = std::min<uint64_t>(cps[i], length);
      const uint64_t b = std::min<uint64_t>(cps[i + 1], length);
      if (a < b) textBoxOf_.try_emplace(lid, a, b);
    }
  }

  // Comment references of the main text, with the author's initials (ATRDPre10).
  void readCommentReferences() {
    const FcLcb plc = file_.fib.plcfandRef;
    const auto cps = plcPositions(file_.table, plc, 30);
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      // Positions must rise and lie inside the main text, or no comment reference is used at all.
      if (cps[i] >= file_.fib.ccpText || (i > 0 && cps[i] <= cps[i - 1])) return;
    }
    const std::vector<std::string> authors = commentAuthors();
    const std::size_t data = plc.fc + 4 * cps.size();
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      const std::size_t entry = data + 30 * i;
      std::u16string initials;
      std::string author;
      if (entry + 20 <= file_.table->size()) {
        // The initials' count at byte 0 is capped at 9 UTF-16 units; the author's index sits at
        // byte 20 and gives an empty author when out of range. Example: count 2 and index 1 give
        // two initials and the second author name.
        const std::size_t count = std::min<std::size_t>(le::u16(*file_.table, entry), 9);
        for (std::size_t k = 0; k < count; ++k) {
          initials += static_cast<char16_t>(le::u16(*file_.table, entry + 2 + 2 * k));
        }
      }
      if (entry + 22 <= file_.table->size()) {
        const std::size_t ibst = le::u16(*file_.table, entry + 20);
        if (ibst < authors.size()) author = authors[ibst];
      }
      commentAt_.try_emplace(
          cps[i], CommentMark{static_cast<int>(i), utf16::toUtf8(initials), std::move(author)});
    }
  }

  // The comment authors' names (GrpXstAtnOwners): counted UTF-16 strings back to back.
  std::vector<std::string> commentAuthors() const {
    std::vector<std::string> names;
    const FcLcb at = file_.fib.grpXstAtnOwners;
    if (!file_.table || uint64_t{at.fc} + at.lcb > file_.table->size()) return names;
    const std::span<const uint8_t> group =
        std::span<const uint8_t>(*file_.table).subspan(at.fc, at.lcb);
    // Names past kMaxAuthorName are cut, but `pos` still skips the whole counted string, so the
    // next name starts where it should; a count running past the group ends the list.
    for (std::size_t pos = 0; pos + 2 <= group.size() && names.size() < 0xFFFF;) {
      const std::size_t count = le::u16(group, pos);
      pos += 2;
      if (pos + 2 * count > group.size()) break;
      std::u16string name;
      for (std::size_t k = 0; k < std::min<std::size_t>(count, kMaxAuthorName); ++k) {
        name += static_cast<char16_t>(le::u16(group, pos + 2 * k));
      }
      pos += 2 * count;
      names.push_back(utf16::toUtf8(name));
    }
    return names;
  }

  // The text of each comment referred to, from the comment story.
  void readComments() {
    const Fib& fib = file_.fib;
    const auto positions = plcPositions(file_.table, fib.plcfandTxt, 0);
    for (DocComment& comment : out_.comments) {
      // commentIndex_ is pushed alongside each comment in character(), so a comment's offset in
      // out_.comments indexes it.
      const std::size_t k =
          static_cast<std::size_t>(commentIndex_[&comment - out_.comments.data()]);
      if (k + 1 >= positions.size()) continue;
      const uint64_t a = std::min<uint64_t>(positions[k], fib.ccpAtn);
      const uint64_t b = std::min<uint64_t>(positions[k + 1], fib.ccpAtn);
      if (a < b) comment.content = readStory(fib.commentStart() + a, fib.commentStart() + b, false);
      trimNoteStart(comment.content);
    }
  }

  // Drawn objects of the main text: the shape identifier at each anchor (FSPA).
  void readShapeAnchors() {
    const auto cps = plcPositions(file_.table, file_.fib.plcSpaMom, 26);
    if (cps.size() < 2) return;
    const std::size_t data = file_.fib.plcSpaMom.fc + 4 * cps.size();
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      const std::size_t entry = data + 26 * i;
      const uint32_t spid = u32At(*file_.table, entry);
      shapeAt_.try_emplace(cps[i], spid);
      // The frame needs the first 22 bytes of the 26-byte FSPA; a shape identifier read past the
      // table is 0. Only the first anchor per cp and first frame per spid are kept.
      if (entry + 22 <= file_.table->size()) shapeFrame_.try_emplace(spid, shapeFrame(entry));
    }
  }

  // A shape's rectangle and placing (FSPA: xaLeft, yaTop, xaRight, yaBottom, then bx, by
  // and the wrapping in the flags).
  TextBoxFrame shapeFrame(std::size_t entry) const {
    const auto& t = *file_.table;
    auto edge = [&](std::size_t at) {
      return std::clamp(static_cast<int32_t>(u32At(t, entry + at)), -kMaxShapeTwips,
                        kMaxShapeTwips);
    };
    TextBoxFrame box;
    box.leftTwips = edge(4);
    box.topTwips = edge(8);
    // Edges are clamped to ±31680 first, then the size; a right edge left of the left edge gives
    // width 0.
    box.widthTwips = std::clamp(edge(12) - box.leftTwips, 0, kMaxShapeTwips);
    box.heightTwips = std::clamp(edge(16) - box.topTwips, 0, kMaxShapeTwips);
    const uint16_t flags = le::u16(t, entry + 20);
    auto from = [](int v) {
      return v == 1   ? TextBoxFrame::From::Page
             : v == 2 ? TextBoxFrame::From::Text
                      : TextBoxFrame::From::Margin;
    };
    // Bits 1-2 and 3-4 give the anchors: 1 page, 2 text, anything else margin. Wrap bits 5-8: 1
    // top and bottom, 3 none, anything else around; bit 14 puts the shape behind text.
    box.horizontal = from((flags >> 1) & 3);
    box.vertical = from((flags >> 3) & 3);
    const int wrap = (flags >> 5) & 15;
    box.wrap = wrap == 1   ? TextBoxFrame::Wrap::TopAndBottom
               : wrap == 3 ? TextBoxFrame::Wrap::None
                           : TextBoxFrame::Wrap::Around;
    box.behindText = (flags >> 14) & 1;
    return box;
  }

  // Note references of the main text. A list whose positions do not rise within the
  // main text is damaged and left out, rather than turning text into note marks.
  void readNoteReferences(FcLcb plc, bool endnote) {
    const auto cps = plcPositions(file_.table, plc, 2);
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      if (cps[i] >= file_.fib.ccpText || (i > 0 && cps[i] <= cps[i - 1])) return;
    }
    for (std::size_t i = 0; i + 1 < cps.size(); ++i) {
      // Keys are (endnote, 1-based id), the id noteIndex later uses to find the note's text.
      noteAt_.try_emplace(cps[i], endnote, static_cast<int>(i + 1));
    }
  }

  // The sprms of the character run holding stream offset `fc`.
  std::span<const uint8_t> charSprms(uint64_t fc, std::size_t& cursor) const {
    while (cursor < characters_.size() && characters_[cursor].fcB <= fc) ++cursor;
    if (cursor < characters_.size() && characters_[cursor].fcA <= fc) {
      return characters_[cursor].sprms;
    }
    return {};
  }

  const ParagraphRun* paragraphAt(uint64_t fc) const {
    // Finds the last run starting at or before `fc`, then checks `fc` lies before its end; this
    // needs paragraphs_ sorted by fcA.
    auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), fc,
                               [](uint64_t v, const ParagraphRun& r) { return v < r.fcA; });
    if (it == paragraphs_.begin()) return nullptr;
    --it;
    return fc < it->fcB ? &*it : nullptr;
  }

  int currentLink() const {
    // A link applies only after its field's separator, i.e. to the field's result text; the
    // innermost such field wins.
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it) {
      if (it->separated && it->link >= 0) return it->link;
    }
    return -1;
  }

  void add(DocInline::Kind kind, std::u16string_view text, std::span<const uint8_t> sprms,
           int note = -1) {
    const int link = currentLink();
    // Consecutive text sharing a link and the very same sprm bytes, compared by address and size,
    // becomes one inline; other kinds are never merged.
    if (kind == DocInline::Kind::Text && !pending_.empty()) {
      RawInline& last = pending_.back();
      if (last.kind == kind && last.link == link && last.sprms.data() == sprms.data() &&
          last.sprms.size() == sprms.size()) {
        last.text += text;
        return;
      }
    }
    pending_.push_back({kind, std::u16string(text), sprms, link, note});
  }

  void character(char16_t c, uint64_t cp, uint64_t fc, std::span<const uint8_t> sprms,
                 DocStory& story, bool body) {
    switch (c) {
      // 0x13 begins a field, 0x14 separates instruction from result, 0x15 ends it. Fields nest on
      // fields_, so an inner field closes before the outer one.
      case 0x13: {
        Field f;
        f.data = dataLocation(sprms);
        fields_.push_back(std::move(f));
        return;
      }
      case 0x14:
        // A second separator for the same field is ignored; the link is decided once, from the
        // instruction gathered so far.
        if (!fields_.empty() && !fields_.back().separated) {
          Field& f = fields_.back();
          f.separated = true;
          formCheckBox(f, sprms);
          if (auto target = hyperlinkTarget(f.instruction)) {
            out_.links.push_back(*target);
            f.link = static_cast<int>(out_.links.size()) - 1;
          }
        }
        return;
      case 0x15:
        if (!fields_.empty()) {
          // A check box with no separator is still drawn at the field's end.
          if (!fields_.back().separated) formCheckBox(fields_.back(), sprms);
          fields_.pop_back();
        }
        return;
      default:
        break;
    }
    // Instruction characters are collected, never shown.
    if (!fields_.empty() && !fields_.back().separated) {
      Field& f = fields_.back();
      if (f.instruction.size() < kMaxInstruction) f.instruction += c;
      if (!f.data) f.data = dataLocation(sprms);  // writers put it on the begin or a mark
      return;
    }
    if (body && !noteAt_.empty()) {
      if (auto it = noteAt_.find(cp); it != noteAt_.end()) {
        // A note reference replaces the character at its position, whatever it is.
        add(DocInline::Kind::NoteReference, {}, sprms, noteIndex(it->second));
        return;
      }
    }
    if (body && c == 0x05) {
      if (auto it = commentAt_.find(cp); it != commentAt_.end()) {
        commentIndex_.push_back(it->second.index);
        out_.comments.push_back({it->second.initials, it->second.author, {}});
        add(DocInline::Kind::CommentReference, {}, sprms,
            static_cast<int>(out_.comments.size()) - 1);
        return;
      }
    }
    // 0x07 ends a paragraph too, and finishParagraph reads it as a cell end.
    if (c == 0x0D || c == 0x07) {
      finishParagraph(fc, c, story);
    } else if (c == 0x0C && body && sectionEndAt_.contains(cp)) {
      sectionEnding_ = sectionEndAt_.at(cp);  // the section mark ends the paragraph too
      finishParagraph(fc, 0x0D, story);
    } else if (c == 0x0B || c == 0x0C) {
      add(DocInline::Kind::LineBreak, {}, sprms);
    } else if (c == 0x01) {
      add(DocInline::Kind::Picture, {}, sprms);
    } else if (c == 0x08 && body) {
      // A drawn object: shown when it is a picture.
      if (auto it = shapeAt_.find(cp); it != shapeAt_.end()) {
        // The text box is queued whether or not the shape also gives a picture.
        if (textBoxOf_.contains(it->second)) boxesHere_.push_back(it->second);
        const int index = shapePicture(it->second);
        if (index >= 0)
          pending_.push_back({DocInline::Kind::Picture, {}, sprms, currentLink(), -1, index});
      }
    } else if (c == 0x1E) {
      add(DocInline::Kind::Text, u"-", sprms);
    } else if (c == 0x09 || c >= 0x20) {
      add(DocInline::Kind::Text, std::u16string_view(&c, 1), sprms);
    }
  }

  static std::optional<uint32_t> dataLocation(std::span<const uint8_t> sprms) {
    // Takes the last 0x6A03 sprm with at least four operand bytes as the field's Data stream
    // offset.
    std::optional<uint32_t> at;
    forEachSprm(sprms, [&](uint16_t code, std::span<const uint8_t> op) {
      if (code == 0x6A03 && op.size() >= 4) at = le::u32(op, 0);
    });
    return at;
  }

  // A check box form field, drawn where its instruction ends: checked as its form field
  // data (FFData, behind a 68-byte header in the Data stream) says.
  void formCheckBox(const Field& f, std::span<const uint8_t> sprms) {
    std::size_t at = 0;
    while (at < f.instruction.size() && f.instruction[at] == u' ') ++at;
    // The name after leading spaces must start with FORMCHECKBOX, matched case-sensitively.
    if (f.instruction.compare(at, 12, u"FORMCHECKBOX") != 0) return;
    bool checked = false;
    if (f.data && file_.data) {
      const std::span<const uint8_t> data = *file_.data;
      const uint64_t start = uint64_t{*f.data} + 0x44;
      if (start + 10 <= data.size() && le::u16(data, *f.data + 4) == 0x44) {
        const uint16_t bits = le::u16(data, start + 4);
        // Only type 1 is a check box; result 25 takes the default state, any other result is
        // checked only when it is 1.
        const int type = bits & 0x3, result = (bits >> 2) & 0x1F;
        // The default state follows the field's name (a counted UTF-16 string ending in 0).
        const uint64_t name = start + 10;
        uint64_t def = name;
        // The default follows the name's count, its UTF-16 units and a 2-byte terminator: a count
        // of 5 puts it at name + 14.
        if (name + 2 <= data.size()) def = name + 2 + 2 * uint64_t{le::u16(data, name)} + 2;
        if (type == 1) {
          if (result == 25) {
            checked = def + 2 <= data.size() && le::u16(data, def) != 0;
          } else {
            checked = result == 1;
          }
        }
      }
    }
    add(DocInline::Kind::CheckBox, {}, sprms);
    // add() never merges a CheckBox, so back() is the inline just added.
    pending_.back().checked = checked;
  }

  int noteIndex(std::pair<bool, int> ref) {
    // The first reference to a note appends it; later references to the same note share its index.
    auto [it, added] = noteIndexOf_.try_emplace(ref, static_cast<int>(out_.notes.size()));
    if (added) out_.notes.push_back({ref.first, ref.second, {}});
    return it->second;
  }

  DocStory readStory(uint64_t a, uint64_t b, bool body) {
    DocStory story;
    // Fields and pending inlines are reset, so an unfinished field or paragraph never reaches
    // another story.
    fields_.clear();
    pending_.clear();
    for (const PieceSpan& piece : file_.text.pieces) {
      const uint64_t pa = std::max<uint64_t>(a, piece.cp);
      const uint64_t pb = std::min<uint64_t>(b, uint64_t{piece.cp} + piece.length);
      if (pa >= pb) continue;
      std::size_t cursor = 0;
      // Each piece maps cp to stream offset at `per` bytes per character; the cursor starts at the
      // first run ending past the piece's first offset.
      const uint64_t firstFc = piece.fc + (pa - piece.cp) * piece.per;
      cursor = static_cast<std::size_t>(
          std::upper_bound(characters_.begin(), characters_.end(), firstFc,
                           [](uint64_t v, const CharacterRun& r) { return v < r.fcB; }) -
          characters_.begin());
      for (uint64_t cp = pa; cp < pb; ++cp) {
        const std::size_t pos = piece.strStart + static_cast<std::size_t>(cp - piece.cp);
        const uint64_t fc = piece.fc + (cp - piece.cp) * piece.per;
        character(file_.text.text[pos], cp, fc, charSprms(fc, cursor), story, body);
      }
    }
    // Inlines left without a paragraph mark become a last paragraph with no paragraph run, taking
    // style 0.
    if (!pending_.empty()) finishParagraph(UINT64_MAX, 0x0D, story);
    return story;
  }

  void finishParagraph(uint64_t fc, char16_t mark, DocStory& story) {
    DocParagraph p;
    const ParagraphRun* run = fc == UINT64_MAX ? nullptr : paragraphAt(fc);
    // The paragraph run's sprms are applied over its style's properties.
    const DocStyle& style = styles_.style(run ? run->istd : 0);
    p.props = style.para;
    p.styleChars = style.chars;
    if (run) {
      forEachSprm(run->sprms, [&](uint16_t code, std::span<const uint8_t> op) {
        applyParaSprm(p.props, code, op);
      });
    }
    // An outline level 0-5 gives heading 1-6, e.g. level 2 gives heading 3; otherwise a style sti
    // of 1 to 6 gives that heading.
    if (p.props.outline >= 0 && p.props.outline < 6) {
      p.heading = p.props.outline + 1;
    } else if (style.sti >= 1 && style.sti <= 6) {
      p.heading = style.sti;
    }
    // itap gives the nesting depth; a paragraph marked only as in a table is at depth 1.
    p.depth = p.props.itap > 0 ? p.props.itap : (p.props.inTable ? 1 : 0);
    if (p.depth == 1) {
      p.rowEnd = p.props.ttp;
      p.cellEnd = !p.rowEnd && mark == 0x07;
    } else if (p.depth > 1) {
      p.rowEnd = p.props.innerTtp;
      p.cellEnd = !p.rowEnd && p.props.innerCell;
    }
    if (p.rowEnd) p.rowDefinition.assign(p.props.tableDef.begin(), p.props.tableDef.end());
    // tableDef is cleared after copying, so only row ends carry a row definition.
    p.props.tableDef = {};
    // lists_.next advances the list's numbering, so labels depend on paragraphs being finished in
    // document order.
    if (p.props.ilfo > 0 && !p.rowEnd) p.label = lists_.next(p.props.ilfo, p.props.ilvl);
    for (RawInline& r : pending_) {
      DocInline in;
      in.kind = r.kind;
      in.props = runProps(run ? run->istd : 0, p.styleChars, r.sprms);
      // Hidden and deleted inlines are dropped, as are pictures whose index cannot be resolved.
      if (in.props.hidden || in.props.deleted) continue;
      in.link = r.link;
      in.note = r.note;
      in.checked = r.checked;
      if (r.kind == DocInline::Kind::Picture) {
        if (r.picture >= 0) {
          in.picture = r.picture;
        } else if (in.props.picture) {
          in.picture = picture(*in.props.picture);
        }
        if (in.picture < 0) continue;
      }
      if (r.kind == DocInline::Kind::Text) in.text = utf16::toUtf8(r.text);
      p.inlines.push_back(std::move(in));
    }
    pending_.clear();
    // Clears sectionEnding_ so only the paragraph holding the section mark ends the section.
    p.sectionEnd = std::exchange(sectionEnding_, -1);
    story.push_back(std::move(p));
    if (!boxesHere_.empty()) textBoxesOf(story);
  }

  // The text boxes anchored in the paragraph just finished, as paragraphs after it (before
  // it inside a table, where its end may close the cell).
  void textBoxesOf(DocStory& story) {
    // Takes and clears the pending boxes and saves fields_, since readStory clears it. The nested
    // readStory has body false, so it reads no shapes and cannot nest further boxes.
    const std::vector<uint32_t> boxes = std::exchange(boxesHere_, {});
    const std::vector<Field> fields = std::exchange(fields_, {});
    const int depth = story.back().depth;
    DocStory shown;
    for (uint32_t lid : boxes) {
      const auto [a, b] = textBoxOf_.at(lid);
      // boxesDone_ shows each text box once, however many anchors it has.
      if (!boxesDone_.insert(lid).second) continue;
      ++textBoxesShown_;
      // A box anchored in the body keeps its frame; one in a table is read as its text.
      int index = -1;
      if (const auto frame = shapeFrame_.find(lid); frame != shapeFrame_.end() && depth == 0) {
        index = static_cast<int>(out_.textBoxes.size());
        out_.textBoxes.push_back(frame->second);
      }
      const uint64_t start = file_.fib.textBoxStart();
      for (DocParagraph& p : readStory(start + a, start + b, false)) {
        // Inside a table the box's paragraphs take the table's depth and lose their cell and row
        // marks, so they cannot end the surrounding cell.
        if (depth > 0 || p.depth > 0) {  // a table inside a text box is read as its text
          p.depth = depth;
          p.cellEnd = p.rowEnd = false;
          p.rowDefinition.clear();
        }
        p.textBox = index;
        shown.push_back(std::move(p));
      }
    }
    fields_ = fields;
    // In a table the box goes before the paragraph just finished, whose end may close the cell; in
    // the body it goes after.
    const auto at = depth > 0 ? story.end() - 1 : story.end();
    story.insert(at, std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()));
  }

  // A run's properties over its paragraph style's: a character style first (sprmCIstd),
  // then the run's own. Runs share their property lists (the same bytes of a property
  // page), so each list is resolved once per paragraph style.
  const CharProps& runProps(uint16_t istd, const CharProps& styleChars,
                            std::span<const uint8_t> sprms) {
    // The returned reference points into runProps_, whose entries stay in place as the unordered
    // map grows.
    const RunKey key{sprms.data(), sprms.size(), istd};
    if (auto it = runProps_.find(key); it != runProps_.end()) return it->second;
    CharProps props = styleChars;
    forEachSprm(sprms, [&](uint16_t code, std::span<const uint8_t> op) {
      if (code == 0x4A30 && op.size() >= 2) applyCharacterStyle(props, le::u16(op, 0));
    });
    // The character style's result is kept as the base that applyCharSprm receives alongside each
    // run sprm.
    const CharProps base = props;
    forEachSprm(sprms, [&](uint16_t code, std::span<const uint8_t> op) {
      applyCharSprm(props, base, code, op);
    });
    return runProps_.emplace(key, props).first->second;
  }

  // What a character style sets on top of the paragraph's formatting.
  void applyCharacterStyle(CharProps& props, uint16_t istd) const {
    const DocStyle& style = styles_.style(istd);
    // Style 0 and undefined styles set nothing.
    if (!style.defined || istd == 0) return;
    const CharProps& c = style.chars;
    // The font changes only when it differs from what no style sets; bold, italic, underline and
    // strike are only turned on, and colour and size only when set.
    const CharProps& none = styles_.style(0xFFFF).chars;  // what no style sets
    props.bold = props.bold || c.bold;
    props.italic = props.italic || c.italic;
    props.underline = props.underline || c.underline;
    props.strike = props.strike || c.strike;
    if (c.rgb) props.rgb = c.rgb;
    if (c.halfPoints > 0) props.halfPoints = c.halfPoints;
    if (c.font != none.font) props.font = c.font;
  }

  int shapePicture(uint32_t spid) {
    // Bit 32 keeps shape keys apart from Data stream offsets, which fit in 32 bits.
    const uint64_t key = (uint64_t{1} << 32) | spid;
    if (auto it = pictureAt_.find(key); it != pictureAt_.end()) return it->second;
    int index = -1;
    if (auto pic = pictures_.shapePicture(spid)) index = addPicture(*pic);
    // Failures are cached as -1 too, so a missing picture is looked up once.
    pictureAt_.emplace(key, index);
    return index;
  }

  int addPicture(const DocPicture& pic) {
    DocPictureData d{pic.mime,
                     {pic.bytes.begin(), pic.bytes.end()},
                     pic.widthTwips,
                     pic.heightTwips,
                     pic.blipType,
                     pic.blipInstance,
                     {pic.blip.begin(), pic.blip.end()}};
    // A picture with no MIME type is still stored, marked storable when storedPicture can read its
    // blip, with a message about how a save treats it.
    if (d.mime.empty()) {
      d.storable = storedPicture(d.blipType, d.blipInstance, d.blip).has_value();
      out_.messages.push_back(d.storable ? "Picture of a kind the page cannot show (kept by a save)"
                                         : "Picture of a kind the page cannot show, left out "
                                           "by a save: its original cannot be read");
    }
    out_.pictures.push_back(std::move(d));
    return static_cast<int>(out_.pictures.size()) - 1;
  }

  int picture(uint32_t offset) {
    if (auto it = pictureAt_.find(offset); it != pictureAt_.end()) return it->second;
    int index = -1;
    // Without a Data stream the offset gives -1.
    if (file_.data) {
      if (auto pic = readPicture(*file_.data, offset, pictures_)) index = addPicture(*pic);
    }
    pictureAt_.emplace(offset, index);
    return index;
  }

  const DocFile& file_;
  LegacyDocument& out_;
  DocStyleSheet styles_;
  DocLists lists_;
  PictureStore pictures_;
  std::vector<ParagraphRun> paragraphs_;
  std::vector<CharacterRun> characters_;
  uint64_t textEnd_ = 0;
  std::unordered_map<uint64_t, std::pair<bool, int>> noteAt_;
  std::map<std::pair<bool, int>, int> noteIndexOf_;
  std::map<uint64_t, int> pictureAt_;  // Data stream offset, or a shape's 1 << 32 | spid
  std::unordered_map<uint64_t, uint32_t> shapeAt_;
  // Compares sprm lists by address and size, not content, so identical bytes at two places are
  // resolved separately.
  struct RunKey {
    const uint8_t* sprms;
    std::size_t size;
    uint16_t istd;
    bool operator==(const RunKey&) const = default;
  };
  struct RunKeyHash {
    std::size_t operator()(const RunKey& k) const {
      // Mixes the address, size and style index; equal keys always hash alike, which is all the
      // map needs.
      return std::hash<const void*>()(k.sprms) ^ (k.size * 0x9E3779B97F4A7C15ull) ^
             (std::size_t{k.istd} << 48);
    }
  };
  std::unordered_map<RunKey, CharProps, RunKeyHash> runProps_;
  std::vector<Field> fields_;
  std::vector<RawInline> pending_;
  // Ranges are relative to the text box story; textBoxesOf adds textBoxStart().
  std::unordered_map<uint32_t, std::pair<uint64_t, uint64_t>> textBoxOf_;  // lid -> range
  std::set<uint32_t> boxesDone_;
  std::vector<uint32_t> boxesHere_;  // text boxes anchored in the paragraph being read
  std::unordered_map<uint32_t, TextBoxFrame> shapeFrame_;  // by shape identifier
  std::map<uint64_t, int> sectionEndAt_;                   // section by the cp of its mark
  int sectionEnding_ = -1;  // the section the paragraph being finished ends
  std::size_t textBoxesShown_ = 0;
  struct CommentMark {
    int index = 0;  // in the comment story
    std::string initials, author;
  };
  std::unordered_map<uint64_t, CommentMark> commentAt_;  // by the reference's cp
  std::vector<int> commentIndex_;  // of each comment shown: its index in the comment story
};

}  // namespace

LegacyDocument readLegacyDocument(std::span<const std::uint8_t> bytes) {
  // Opens the container and streams first, then runs the reader once over them.
  const DocFile file = openDocFile(bytes);
  LegacyDocument out;
  DocumentReader(file, out).run();
  return out;
}

}  // namespace orvane::word
