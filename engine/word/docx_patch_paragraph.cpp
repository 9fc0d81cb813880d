#include "word/docx_patch_paragraph.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "containers/xml_text.h"
#include "word/page_inline.h"
#include "word/symbol_fonts.h"

namespace orvane::word {
namespace {

constexpr int kMaxDepth = 64;

std::string upperHex(std::string_view v) {
  std::string out(v);
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The children of w:rPr in the order the schema gives them; a property is inserted at its place.
constexpr std::string_view kRunPropertyOrder[] = {"w:rStyle",
                                                  "w:rFonts",
                                                  "w:b",
                                                  "w:bCs",
                                                  "w:i",
                                                  "w:iCs",
                                                  "w:caps",
                                                  "w:smallCaps",
                                                  "w:strike",
                                                  "w:dstrike",
                                                  "w:outline",
                                                  "w:shadow",
                                                  "w:emboss",
                                                  "w:imprint",
                                                  "w:noProof",
                                                  "w:snapToGrid",
                                                  "w:vanish",
                                                  "w:webHidden",
                                                  "w:color",
                                                  "w:spacing",
                                                  "w:w",
                                                  "w:kern",
                                                  "w:position",
                                                  "w:sz",
                                                  "w:szCs",
                                                  "w:highlight",
                                                  "w:u",
                                                  "w:effect",
                                                  "w:bdr",
                                                  "w:shd",
                                                  "w:fitText",
                                                  "w:vertAlign",
                                                  "w:rtl",
                                                  "w:cs",
                                                  "w:em",
                                                  "w:lang",
                                                  "w:eastAsianLayout",
                                                  "w:specVanish",
                                                  "w:oMath",
                                                  "w:rPrChange"};

int orderOf(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kRunPropertyOrder); ++i) {
    if (kRunPropertyOrder[i] == name) return static_cast<int>(i);
  }
  return static_cast<int>(std::size(kRunPropertyOrder));
}

// Replaces (or adds) the property `name` of rPr; returns it for its attributes.
pugi::xml_node setProperty(pugi::xml_node rPr, const char* name) {
  for (pugi::xml_node n = rPr.child(name); n; n = rPr.child(name)) rPr.remove_child(n);
  const int order = orderOf(name);
  for (pugi::xml_node n = rPr.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element && orderOf(n.name()) > order) {
      return rPr.insert_child_before(name, n);
    }
  }
  return rPr.append_child(name);
}

bool toggleOn(pugi::xml_node n) {
  if (!n) return false;
  const std::string_view v = n.attribute("w:val").value();
  return v.empty() || v == "1" || v == "true" || v == "on";
}

bool underlined(pugi::xml_node rPr) {
  const pugi::xml_node u = rPr.child("w:u");
  if (!u) return false;
  const std::string_view v = u.attribute("w:val").value();
  return v != "none";
}

// A run's formatting as the page shows it: the paragraph's (the block's own style on the
// page) with the run's direct properties over it.
CharFormat directFormat(pugi::xml_node rPr, bool inLink, const CharFormat& paragraph) {
  CharFormat f;
  f.bold = paragraph.bold;
  f.italic = paragraph.italic;
  f.underline = paragraph.underline;
  f.strike = paragraph.strike;
  if (const pugi::xml_node b = rPr.child("w:b")) f.bold = toggleOn(b);
  if (std::string_view(rPr.child("w:rStyle").attribute("w:val").value()) == "Strong") f.bold = true;
  if (const pugi::xml_node i = rPr.child("w:i")) f.italic = toggleOn(i);
  if (rPr.child("w:strike") || rPr.child("w:dstrike")) {
    f.strike = toggleOn(rPr.child("w:strike")) || toggleOn(rPr.child("w:dstrike"));
  }
  const std::string_view v = rPr.child("w:vertAlign").attribute("w:val").value();
  f.vertical = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
  if (rPr.child("w:u")) f.underline = underlined(rPr);
  if (inLink) f.link = "#";
  f.color = paragraph.color;
  f.background = paragraph.background;
  f.halfPoints = paragraph.halfPoints;
  f.font = paragraph.font;
  if (const pugi::xml_node color = rPr.child("w:color")) {
    const std::string_view v = color.attribute("w:val").value();
    f.color = v.size() == 6 ? upperHex(v) : std::string();
  }
  if (const pugi::xml_node shd = rPr.child("w:shd")) {
    const std::string_view v = shd.attribute("w:fill").value();
    f.background = v.size() == 6 ? upperHex(v) : std::string();
  }
  if (const pugi::xml_node sz = rPr.child("w:sz")) {
    f.halfPoints = std::atoi(sz.attribute("w:val").value());
  }
  if (const pugi::xml_node fonts = rPr.child("w:rFonts")) {
    if (const pugi::xml_attribute ascii = fonts.attribute("w:ascii")) f.font = ascii.value();
  }
  return f;
}

