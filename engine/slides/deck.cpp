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

Deck openDeck(std::vector<uint8_t> bytes, const TextMeasurer* measurer) {
  const zip::Package package = openPresentationPackage(std::move(bytes));
  Deck deck;
  std::tie(deck.W, deck.H) = readSlideSize(package);
  DeckContext context;
  context.zip = &package;
  context.W = deck.W;
  context.H = deck.H;
  context.measurer = measurer;
  deck.parts = presentationSlideParts(package);
  deck.slides.reserve(deck.parts.size());
  for (const auto& part : deck.parts) {
    context.slideNumber = static_cast<int>(deck.slides.size()) + 1;
    deck.slides.push_back(assembleSlide(context, part));
  }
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
