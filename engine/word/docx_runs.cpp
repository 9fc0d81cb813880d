// Inline content of the .docx converter: runs, fields, links, bookmarks and note references.
#include <algorithm>
#include <string>
#include <vector>

#include "word/docx_converter.h"
#include "word/html_text.h"
#include "word/style_vocabulary.h"
#include "word/symbol_fonts.h"

namespace orvane::word::docx_html {

// Builds an a start tag from a URL, an optional bookmark and an optional frame, e.g. url "" with
// anchor "top" gives href "#top". safeHref decides whether the target is kept; a rejected target
// adds a note and gives no link. Tags are stored in linkTags_, so the returned pointer stays valid
// while that set lives, and equal tags share one string.
const std::string* Converter::linkTag(std::string_view url, std::string_view anchor,
                                      std::string_view frame) {
  std::string target(url);
  if (!anchor.empty()) target += "#" + std::string(anchor);
  if (target.empty()) return nullptr;
  const auto href = safeHref(target);
  if (!href) {
    note("Link target not carried over (only http, https, mailto and bookmarks are kept)");
    return nullptr;
  }
  std::string tag = "<a href=\"";
  appendEscaped(tag, *href, true);
  tag += '"';
  if (!frame.empty()) {
    tag += " target=\"";
    appendEscaped(tag, frame, true);
    tag += '"';
  }
  tag += '>';
  return &*linkTags_.insert(std::move(tag)).first;
}

void Converter::inlineChildren(pugi::xml_node parent, Story& st, const std::string* link) {
  // The guard and tooDeep stop the recursion through nested containers and hyperlinks.
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    if (name == "w:r") {
      run(n, st, link);
    } else if (name == "w:hyperlink") {
      std::string url;
      // A w:hyperlink takes its URL from the story's relationships by r:id. A missing relationship
      // still lets a w:anchor link through; with neither, the children go in unlinked, because
      // linkTag returns null.
      if (const std::string_view id = attr(n, "r:id"); !id.empty()) {
        if (auto rel = st.rels.find(id); rel != st.rels.end()) {
          url = rel->second.target;
        } else {
          note("Link relationship missing: " + std::string(id));
        }
      }
      inlineChildren(n, st, linkTag(url, attr(n, "w:anchor"), attr(n, "w:tgtFrame")));
    } else if (isOneOf(name,
                       {"w:ins", "w:moveTo", "w:smartTag", "w:customXml", "w:dir", "w:bdo"})) {
      inlineChildren(n, st, link);
    } else if (name == "w:sdt") {
      // A check-box content control shows only its state, and its content is not walked; "1" or
      // "true" count as checked, anything else as unchecked.
      const pugi::xml_node box = n.child("w:sdtPr").child("w14:checkbox");
      if (box) {
        if (visible(st)) {
          const std::string_view v = attr(box.child("w14:checked"), "w14:val");
          InlineFormat format;
          format.linkTag = effectiveLink(st, link);
          checkBox(v == "1" || v == "true", st, format);
        }
      } else {
        inlineChildren(n.child("w:sdtContent"), st, link);
      }
    } else if (name == "w:fldSimple") {
      const std::string instruction(attr(n, "w:instr"));
      const std::string* fieldLink = hyperlinkTag(instruction);
      if (!fieldLink && !st.fields.empty()) fieldLink = st.fields.back().linkTag;
      const std::size_t depth = st.fields.size();
      st.fields.push_back(Field{instruction, true, fieldLink});
      inlineChildren(n, st, link);
      // Fields left open inside the simple field end with it.
      while (st.fields.size() > depth) {
        if (!st.fields.back().inResult) --st.hiddenFields;
        st.fields.pop_back();
      }
    } else if (name == "w:bookmarkStart") {
      // Bookmarks become empty anchors only where content is shown.
      if (visible(st)) {
        const std::string markup = bookmarkAnchor(attr(n, "w:name"));
        if (!markup.empty()) writer(st).anchor(markup);
      }
    } else if (name == "mc:AlternateContent") {
      inlineChildren(alternative(n), st, link);
    } else if (name == "m:oMathPara" || name == "m:oMath") {
      // An equation keeps only its text, the m:t contents joined in order, with the enclosing link
      // but no run formatting.
      note("Equations are not converted");
      if (visible(st)) {
        std::string text;
        forEachDescendant(n, "m:t", [&](pugi::xml_node t) { text += t.child_value(); });
        InlineFormat format;
        format.linkTag = link;
        writer(st).text(format, text);
      }
    } else if (!isSilentMarker(name) &&
               !isOneOf(name, {"w:pPr", "w:smartTagPr", "mc:Choice", "mc:Fallback"})) {
      note("Unsupported element " + std::string(name));
    }
  }
}

