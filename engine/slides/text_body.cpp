/*
 * Reads a shape's text body into styled paragraphs and hands them to layoutText. readTextBody
 * builds list and body properties by overlaying, in order, what the layout and master pass down,
 * the shape style's font reference, a table cell's look, and the body's own lstStyle and bodyPr.
 * Each paragraph then takes its level's properties with its pPr on top, and each run takes its
 * paragraph's run defaults with its rPr on top. A BodyReader, holding the master of the context's
 * text layout, turns run properties into TextSpans, resolves field text and derives each bullet
 * from the runs already read.
 */
#include "slides/text_body.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "slides/colors.h"
#include "slides/text_layout.h"
#include "slides/text_style.h"
#include "slides/utf8_walk.h"
#include "word/symbol_fonts.h"

namespace orvane::slides {
namespace {

constexpr std::string_view kDefaultColor = "#1A2233";

// Encodes one code point as UTF-8 in one to four bytes; U+25A0 is below 0x10000, so it becomes the
// three bytes E2 96 A0.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A direct child of that local name: the text body's parts sit at fixed depths, and
// searching all descendants would walk every paragraph again.
std::optional<Element> child(const Element& parent, std::string_view localName) {
  for (const Element& c : parent.children())
    if (c.localName() == localName) return c;
  return std::nullopt;
}

class BodyReader {
 public:
  // master_ stays empty when the text layout has no recorded master, and typefaces are then
  // resolved with an empty master.
  BodyReader(DeckContext& context) : context_(context) {
    if (auto hit = context.masterOfLayout.find(context.textLayout);
        hit != context.masterOfLayout.end())
      master_ = hit->second;
  }

  TextSpan spanOf(const RunProps& props, std::string_view text) {
    TextSpan span;
    // Sizes are in hundredths of a point: the 1800 default gives 18 pt.
    span.size = props.size.value_or(1800) / 100;
    span.bold = props.bold.value_or(false);
    span.italic = props.italic.value_or(false);
    span.underline = props.underline.value_or(false);
    span.strike = props.strike.value_or(false);
    span.color = props.color.value_or(std::string(kDefaultColor));
    const std::string latin = resolveTypeface(context_, master_, props.latin.value_or("+mn-lt"));
    const std::string eastAsian =
        resolveTypeface(context_, master_, props.eastAsian.value_or("+mn-ea"));
    span.font = latin;
    span.fontEastAsian = eastAsian;
    // The baseline is in thousandths of a percent of the size and is taken before the size
    // shrinks: 30000 at 18 pt shifts by 5.4 and draws at 12 pt.
    if (const double shift = props.baseline.value_or(0); shift != 0) {
      span.baselineShift = span.size * shift / 100000;
      span.size *= 2.0 / 3;  // super- and subscripts are drawn smaller
    }
    return span;
  }

  // The bullet of a paragraph as drawn, after its runs are known.
  TextSpan bulletOf(const ParaProps& para, const StyledParagraph& p) {
    // The bullet looks like the paragraph's first run, or like its end style when it has no runs,
    // minus underline, strike and shift; a paragraph without a bullet still gets this style, with
    // empty text.
    TextSpan bullet = p.runs.empty() ? p.endStyle : p.runs.front().style;
    bullet.text.clear();
    bullet.underline = bullet.strike = false;
    bullet.baselineShift = 0;
    if (!para.bullet) return bullet;
    // A missing percent leaves the size as it is.
    bullet.size *= para.bulletSizePercent.value_or(100000) / 100000;
    if (para.bulletColor && !para.bulletColor->empty()) bullet.color = *para.bulletColor;
    std::string face;
    if (para.bulletFont && !para.bulletFont->empty())
      face = resolveTypeface(context_, master_, *para.bulletFont);
    switch (para.bullet->kind) {
      case Bullet::Kind::None:
        break;
      case Bullet::Kind::Char: {
        const char32_t c = decodeOne(para.bullet->character);
        // Symbol-font bullets (Wingdings' ■ is "n") are shown by their Unicode character.
        if (auto mapped = face.empty() ? std::nullopt : word::mapSymbolChar(face, c)) {
          bullet.text = utf8(*mapped);
          // With both faces cleared, the mapped character is not drawn in the symbol font it was
          // mapped from.
          bullet.font.clear();
          bullet.fontEastAsian.clear();
        } else {
          bullet.text = para.bullet->character;
          if (!face.empty()) bullet.font = face;
        }
        break;
      }
      case Bullet::Kind::AutoNumber:
        bullet.text = "#";  // numbered once the paragraphs are counted
        if (!face.empty()) bullet.font = face;
        break;
      case Bullet::Kind::Picture:
        bullet.text = "\u2022";  // the picture is shown as a dot
        bullet.font.clear();
        bullet.fontEastAsian.clear();
        break;
    }
    return bullet;
  }

  std::string fieldText(const Element& fld) {
    const std::string type(attrText(fld, "type"));
    const auto t = firstByLocalName(fld, "t");
    const std::string stored = t ? t->textContent() : "";
    // A slide number of 0 or less falls back to the text stored in the field.
    if (type == "slidenum" && context_.slideNumber > 0) return std::to_string(context_.slideNumber);
    // Any type starting with datetime is redrawn from the context's day, or from today's local
    // date when the context has none; the stored text only picks the form.
    if (type.starts_with("datetime")) {
      return dateFieldText(context_.today.empty() ? todayText() : context_.today, stored);
    }
    return stored;
  }