// Whether the page's colour, background, size and font stand for what the document gives a
// run. Only a value the page sets counts (it need not show every property the document
// has), and a run whose character style may carry them is judged by its text alone.
bool sameExtended(const CharFormat& original, bool styledRun, const CharFormat& page) {
  if (styledRun) return true;
  auto same = [](const std::string& o, const std::string& p) { return p.empty() || o == p; };
  return same(original.color, page.color) && same(original.background, page.background) &&
         (page.halfPoints == 0 || original.halfPoints == page.halfPoints) &&
         same(original.font, page.font);
}

// What the page compares: the formatting it shows exactly, and underline and links only
// where the page adds them (the page may not show every underline the document has).
bool sameShown(const CharFormat& original, const CharFormat& page) {
  return original.bold == page.bold && original.italic == page.italic &&
         original.strike == page.strike && original.vertical == page.vertical &&
         (!page.underline || original.underline) && (page.link.empty() || !original.link.empty());
}

enum class Kind { Text, Atom, Structure };

struct Piece {
  pugi::xml_node node;  // a content child of a run, or a paragraph-level element
  pugi::xml_node run;   // the owning w:r, if any
  Kind kind = Kind::Structure;
  std::u32string text;  // Text: its characters; Atom: the placeholder
  CharFormat format;
  std::size_t begin = 0;
  bool styledRun = false;  // the run has a character style
};

bool hasPicture(pugi::xml_node n) {
  bool found = false;
  std::vector<std::pair<pugi::xml_node, int>> todo{{n, 0}};
  while (!todo.empty() && !found) {
    auto [cur, depth] = todo.back();
    todo.pop_back();
    const std::string_view name = cur.name();
    if (name == "a:blip" || name == "v:imagedata") found = true;
    if (name == "w:txbxContent" || depth > 40) continue;
    for (pugi::xml_node c = cur.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) todo.push_back({c, depth + 1});
    }
  }
  return found;
}

class PieceReader {
 public:
  explicit PieceReader(const CharFormat& paragraph) : paragraph_(paragraph) {}
  std::vector<Piece> pieces;
  std::size_t length = 0;

  void paragraph(pugi::xml_node p) { inlineChildren(p, false, 0); }

 private:
  struct Field {
    bool inResult = false;
  };
  const CharFormat& paragraph_;
  std::vector<Field> fields_;
  int hidden_ = 0;

  void add(Piece piece) {
    piece.begin = length;
    length += piece.text.size();
    pieces.push_back(std::move(piece));
  }
  void structure(pugi::xml_node node, pugi::xml_node run) { add({node, run, Kind::Structure}); }