// Turns run properties into the markup the page writes around the text, relative to the
// paragraph's formatting. Toggles switched on beyond the paragraph become elements. Differences in
// font, size, colours and caps, and toggles the run switches off, go into a span style. For
// example, a bold run in a plain paragraph gets strong, and a plain run in a bold paragraph gets a
// span with bold turned off.
InlineFormat Converter::runFormat(pugi::xml_node rPr, const std::string* link,
                                  const TextFormatting& paragraph) {
  InlineFormat f;
  f.linkTag = link;
  if (!rPr) return f;  // the paragraph's formatting, which its block carries
  TextFormatting run = paragraph;
  if (auto id = childVal(rPr, "w:rStyle")) {
    const StyleInfo* style = styles_.find(*id);
    if (!style) {
      note("Character style used but not defined: " + std::string(*id));
    } else {
      // A run in the Strong style is marked so that its bold is not written a second time as
      // strong.
      f.styleStrong = style->name == "Strong";
      styles_.applyCharacterStyle(*id, run);
    }
  }
  // Direct run properties are applied after the character style, so they override it.
  styles_.applyRunProperties(rPr, run);
  if (auto v = childVal(rPr, "w:vertAlign")) {
    // 1 for superscript, 2 for subscript, 0 for anything else.
    f.vertical = *v == "superscript" ? 1 : *v == "subscript" ? 2 : 0;
  }
  // Switched on beyond the paragraph: an element; switched off: the span's style.
  auto onBeyond = [](std::optional<bool> run, std::optional<bool> block) {
    // E.g. a bold run in a paragraph whose bold is unset gives true, and a bold run in a bold
    // paragraph gives false.
    return run.value_or(false) && !block.value_or(false);
  };
  f.strong = onBeyond(run.bold, paragraph.bold) && !f.styleStrong;
  f.em = onBeyond(run.italic, paragraph.italic);
  f.underline = onBeyond(run.underline, paragraph.underline);
  f.strike = onBeyond(run.strike, paragraph.strike);
  TextFormatting own;
  // Each value is kept only where it differs from the paragraph's, so values inherited from the
  // paragraph are not repeated on the span.
  own.fontFamily = run.fontFamily != paragraph.fontFamily ? run.fontFamily : std::nullopt;
  own.fontSizePt = run.fontSizePt != paragraph.fontSizePt ? run.fontSizePt : std::nullopt;
  own.color = run.color != paragraph.color ? run.color : std::nullopt;
  own.backgroundColor =
      run.backgroundColor != paragraph.backgroundColor ? run.backgroundColor : std::nullopt;
  auto changed = [](std::optional<bool> run, std::optional<bool> block) {
    // Caps differences are kept in both directions: true when the run turns caps on, false when it
    // turns them off.
    return run.value_or(false) != block.value_or(false) ? std::optional<bool>(run.value_or(false))
                                                        : std::nullopt;
  };
  own.caps = changed(run.caps, paragraph.caps);
  own.smallCaps = changed(run.smallCaps, paragraph.smallCaps);
  auto offBeyond = [](std::optional<bool> run, std::optional<bool> block) {
    // Only a toggle that is on in the paragraph and off in the run gives false; every other case
    // gives nothing.
    return block.value_or(false) && !run.value_or(false) ? std::optional<bool>(false)
                                                         : std::nullopt;
  };
  own.bold = offBeyond(run.bold, paragraph.bold);
  own.italic = offBeyond(run.italic, paragraph.italic);
  own.underline = offBeyond(run.underline, paragraph.underline);
  // Span styles are stored in spanStyles_ in the same way as link tags; an empty style leaves
  // spanStyle unset.
  if (std::string css = styleAttribute(own); !css.empty()) {
    f.spanStyle = &*spanStyles_.insert(std::move(css)).first;
  }
  return f;
}

void Converter::run(pugi::xml_node r, Story& st, const std::string* link) {
  // runFormat gets no link here. runContent sets the link for each child from effectiveLink,
  // because a field may begin or end inside the run.
  runContent(r, st, runFormat(r.child("w:rPr"), {}, st.paragraphFormat), link);
}

