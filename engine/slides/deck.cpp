#include "slides/deck.h"

#include "containers/xml_text.h"
#include "containers/zip_package.h"
#include "slides/package_access.h"
#include "slides/shape_tree.h"
#include "slides/text_splice.h"

namespace orvane::slides {
namespace {

// A ZIP package that holds a presentation; a renamed .docx or .xlsx is refused here
// rather than shown as an empty deck.
zip::Package openPresentationPackage(std::vector<uint8_t> bytes) {
  zip::Package package = zip::Package::load(std::move(bytes));
  if (!package.contains(kPresentationPart)) {
    throw SlidesError("不是演示文稿（缺少 ppt/presentation.xml）");
  }
  return package;
}

}  // namespace

struct OpenDeck::State {
  explicit State(zip::Package opened) : package(std::move(opened)) {}
  zip::Package package;
  DeckContext context;
  std::vector<std::string> parts;
  std::vector<SlideRecord> texts;                  // runs and background colour only
  std::vector<std::optional<SlideRecord>> drawn;   // assembled when first asked for
};

OpenDeck::OpenDeck(std::vector<uint8_t> bytes, const TextMeasurer* measurer)
    : state_(std::make_unique<State>(openPresentationPackage(std::move(bytes)))) {
  auto& s = *state_;
  std::tie(s.context.W, s.context.H) = readSlideSize(s.package);
  s.context.zip = &s.package;
  s.context.measurer = measurer;
  s.parts = presentationSlideParts(s.package);
  s.texts.reserve(s.parts.size());
  for (const auto& part : s.parts) {
    s.context.slideNumber = static_cast<int>(s.texts.size()) + 1;
    s.texts.push_back(assembleSlide(s.context, part, true));
  }
  s.drawn.resize(s.parts.size());
}

OpenDeck::~OpenDeck() = default;
OpenDeck::OpenDeck(OpenDeck&&) noexcept = default;
OpenDeck& OpenDeck::operator=(OpenDeck&&) noexcept = default;

double OpenDeck::W() const { return state_->context.W; }
double OpenDeck::H() const { return state_->context.H; }
std::size_t OpenDeck::size() const { return state_->parts.size(); }
const std::vector<std::string>& OpenDeck::parts() const { return state_->parts; }
const std::vector<std::string>& OpenDeck::runs(std::size_t index) const {
  return state_->texts.at(index).runs;
}
const std::string& OpenDeck::bgColor(std::size_t index) const {
  return state_->texts.at(index).bgColor;
}

const SlideRecord& OpenDeck::slide(std::size_t index) {
  auto& s = *state_;
  auto& drawn = s.drawn.at(index);
  if (!drawn) {
    s.context.slideNumber = static_cast<int>(index) + 1;
    drawn = assembleSlide(s.context, s.parts[index]);
  }
  return *drawn;
}

Deck openDeck(std::vector<uint8_t> bytes, const TextMeasurer* measurer) {
  OpenDeck open(std::move(bytes), measurer);
  Deck deck;
  deck.W = open.W();
  deck.H = open.H();
  deck.parts = open.parts();
  deck.slides.reserve(open.size());
  for (std::size_t i = 0; i < open.size(); ++i) deck.slides.push_back(open.slide(i));
  return deck;
}

std::vector<uint8_t> replaceSlideTexts(std::vector<uint8_t> bytes,
                                       const std::vector<std::vector<std::string>>& runsPerSlide) {
  zip::Package package = openPresentationPackage(std::move(bytes));
  DeckContext context;
  context.zip = &package;
  const auto parts = presentationSlideParts(package);
  for (size_t i = 0; i < parts.size() && i < runsPerSlide.size(); ++i) {
    const std::string source = package.readText(parts[i]);
    const auto doc = xml::Document::parse(source);
    // A part that was only partly read keeps its bytes: writing back the partial tree
    // would drop whatever followed the fault.
    if (doc.hasParserError()) continue;
    const auto layout = readRels(package, parts[i]).byType["slideLayout"];
    static const PlaceholderGeoMap kNone;
    const auto& placeholders = layout.empty() ? kNone : placeholderGeoMap(context, layout, true);
    const auto texts = selectEditableTexts(context, doc, placeholders);
    const auto& runs = runsPerSlide[i];
    std::vector<TextReplacement> changes;
    for (size_t k = 0; k < texts.size() && k < runs.size(); ++k) {
      std::string text = xml::safeText(runs[k], {.verticalTab = " "});
      if (texts[k].textContent() == text) continue;
      changes.push_back({texts[k], std::move(text)});
    }
    // An unchanged slide keeps its exact bytes, a changed one every byte around its
    // changed texts; the tree is written out whole only when a text cannot be spliced in.
    if (changes.empty()) continue;
    auto spliced = spliceTexts(source, changes);
    if (!spliced) {
      for (auto& c : changes) c.element.setTextContent(c.text);
      spliced = doc.serialize();
    }
    package.put(parts[i], *spliced);
  }
  return package.generate(zip::Method::Deflate);
}

}  // namespace orvane::slides