  void inlineChildren(pugi::xml_node parent, bool link, int depth) {
    if (depth > kMaxDepth) return;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      const std::string_view name = n.name();
      if (name == "w:pPr") continue;
      if (name == "w:r") {
        run(n, link);
      } else if (name == "w:hyperlink") {
        inlineChildren(n, true, depth + 1);
      } else if (name == "w:ins" || name == "w:moveTo" || name == "w:smartTag" ||
                 name == "w:customXml" || name == "w:dir" || name == "w:bdo") {
        inlineChildren(n, link, depth + 1);
      } else if (name == "w:fldSimple") {
        const std::string_view instr = n.attribute("w:instr").value();
        const bool hyperlink = instr.find("HYPERLINK") != std::string_view::npos;
        inlineChildren(n, link || hyperlink, depth + 1);
      } else if (name == "w:sdt") {
        if (n.child("w:sdtPr").child("w14:checkbox")) {
          if (hidden_ == 0) {
            add({n, {}, Kind::Atom, std::u32string(1, kCheckBoxAtom)});
          } else {
            structure(n, {});
          }
        } else {
          inlineChildren(n.child("w:sdtContent"), link, depth + 1);
        }
      } else {
        structure(n, {});
      }
    }
  }

  void run(pugi::xml_node r, bool link) {
    const CharFormat format = directFormat(r.child("w:rPr"), link, paragraph_);
    for (pugi::xml_node n = r.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      const std::string_view name = n.name();
      if (name == "w:rPr") continue;
      if (name == "w:fldChar") {
        fieldChar(n, r, format);
        continue;
      }
      if (hidden_ > 0 || name == "w:instrText" || name == "w:delInstrText") {
        structure(n, r);
        continue;
      }
      Piece piece{n, r, Kind::Text, {}, format};
      // A character style or a highlight gives colours this reading does not resolve.
      piece.styledRun = static_cast<bool>(r.child("w:rPr").child("w:rStyle")) ||
                        static_cast<bool>(r.child("w:rPr").child("w:highlight"));
      if (name == "w:t") {
        piece.text = decodeUtf8(n.child_value());
        for (char32_t& c : piece.text) {
          if (c == '\r' || c == '\n') c = ' ';
        }
      } else if (name == "w:tab" || name == "w:ptab") {
        piece.text = U"\t";
      } else if (name == "w:br" || name == "w:cr") {
        const std::string_view type = n.attribute("w:type").value();
        if (!(type.empty() || type == "textWrapping" || name == "w:cr")) {
          structure(n, r);
          continue;
        }
        piece.text = U"\n";
      } else if (name == "w:noBreakHyphen") {
        piece.text = U"\u2011";
      } else if (name == "w:softHyphen") {
        piece.text = U"\u00AD";
      } else if (name == "w:sym") {
        char32_t value = 0;
        const std::string_view hex = n.attribute("w:char").value();
        bool ok = !hex.empty() && hex.size() <= 6;
        for (char c : hex) {
          const int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
          if (d < 0) ok = false;
          value = value * 16 + static_cast<char32_t>(d < 0 ? 0 : d);
        }
        const auto mapped = ok ? mapSymbolChar(n.attribute("w:font").value(), value) : std::nullopt;
        if (!mapped) {
          structure(n, r);
          continue;
        }
        piece.text = std::u32string(1, *mapped);
      } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
        piece.kind = Kind::Atom;
        piece.text = std::u32string(1, kNoteAtom);
      } else if (name == "w:drawing" || name == "w:pict" || name == "w:object" ||
                 name == "mc:AlternateContent") {
        if (!hasPicture(n)) {
          structure(n, r);
          continue;
        }
        piece.kind = Kind::Atom;
        piece.text = std::u32string(1, kPictureAtom);
      } else {
        structure(n, r);
        continue;
      }
      add(std::move(piece));
    }
  }

  void fieldChar(pugi::xml_node n, pugi::xml_node r, const CharFormat& format) {
    const std::string_view type = n.attribute("w:fldCharType").value();
    if (type == "begin") {
      if (n.child("w:ffData").child("w:checkBox") && hidden_ == 0) {
        add({n, r, Kind::Atom, std::u32string(1, kCheckBoxAtom), format});
      } else {
        structure(n, r);
      }
      fields_.push_back({});
      ++hidden_;
      return;
    }
    structure(n, r);
    if (type == "separate" && !fields_.empty() && !fields_.back().inResult) {
      fields_.back().inResult = true;
      --hidden_;
    } else if (type == "end" && !fields_.empty()) {
      if (!fields_.back().inResult) --hidden_;
      fields_.pop_back();
    }
  }
};