void Converter::runContent(pugi::xml_node parent, Story& st, const InlineFormat& baseFormat,
                           const std::string* elementLink) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view name = n.name();
    // Field characters and instructions count even where the field hides its content.
    if (name == "w:fldChar") {
      fieldChar(n, st, baseFormat);
      continue;
    }
    if (name == "w:instrText" || name == "w:delInstrText") {
      // Instruction text is gathered only while the innermost field is before its separator, and
      // it stops growing once it has reached 4096 characters.
      if (!st.fields.empty() && !st.fields.back().inResult) {
        for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling()) {
          if (st.fields.back().instruction.size() < 4096) st.fields.back().instruction += t.value();
        }
      }
      continue;
    }
    if (!visible(st)) continue;
    // A field's link applies from its separator to its end, which may lie inside this run.
    InlineFormat format = baseFormat;
    format.linkTag = effectiveLink(st, elementLink);
    if (name == "w:t") {
      for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling()) {
        std::string_view value = t.value();
        // A line end inside text is a space in Word, while the page keeps white space as
        // it stands: only a break element breaks the line.
        std::string spaced;
        // A copy is made only when the text holds a line end; otherwise the text is written as it
        // stands.
        if (value.find_first_of("\r\n") != std::string_view::npos) {
          spaced = value;
          std::replace_if(
              spaced.begin(), spaced.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
          value = spaced;
        }
        writer(st).text(format, value);
      }
    } else if (name == "w:tab" || name == "w:ptab") {
      writer(st).text(format, "\t");
    } else if (name == "w:br" || name == "w:cr") {
      const std::string_view type = attr(n, "w:type");
      // A break with no type, a text-wrapping break and a carriage return become br. Page and
      // column breaks are dropped without a note, and other types are noted.
      if (type.empty() || type == "textWrapping" || name == "w:cr") {
        writer(st).element(format, "<br>", false);
      } else if (type != "page" && type != "column") {
        note("Unsupported break type: " + std::string(type));
      }
    } else if (name == "w:noBreakHyphen") {
      writer(st).text(format, "\u2011");
    } else if (name == "w:softHyphen") {
      writer(st).text(format, "\u00AD");
    } else if (name == "w:sym") {
      const std::string_view hex = attr(n, "w:char");
      char32_t value = 0;
      // w:char is read as hexadecimal with up to six digits, e.g. "2A" gives 42, which
      // mapSymbolChar maps for the named font. A bad digit, or an empty or over-long value, gives
      // no mapping and a note. Six digits always fit in char32_t.
      bool ok = !hex.empty() && hex.size() <= 6;
      for (char c : hex) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) ok = false;
        value = value * 16 + static_cast<char32_t>(digit < 0 ? 0 : digit);
      }
      const auto mapped = ok ? mapSymbolChar(attr(n, "w:font"), value) : std::nullopt;
      if (mapped) {
        std::string text;
        appendUtf8(text, *mapped);
        writer(st).text(format, text);
      } else {
        // At most eight characters of the value go into the note.
        note("Symbol character not mapped: " + std::string(attr(n, "w:font")) + " " +
             std::string(hex.substr(0, 8)));
      }
    } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
      noteReference(n, name == "w:endnoteReference", st, format);
    } else if (name == "w:drawing") {
      drawing(n, st, format);
    } else if (name == "w:pict" || name == "w:object") {
      vmlPicture(n, st, format);
    } else if (name == "mc:AlternateContent") {
      // The chosen branch of alternative content keeps the same base format and link.
      runContent(alternative(n), st, baseFormat, elementLink);
    } else if (name == "w:ruby") {
      // Only the base text of ruby is shown, and the guide text is dropped; each base run gets its
      // own formatting.
      for (pugi::xml_node r = n.child("w:rubyBase").child("w:r"); r; r = r.next_sibling("w:r")) {
        runContent(r, st, runFormat(r.child("w:rPr"), {}, st.paragraphFormat), elementLink);
      }
    } else if (!isOneOf(name, {"w:rPr", "w:delText", "w:lastRenderedPageBreak", "w:footnoteRef",
                               "w:endnoteRef", "w:separator", "w:continuationSeparator",
                               "w:annotationRef", "w:commentReference", "w:pgNum", "w:dayShort",
                               "w:dayLong", "w:monthShort", "w:monthLong", "w:yearShort",
                               "w:yearLong"})) {
      note("Unsupported element " + std::string(name));
    }
  }
}