  std::string master_;

 private:
  DeckContext& context_;
};

// The shape style's font reference: the colour and typeface its text starts from.
RunProps styleFont(DeckContext& context, const Element& shape) {
  RunProps out;
  const auto style = child(shape, "style");
  const auto fontRef = style ? child(*style, "fontRef") : std::nullopt;
  // Without a style or a fontRef the result is empty and adds nothing when overlaid.
  if (!fontRef) return out;
  out.color = resolveColor(context, fontRef);
  const auto idx = attrText(fontRef, "idx");
  // major and minor pick the major or minor theme font references; any other idx sets only the
  // colour.
  if (idx == "major") out.latin = "+mj-lt", out.eastAsian = "+mj-ea";
  if (idx == "minor") out.latin = "+mn-lt", out.eastAsian = "+mn-ea";
  return out;
}

}  // namespace

std::string todayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // Sixteen bytes hold the ten characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

std::string dateFieldText(const std::string& day, std::string_view stored) {
  int y = 0, m = 0, d = 0;
  // A day that does not parse as three numbers leaves the stored text as it is.
  if (std::sscanf(day.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return std::string(stored);
  char text[48];
  // Numbers are not zero-padded, so 2026-03-05 gives 2026年3月5日 or 3/5/2026.
  if (stored.find("年") != std::string_view::npos) {
    std::snprintf(text, sizeof text, "%d年%d月%d日", y, m, d);
  } else {
    std::snprintf(text, sizeof text, "%d/%d/%d", m, d, y);
  }
  return text;
}

TextBlock readTextBody(DeckContext& context, const Element& shape, const Element& txBody,
                       const std::optional<Element>& ph, double width, double height,
                       const CellText* cell) {
  std::string phType, phIndex;
  if (ph) {
    phType = ph->attribute("type") ? std::string(*ph->attribute("type")) : "";
    phIndex = std::string(attrText(ph, "idx"));
    // A placeholder naming neither a type nor an idx is taken as a body placeholder.
    if (phType.empty() && phIndex.empty()) phType = "body";
  }
  InheritedText inherited = inheritedText(context, context.textLayout, phType, phIndex);
  ListStyle list = inherited.list;
  const RunProps fromStyle = styleFont(context, shape);
  // Later overlays win: the shape style's font sits above what is inherited, a cell's look sits
  // above that, and the body's own lstStyle, applied after this loop, sits above all.
  for (ParaProps& level : list.levels) {
    level.runDefaults.overlay(fromStyle);
    if (cell) level.runDefaults.overlay(cell->look);
  }
  list.overlay(readListStyle(context, child(txBody, "lstStyle")));
  BodyProps body = inherited.body;
  body.overlay(readBodyProps(child(txBody, "bodyPr")));
  // A cell's body properties come last, so its margins replace the insets from bodyPr.
  if (cell) body.overlay(cell->body);

  BodyReader reader(context);
  std::vector<StyledParagraph> paragraphs;
  for (const Element& p : outermostByLocalName(txBody, "p")) {
    const auto pPr = child(p, "pPr");
    // lvl is clamped into 0 to 8 before it picks a list level.
    int level = static_cast<int>(std::clamp(numAttr(pPr, "lvl"), 0.0, 8.0));
    ParaProps para = list.levels[static_cast<std::size_t>(level)];
    if (pPr) para.overlay(readParaProps(context, *pPr));

    StyledParagraph styled;
    styled.level = level;
    for (const Element& run : p.children()) {
      const auto name = run.localName();
      // Only runs, fields and line breaks carry text; pPr and any other children are skipped.
      if (name != "r" && name != "fld" && name != "br") continue;
      RunProps props = para.runDefaults;
      if (const auto rPr = child(run, "rPr")) {
        props.overlay(readRunProps(context, *rPr));
      }
      std::string text;
      if (name == "br") {
        text = "\n";
      } else if (name == "fld") {
        text = reader.fieldText(run);
      } else if (const auto t = child(run, "t")) {
        text = t->textContent();
      }
      TextSpan look = reader.spanOf(props, text);
      // The third field is set for any caps value other than none.
      styled.runs.push_back(
          {std::move(text), std::move(look), props.caps.value_or("none") != "none"});
    }
    // The end-of-paragraph properties style an empty paragraph and the bullet of a paragraph
    // without runs.
    RunProps endProps = para.runDefaults;
    if (const auto end = child(p, "endParaRPr")) {
      endProps.overlay(readRunProps(context, *end));
    }
    styled.endStyle = reader.spanOf(endProps, "");
    // bulletOf reads both para and the runs, so it must run before para is moved into
    // styled.props.
    styled.bullet = reader.bulletOf(para, styled);
    styled.props = std::move(para);
    paragraphs.push_back(std::move(styled));
  }
  return layoutText(std::move(paragraphs), body, width, height, context.measurer);
}

}  // namespace orvane::slides