std::vector<Piece> readPieces(pugi::xml_node p, std::size_t& length, const CharFormat& paragraph) {
  PieceReader reader(paragraph);
  reader.paragraph(p);
  length = reader.length;
  return std::move(reader.pieces);
}

// Splits the w:t of a text piece so that a piece boundary falls at `at`.
bool splitTextAt(std::vector<Piece>& pieces, std::size_t at) {
  for (const Piece& piece : pieces) {
    if (piece.kind != Kind::Text || std::string_view(piece.node.name()) != "w:t") continue;
    if (piece.begin < at && at < piece.begin + piece.text.size()) {
      const std::size_t k = at - piece.begin;
      std::string head, tail;
      for (std::size_t i = 0; i < piece.text.size(); ++i) {
        appendUtf8Char(i < k ? head : tail, piece.text[i]);
      }
      pugi::xml_node node = piece.node;
      pugi::xml_node second = node.parent().insert_child_after("w:t", node);
      second.append_attribute("xml:space").set_value("preserve");
      second.text().set(tail.c_str());
      if (!node.attribute("xml:space")) node.append_attribute("xml:space").set_value("preserve");
      node.text().set(head.c_str());
      return true;
    }
  }
  return false;
}

// Moves `child` and every later sibling into a new run right after their run, which keeps
// its properties.
void splitRunBefore(pugi::xml_node child) {
  pugi::xml_node run = child.parent();
  pugi::xml_node second = run.parent().insert_child_after("w:r", run);
  for (pugi::xml_attribute a = run.first_attribute(); a; a = a.next_attribute()) {
    second.append_attribute(a.name()).set_value(a.value());
  }
  if (pugi::xml_node rPr = run.child("w:rPr")) second.append_copy(rPr);
  for (pugi::xml_node n = child; n;) {
    pugi::xml_node next = n.next_sibling();
    second.append_move(n);
    n = next;
  }
}

bool hasContent(pugi::xml_node run) {
  for (pugi::xml_node n = run.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element && std::string_view(n.name()) != "w:rPr") return true;
  }
  return false;
}

// Adjusts copied run properties to the formatting the page gives the new text.
void applyFormat(pugi::xml_node rPr, const CharFormat& from, const CharFormat& to) {
  auto toggle = [&](const char* name, const char* cs, bool on) {
    setProperty(rPr, name).append_attribute("w:val").set_value(on ? "1" : "0");
    if (rPr.child(cs)) setProperty(rPr, cs).append_attribute("w:val").set_value(on ? "1" : "0");
  };
  if (from.bold != to.bold) {
    if (!to.bold &&
        std::string_view(rPr.child("w:rStyle").attribute("w:val").value()) == "Strong") {
      rPr.remove_child(rPr.child("w:rStyle"));
    }
    toggle("w:b", "w:bCs", to.bold);
  }
  if (from.italic != to.italic) toggle("w:i", "w:iCs", to.italic);
  if (from.strike != to.strike) {
    rPr.remove_child(rPr.child("w:dstrike"));
    setProperty(rPr, "w:strike").append_attribute("w:val").set_value(to.strike ? "1" : "0");
  }
  if (to.underline && !from.underline) {
    setProperty(rPr, "w:u").append_attribute("w:val").set_value("single");
  }
  if (!to.color.empty() && to.color != from.color) {
    pugi::xml_node color = setProperty(rPr, "w:color");
    color.append_attribute("w:val").set_value(to.color.c_str());
  }
  if (!to.background.empty() && to.background != from.background) {
    rPr.remove_child("w:highlight");  // it would paint over the shading
    pugi::xml_node shd = setProperty(rPr, "w:shd");
    shd.append_attribute("w:val").set_value("clear");
    shd.append_attribute("w:color").set_value("auto");
    shd.append_attribute("w:fill").set_value(to.background.c_str());
  }
  if (to.halfPoints > 0 && to.halfPoints != from.halfPoints) {
    const std::string size = std::to_string(to.halfPoints);
    setProperty(rPr, "w:sz").append_attribute("w:val").set_value(size.c_str());
    setProperty(rPr, "w:szCs").append_attribute("w:val").set_value(size.c_str());
  }
  if (!to.font.empty() && to.font != from.font) {
    const std::string font = xml::safeText(to.font);
    pugi::xml_node fonts = setProperty(rPr, "w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"}) {
      fonts.append_attribute(a).set_value(font.c_str());
    }
  }
  if (from.vertical != to.vertical) {
    setProperty(rPr, "w:vertAlign")
        .append_attribute("w:val")
        .set_value(to.vertical == 1   ? "superscript"
                   : to.vertical == 2 ? "subscript"
                                      : "baseline");
  }
}

