#pragma once
// Access to a .pptx package: slide size, slide list, relationships, target paths and
// pictures as data URIs.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "containers/zip_package.h"
#include "slides/slide_model.h"

namespace orvane::slides {

// The relationships of one part, targets resolved to package paths. External
// relationships are left out: nothing outside the package is ever followed.
struct RelMap {
  std::map<std::string, std::string> byId;      // "rId2" → "ppt/media/image1.png"
  std::map<std::string, std::string> byType;    // "slideLayout" → first target of that type
  std::map<std::string, std::string> typeById;  // "rId2" → "image"
};

inline constexpr std::string_view kPresentationPart = "ppt/presentation.xml";

// Slide width and height, EMU, from the presentation part; 12192000 × 6858000 when it
// or its sldSz is missing.
std::pair<double, double> readSlideSize(const zip::Package& package);

// Entries named ppt/slides/slideN.xml (exact case), ascending by N as a number.
std::vector<std::string> listSlideParts(const zip::Package& package);

// Slides in the presentation's own order: the sldIdLst of the presentation part through
// its relationships. When that list is missing, empty or broken (an unknown id, a
// target that is no entry or is not a slide, a part listed twice), listSlideParts.
std::vector<std::string> presentationSlideParts(const zip::Package& package);

// A relationship target as a package path, against the directory of its source part.
std::string resolveTarget(std::string_view baseDir, std::string_view target);

// The relationships of `partName`; empty maps when it has no relationships part.
RelMap readRels(const zip::Package& package, std::string_view partName);

// The entry as text, or nothing when the package lacks it.
std::optional<std::string> readPart(const zip::Package& package, std::string_view partName);

// A picture part as "data:image/TYPE;base64,…"; empty for a missing part or a type
// outside the picture types a page may show. Cached in the context.
const std::string& imageDataUrl(DeckContext& context, const std::string& partName);

// Repeated copies of pictures in one deck stop at this many bytes; pictures past it are
// not drawn rather than growing memory without bound.
inline constexpr std::size_t kRepeatedPictureBudget = std::size_t{512} << 20;

// imageDataUrl for a slide record: the first use of a picture is free, each further use
// is charged against the budget, and gives the empty string once it is spent.
std::string pictureForRecord(DeckContext& context, const std::string& partName);

// Charges the pictures of records copied from a shared layer (decoration) the same way,
// clearing those over the budget.
void chargeCopiedPictures(DeckContext& context, std::vector<ShapeRecord>& shapes);

}  // namespace orvane::slides