// Tracks complex fields on st.fields. begin pushes a field in its instruction part and raises
// hiddenFields; separate moves it into its result and lowers the count; end pops it, lowering the
// count only if it never reached its separator. This keeps hiddenFields equal to the number of
// fields still in their instruction part.
void Converter::fieldChar(pugi::xml_node fldChar, Story& st, const InlineFormat& format) {
  const std::string_view type = attr(fldChar, "w:fldCharType");
  if (type == "begin") {
    // A check-box form field shows its state where the field starts.
    if (const pugi::xml_node box = fldChar.child("w:ffData").child("w:checkBox");
        box && visible(st)) {
      const pugi::xml_node checked = box.child("w:checked");
      checkBox(checked ? toggleOn(checked) : toggleOn(box.child("w:default")), st, format);
    }
    st.fields.push_back(Field{});
    ++st.hiddenFields;
  } else if (type == "separate") {
    // A stray separator is noted and ignored, so a field is never separated twice.
    if (st.fields.empty() || st.fields.back().inResult) {
      note("Field separator without a field start");
      return;
    }
    Field& field = st.fields.back();
    field.inResult = true;
    --st.hiddenFields;
    // A separated field links with its own HYPERLINK instruction, or else with the link of the
    // field it sits in; e.g. a field inside a HYPERLINK field's result keeps that link.
    const std::string* inherited =
        st.fields.size() >= 2 ? st.fields[st.fields.size() - 2].linkTag : nullptr;
    const std::string* own = hyperlinkTag(field.instruction);
    field.linkTag = own ? own : inherited;
  } else if (type == "end") {
    // A stray end is noted and ignored, so the stack is never popped while empty.
    if (st.fields.empty()) {
      note("Field end without a field start");
      return;
    }
    if (!st.fields.back().inResult) --st.hiddenFields;
    st.fields.pop_back();
  }
}

const std::string* Converter::hyperlinkTag(const std::string& instruction) {
  // HYPERLINK "url" \l "bookmark" \t "frame" \o "tip"; other switches take no argument.
  std::vector<std::string> words;
  const std::string& s = instruction;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n') {
      ++i;
    } else if (s[i] == '"') {
      const auto close = s.find('"', i + 1);
      words.push_back(
          s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
      i = close == std::string::npos ? s.size() : close + 1;
    } else {
      std::size_t j = i;
      while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '"') ++j;
      words.push_back(s.substr(i, j - i));
      i = j;
    }
  }
  // The first word must be HYPERLINK, in any case. The first word that is not a switch becomes the
  // URL; \l and \t take the next word as anchor and frame; \o skips its tip; a switch with no word
  // after it is ignored.
  if (words.empty() || asciiLower(words[0]) != "hyperlink") return nullptr;
  std::string url, anchor, frame;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string word = asciiLower(words[i]);
    const bool hasArgument = i + 1 < words.size();
    if (word == "\\l" && hasArgument) {
      anchor = words[++i];
    } else if (word == "\\t" && hasArgument) {
      frame = words[++i];
    } else if (word == "\\o" && hasArgument) {
      ++i;
    } else if (!word.starts_with("\\") && url.empty()) {
      url = words[i];
    }
  }
  if (url.empty() && anchor.empty()) return nullptr;
  return linkTag(url, anchor, frame);
}

// An empty anchor for a bookmark, once per name; "_GoBack" (the last edit position) is
// no bookmark a reader made.
std::string Converter::bookmarkAnchor(std::string_view name) {
  // Each name gives one anchor only, so repeated bookmarks do not produce duplicate ids.
  if (name.empty() || name == "_GoBack" || bookmarks_.contains(name)) return {};
  bookmarks_.emplace(name);
  std::string markup = "<a id=\"";
  appendEscaped(markup, name, true);
  markup += "\"></a>";
  return markup;
}

void Converter::checkBox(bool checked, Story& st, const InlineFormat& format) {
  writer(st).element(
      format, checked ? "<input type=\"checkbox\" checked>" : "<input type=\"checkbox\">", true);
}

void Converter::noteReference(pugi::xml_node ref, bool endnote, Story& st,
                              const InlineFormat& format) {
  const std::string id(attr(ref, "w:id"));
  const std::string kind = endnote ? "endnote" : "footnote";
  const int number = ++noteReferences_;
  std::string markup = "<sup><a href=\"#";
  appendEscaped(markup, kind + "-" + id, true);
  markup += "\" id=\"";
  appendEscaped(markup, kind + "-ref-" + id, true);
  markup += "\">[" + std::to_string(number) + "]</a></sup>";
  // The reference is its own sup and a: not inside a link or another sup.
  InlineFormat plain = format;
  plain.linkTag = nullptr;
  plain.vertical = 0;
  writer(st).element(plain, markup, true);
  const std::string key = kind + ":" + id;
  if (!notesSeen_.contains(key)) {
    notesSeen_.insert(key);
    noteOrder_.push_back({endnote, id});
  }
}

}  // namespace orvane::word::docx_html
