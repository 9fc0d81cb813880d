/*
 * Adds list definitions to a .docx numbering part while the package is saved. The first add loads
 * the part that the main document's relationships name. If there is none, it plans a new empty
 * part beside the main document. Loading records the highest w:numId and w:abstractNumId, and the
 * per-level formats and texts of each definition that no style ties. Each add takes the next
 * instance id, points it at a recorded definition whose levels fit or at a new one, and buffers
 * the XML. written splices the buffers into the part's unparsed text, so the existing bytes stay
 * as they were.
 */
#include "word/docx_patch_numbering.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <string_view>

#include "word/docx_list_definition.h"
#include "word/docx_package_parts.h"
#include "word/xml_spans.h"

namespace orvane::word {
namespace {

constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr long long kMaxId = 1'000'000'000;  // ids beyond this are not worth continuing
// w:ilvl runs from 0 to 8, so nine levels are tracked for each definition.
constexpr std::size_t kMaxLevels = 9;

// Parses a decimal id and gives -1 when no number can be read at the start of the value, so a
// missing attribute also counts as invalid.
long long idOf(pugi::xml_attribute a) {
  const std::string_view v = a.value();
  long long n = -1;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  return r.ec == std::errc() ? n : -1;
}

// Whether the start tag declares the w prefix for the main namespace, which the added
// definitions use.
bool declaresMainPrefix(std::string_view tag) {
  // XML allows either quote around the namespace URI, so both spellings of the declaration are
  // tried.
  for (const char quote : {'"', '\''}) {
    const std::string declaration =
        "xmlns:w=" + std::string(1, quote) + std::string(kMainNs) + quote;
    if (tag.find(declaration) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

NumberingPatch::NumberingPatch(const zip::Package& zip, const DocxPackage& package,
                               std::string mainPath)
    : zip_(zip), package_(package), mainPath_(std::move(mainPath)) {}

bool NumberingPatch::load() {
  for (const auto& [id, rel] : package_.relationships(mainPath_)) {
    if (rel.type != "numbering" || rel.external) continue;
    const auto path = package_.findEntry(rel.target);
    if (!path || !zip_.contains(*path)) continue;
    path_ = *path;
    text_ = zip_.readText(path_);
    return readExisting();
  }
  // None yet: a part of its own beside the main document.
  const auto slash = mainPath_.rfind('/');
  // The new part is named numbering.xml first, then numbering1.xml up to numbering99.xml. If all
  // are taken, load fails and no list gets a numbering id.
  const std::string folder = slash == std::string::npos ? "" : mainPath_.substr(0, slash + 1);
  path_ = folder + "numbering.xml";
  for (int k = 1; zip_.contains(path_) && k < 100; ++k) {
    path_ = folder + "numbering" + std::to_string(k) + ".xml";
  }
  if (zip_.contains(path_)) return false;
  // The new part declares the w prefix that the added definitions use. findInsertionPoints then
  // places both buffers before its end tag.
  text_ = std::string(parts::kDeclaration) + "<w:numbering xmlns:w=\"" + std::string(kMainNs) +
          "\"></w:numbering>";
  created_ = true;
  return true;
}

bool NumberingPatch::readExisting() {
  const std::size_t root = nextTag(text_, 0);
  if (root == std::string::npos || tagName(text_, root) != "w:numbering") return false;
  const std::size_t rootEnd = startTagEnd(text_, root);
  if (rootEnd == std::string::npos) return false;
  if (!declaresMainPrefix(std::string_view(text_).substr(root, rootEnd - root))) return false;
  if (text_[rootEnd - 2] == '/') {  // <w:numbering …/>: given an end tag to insert before
    text_ = text_.substr(0, rootEnd - 2) + "></w:numbering>" + text_.substr(rootEnd);
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8)) {
    return false;
  }
  const pugi::xml_node numbering = doc.document_element();
  for (pugi::xml_node n = numbering.first_child(); n; n = n.next_sibling()) {
    const std::string_view name = n.name();
    if (name == "w:num") {
      const long long id = idOf(n.attribute("w:numId"));
      // An unreadable or out-of-range id stops the load, since a new id could not be chosen above
      // it.
      if (id < 0 || id >= kMaxId) return false;
      maxNum_ = std::max(maxNum_, id);
      continue;
    }
    if (name != "w:abstractNum") continue;
    const long long id = idOf(n.attribute("w:abstractNumId"));
    if (id < 0 || id >= kMaxId) return false;
    maxAbstract_ = std::max(maxAbstract_, id);
    // A definition tied to styles (headings, a list style) is not one to reuse.
    if (n.child("w:numStyleLink") || n.child("w:styleLink")) continue;
    Abstract a{static_cast<int>(id), std::vector<std::string>(kMaxLevels),
               std::vector<std::string>(kMaxLevels)};
    bool styled = false;
    for (pugi::xml_node lvl = n.child("w:lvl"); lvl; lvl = lvl.next_sibling("w:lvl")) {
      const long long k = idOf(lvl.attribute("w:ilvl"));
      if (k < 0 || k >= static_cast<long long>(kMaxLevels)) continue;
      // One level that names a paragraph style keeps the whole definition out of reuse.
      if (lvl.child("w:pStyle")) styled = true;
      a.formats[k] = lvl.child("w:numFmt").attribute("w:val").value();
      a.texts[k] = lvl.child("w:lvlText").attribute("w:val").value();
    }
    if (!styled) known_.push_back(std::move(a));
  }
  return true;
}

const NumberingPatch::Abstract* NumberingPatch::suitable(
    const std::vector<ListLevel>& levels) const {
  for (const Abstract& a : known_) {
    // A definition fits when every level with a set format matches it. For a decimal first level,
    // the format must be equal and lvlText must hold %1; a bullet level only needs some text.
    // Levels with no format match anything, and an empty levels list never fits.
    bool fits = !levels.empty();
    for (std::size_t k = 0; fits && k < levels.size() && k < kMaxLevels; ++k) {
      const std::string& format = levels[k].format;
      if (format.empty()) continue;
      fits =
          a.formats[k] == format &&
          (format == "bullet" ? !a.texts[k].empty()
                              : a.texts[k].find("%" + std::to_string(k + 1)) != std::string::npos);
    }
    if (fits) return &a;
  }
  return nullptr;
}

// Returns the w:numId for the list's paragraphs, or nothing when the part could not be loaded or
// the ids ran out. The first call does the loading and finds the insertion points.
std::optional<int> NumberingPatch::add(const std::vector<ListLevel>& levels) {
  if (!loaded_) {
    loaded_ = true;
    usable_ = load() && findInsertionPoints();
  }
  if (!usable_ || maxNum_ + 1 >= kMaxId || maxAbstract_ + 1 >= kMaxId) return std::nullopt;
  const int numId = static_cast<int>(++maxNum_);
  std::string num = "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"";
  if (const Abstract* a = suitable(levels)) {
    // Another instance of a shared definition would continue its numbers: this one restarts.
    num += std::to_string(a->id) + "\"/>";
    // Only numbered levels restart. For the levels {decimal starting at 3, bullet}, this writes
    // one override: ilvl 0 starting at 3.
    for (std::size_t k = 0; k < levels.size() && k < kMaxLevels; ++k) {
      if (levels[k].format.empty() || levels[k].format == "bullet") continue;
      num += "<w:lvlOverride w:ilvl=\"" + std::to_string(k) + "\"><w:startOverride w:val=\"" +
             std::to_string(levels[k].start) + "\"/></w:lvlOverride>";
    }
  } else {
    const int abstractId = static_cast<int>(++maxAbstract_);
    abstracts_ += abstractListDefinition(abstractId, levels);
    num += std::to_string(abstractId) + "\"/>";
    // Later lists of the same kinds share it.
    Abstract added{abstractId, std::vector<std::string>(kMaxLevels),
                   std::vector<std::string>(kMaxLevels)};
    for (std::size_t k = 0; k < levels.size() && k < kMaxLevels; ++k) {
      added.formats[k] = levels[k].format;
      // The recorded texts follow what suitable checks. A decimal at level 1 becomes %2., so a
      // later decimal list finds this definition.
      added.texts[k] = levels[k].format == "bullet" ? "•" : "%" + std::to_string(k + 1) + ".";
    }
    known_.push_back(std::move(added));
  }
  nums_ += num + "</w:num>";
  return numId;
}

// The schema puts every abstract definition before the instances, and the instances before
// w:numIdMacAtCleanup.
bool NumberingPatch::findInsertionPoints() {
  const std::string_view text = text_;
  const std::size_t root = nextTag(text, 0);
  if (root == std::string::npos) return false;
  std::size_t firstNum = std::string::npos, cleanup = std::string::npos, end = std::string::npos;
  // Walks only the root's children, skipping over each whole element, until it reaches the root's
  // end tag.
  for (std::size_t at = startTagEnd(text, root); at != std::string::npos;) {
    const std::size_t lt = nextTag(text, at);
    if (lt == std::string::npos) return false;
    if (text[lt + 1] == '/') {
      end = lt;
      break;
    }
    const std::string_view name = tagName(text, lt);
    if (name == "w:num" && firstNum == std::string::npos) firstNum = lt;
    if (name == "w:numIdMacAtCleanup" && cleanup == std::string::npos) cleanup = lt;
    at = elementEnd(text, lt);
  }
  if (end == std::string::npos) return false;
  numsAt_ = cleanup != std::string::npos ? cleanup : end;
  // With no w:num, firstNum is npos and the definitions go where the instances go. min keeps
  // abstractsAt_ at or before numsAt_, which the splice in written relies on.
  abstractsAt_ = std::min(firstNum, numsAt_);
  return true;
}

std::optional<NumberingPatch::Written> NumberingPatch::written() const {
  // Nothing is written unless add produced an instance; a new definition is only ever added
  // together with one.
  if (nums_.empty()) return std::nullopt;
  const std::string_view text = text_;
  Written out{path_, {}, created_};
  out.text.reserve(text.size() + abstracts_.size() + nums_.size());
  // Both offsets index the unchanged text_, so the pieces are appended in text order around the
  // two buffers.
  out.text.append(text.substr(0, abstractsAt_));
  out.text += abstracts_;
  out.text.append(text.substr(abstractsAt_, numsAt_ - abstractsAt_));
  out.text += nums_;
  out.text.append(text.substr(numsAt_));
  return out;
}

}  // namespace orvane::word