// Fills a new run with text: tabs and line breaks become their elements.
void appendText(pugi::xml_node run, const std::u32string& text) {
  std::string pending;
  auto flush = [&] {
    const std::string safe = xml::safeText(pending);
    pending.clear();
    if (safe.empty()) return;
    pugi::xml_node t = run.append_child("w:t");
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(safe.c_str());
  };
  for (char32_t c : text) {
    if (c == '\t' || c == '\n') {
      flush();
      run.append_child(c == '\t' ? "w:tab" : "w:br");
    } else if (c == 0x2011) {
      flush();
      run.append_child("w:noBreakHyphen");
    } else {
      appendUtf8Char(pending, c);
    }
  }
  flush();
}

}  // namespace

bool patchParagraph(pugi::xml_node paragraph, pugi::xml_node block, ParagraphCopy copy,
                    BlockWriterParts* parts) {
  // The block's own style is the paragraph's formatting, on the page and in the document.
  CharFormat base;
  applyInlineStyle(block.attribute("style").value(), base);
  const PageInline page = readPageInline(block, base);
  std::size_t length = 0;
  std::vector<Piece> pieces = readPieces(paragraph, length, base);

  // The characters of both sides with their formats.
  std::u32string original;
  std::vector<const Piece*> owner;
  original.reserve(length);
  for (const Piece& p : pieces) {
    for (char32_t c : p.text) {
      original.push_back(c);
      owner.push_back(&p);
    }
  }
  std::vector<PageChar> shown = page.chars;
  // A final line break of the document the page cannot show: kept as it is.
  if (!original.empty() && original.back() == '\n' && (shown.empty() || shown.back().c != '\n')) {
    shown.push_back({'\n', shown.empty() ? 0u : shown.back().format, {}});
  }
  static const CharFormat kPlain;
  auto pageFormat = [&](const PageChar& c) -> const CharFormat& {
    return c.format < page.formats.size() ? page.formats[c.format] : kPlain;
  };
  auto same = [&](std::size_t o, std::size_t s) {
    const CharFormat& pf = pageFormat(shown[s]);
    return original[o] == shown[s].c && sameShown(owner[o]->format, pf) &&
           sameExtended(owner[o]->format, owner[o]->styledRun, pf);
  };
  std::size_t a = 0;
  while (a < original.size() && a < shown.size() && same(a, a)) ++a;
  std::size_t tail = 0;
  while (tail < original.size() - a && tail < shown.size() - a &&
         same(original.size() - 1 - tail, shown.size() - 1 - tail)) {
    ++tail;
  }
  const std::size_t e = original.size() - tail;  // changed stretch [a, e) of the original
  const std::size_t f = shown.size() - tail;     // and [a, f) of the page
  const bool onlyCopy = copy.first && copy.last;
  if (a == e && a == f && onlyCopy) return false;

  // The run new text is typed into: the one it replaces, else the one before the change,
  // else the one after it.
  pugi::xml_node templateRun;
  CharFormat templateFormat;
  const Piece* typedInto = e > a                 ? owner[a]
                           : a > 0               ? owner[a - 1]
                           : a < original.size() ? owner[a]
                                                 : nullptr;
  if (typedInto && typedInto->run) {
    templateRun = typedInto->run;
    templateFormat = typedInto->format;
  }
  pugi::xml_document scratch;
  pugi::xml_node templateProps = scratch.append_child("w:rPr");
  if (pugi::xml_node rPr = templateRun.child("w:rPr")) {
    templateProps = scratch.append_copy(rPr);
  }

  // Piece boundaries at a and e, then runs that lie wholly inside or outside [a, e).
  if (splitTextAt(pieces, a)) pieces = readPieces(paragraph, length, base);
  if (splitTextAt(pieces, e)) pieces = readPieces(paragraph, length, base);
  for (std::size_t boundary : {a, e}) {
    for (const Piece& p : pieces) {
      if (p.begin != boundary || p.text.empty() || !p.run) continue;
      // Content of the same run before this piece: split the run here.
      bool before = false;
      for (pugi::xml_node n = p.run.first_child(); n && n != p.node; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::string_view(n.name()) != "w:rPr") before = true;
      }
      if (before) splitRunBefore(p.node);
      break;
    }
    pieces = readPieces(paragraph, length, base);
  }

  auto inside = [&](const Piece& p) {
    if (!p.text.empty()) return p.begin >= a && p.begin + p.text.size() <= e;
    // Marks at the far end of a half that a split cut off belong to the other half.
    return (p.begin > a && p.begin < e) || (!copy.last && p.begin == e && e == original.size()) ||
           (!copy.first && p.begin == a && a == 0);
  };

  // Where new content goes: where the text it replaces stood, else after the last visible
  // piece before the change.
  pugi::xml_node after, before;
  for (const Piece& p : pieces) {
    if (p.text.empty()) continue;
    if (p.begin + p.text.size() <= a) after = p.run ? p.run : p.node;
    if (p.begin >= e && !before) before = p.run ? p.run : p.node;
  }
  for (const Piece& p : pieces) {
    if (p.kind == Kind::Text && !p.text.empty() && inside(p)) {
      after = {};
      before = p.run ? p.run : p.node;
      break;
    }
  }

  // Atoms of the changed stretch that the page still shows, matched in order by kind.
  std::vector<const Piece*> keptAtoms(f > a ? f - a : 0, nullptr);
  {
    std::vector<const Piece*> atoms;
    for (const Piece& p : pieces) {
      if (p.kind == Kind::Atom && inside(p)) atoms.push_back(&p);
    }
    std::size_t next = 0;
    for (std::size_t i = a; i < f; ++i) {
      if (!isAtom(shown[i].c)) continue;
      for (std::size_t k = next; k < atoms.size(); ++k) {
        if (atoms[k]->text[0] == shown[i].c) {
          keptAtoms[i - a] = atoms[k];
          next = k + 1;
          break;
        }
      }
    }
  }

  // New content in page order: runs of new text, and the kept atoms moved into runs of
  // their own that keep their properties.
  pugi::xml_node insertParent = after ? after.parent() : before ? before.parent() : paragraph;
  const bool newIsLink = f > a && !pageFormat(shown[a]).link.empty();
  if (after && !newIsLink && e == a) {
    // Text typed at the end of a link that the page shows outside it stays outside.
    while (std::string_view(insertParent.name()) == "w:hyperlink") {
      after = insertParent;
      insertParent = insertParent.parent();
    }
  }
  pugi::xml_node cursor = after;  // insert after this; null: before `before` or at the end
  auto place = [&](pugi::xml_node node) -> pugi::xml_node {
    if (cursor) return cursor = insertParent.insert_move_after(node, cursor);
    if (before && before.parent() == insertParent) {
      return cursor = insertParent.insert_move_before(node, before);
    }
    return cursor = insertParent.append_move(node);
  };
  // New runs are built in the paragraph's own tree (nodes move only within one document).
  pugi::xml_node holder = paragraph.append_child("ov-holder");
  pugi::xml_node openLink;  // the w:hyperlink new runs of the same link join
  std::string openLinkHref;
  std::size_t i = a;
  while (i < f) {
    if (isAtom(shown[i].c)) {
      if (const Piece* atom = keptAtoms[i - a]) {
        pugi::xml_node run = holder.append_child("w:r");
        if (atom->run) {
          if (pugi::xml_node rPr = atom->run.child("w:rPr")) run.append_copy(rPr);
          run.append_move(atom->node);
          place(run);
        } else {
          place(atom->node);
        }
      }
      ++i;
      continue;
    }
    std::size_t j = i;
    std::u32string text;
    while (j < f && !isAtom(shown[j].c) && shown[j].format == shown[i].format) {
      text.push_back(shown[j].c);
      ++j;
    }
    const CharFormat& format = pageFormat(shown[i]);
    pugi::xml_node run = holder.append_child("w:r");
    pugi::xml_node rPr = run.append_copy(templateProps);
    applyFormat(rPr, templateFormat, format);
    appendText(run, text);
    // A link the page added around text outside any link of the document.
    const bool newLink =
        !format.link.empty() && parts && std::string_view(insertParent.name()) != "w:hyperlink";
    if (newLink && openLink && openLinkHref == format.link && cursor == openLink) {
      if (parts->hasStyle("Hyperlink") && !rPr.child("w:rStyle") && !rPr.child("w:color")) {
        setProperty(rPr, "w:rStyle").append_attribute("w:val").set_value("Hyperlink");
      }
      if (!rPr.first_child()) run.remove_child(rPr);
      openLink.append_move(run);
    } else if (newLink) {
      if (parts->hasStyle("Hyperlink") && !rPr.child("w:rStyle") && !rPr.child("w:color")) {
        setProperty(rPr, "w:rStyle").append_attribute("w:val").set_value("Hyperlink");
      }
      if (!rPr.first_child()) run.remove_child(rPr);
      pugi::xml_node link = holder.append_child("w:hyperlink");
      if (format.link[0] == '#') {
        link.append_attribute("w:anchor").set_value(xml::safeText(format.link.substr(1)).c_str());
      } else if (const auto rel = parts->linkRelationship(format.link)) {
        link.append_attribute("r:id").set_value(rel->c_str());
      }
      link.append_move(run);
      if (link.first_attribute()) {
        openLink = place(link);
        openLinkHref = format.link;
      } else {
        place(run);  // no relationship could be added: the text stays, unlinked
        holder.remove_child(link);
      }
    } else {
      if (!rPr.first_child()) run.remove_child(rPr);
      place(run);
    }
    i = j;
  }

  paragraph.remove_child(holder);

  // The changed stretch of the original goes, except structure the only copy keeps.
  std::vector<pugi::xml_node> touchedRuns;
  for (const Piece& p : pieces) {
    if (!inside(p)) continue;
    if (p.kind == Kind::Structure && onlyCopy) continue;
    bool kept = false;
    for (const Piece* k : keptAtoms) kept = kept || k == &p;
    if (kept) continue;
    if (p.run) touchedRuns.push_back(p.run);
    if (p.node.parent()) p.node.parent().remove_child(p.node);
  }
  for (const Piece& p : pieces) {
    if (p.kind == Kind::Atom && inside(p) && p.run) touchedRuns.push_back(p.run);
  }
  for (pugi::xml_node run : touchedRuns) {
    if (run.parent() && !hasContent(run)) run.parent().remove_child(run);
  }
  // Links left without runs.
  for (pugi::xml_node n = paragraph.first_child(); n;) {
    pugi::xml_node next = n.next_sibling();
    if (std::string_view(n.name()) == "w:hyperlink" && !n.child("w:r")) paragraph.remove_child(n);
    n = next;
  }
  // A section break belongs to the last copy only.
  if (!copy.last) {
    if (pugi::xml_node pPr = paragraph.child("w:pPr")) pPr.remove_child("w:sectPr");
  }
  return true;
}

}  // namespace orvane::word
