#include "slides/legacy_ppt_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "containers/compound_file.h"
#include "slides/ppt_drawing.h"
#include "slides/ppt_records.h"
#include "text/text_codec.h"

namespace orvane::slides {
namespace {

using ppt::decodeAtom;
using ppt::kTextBytesAtom;
using ppt::kTextCharsAtom;
using ppt::listRecords;
using ppt::PptRecord;
using ppt::Stream;

// Record types of the presentation stream.
constexpr uint16_t kDocument = 1000;
constexpr uint16_t kDocumentAtom = 1001;
constexpr uint16_t kSlide = 1006;
constexpr uint16_t kSlidePersistAtom = 1011;
constexpr uint16_t kTextHeaderAtom = 3999;
constexpr uint16_t kStyleTextPropAtom = 4001;
constexpr uint16_t kSlideListWithText = 4080;
constexpr uint16_t kUserEditAtom = 4085;
constexpr uint16_t kCurrentUserAtom = 4086;
constexpr uint16_t kPersistPairs = 6001;
constexpr uint16_t kPersistDirectoryAtom = 6002;
constexpr uint16_t kCryptSession10Container = 12052;

constexpr uint32_t kEncryptedHeaderToken = 0xF3D1C4DF;
constexpr uint16_t kFileVersion97 = 0x03F4;
constexpr int kMaxTextDepth = 16;
// Longer edit chains than this are taken as broken (each edit is at least 36 bytes, so a
// real file this long would be huge; the bound keeps a crafted loop from running on).
constexpr std::size_t kMaxEdits = 100000;

constexpr double kDefaultW = 9144000, kDefaultH = 6858000;

// ---- Text atoms ----------------------------------------------------------------------

bool isTrimSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// Splits at CR, VT and BEL; drops control characters, turns no-break spaces into spaces,
// trims, and keeps the non-empty pieces.
void splitSlideText(const std::u32string& text, std::vector<std::string>& lines) {
  std::u32string piece;
  auto flush = [&] {
    std::size_t a = 0, b = piece.size();
    while (a < b && isTrimSpace(piece[a])) ++a;
    while (b > a && isTrimSpace(piece[b - 1])) --b;
    if (a < b) {
      std::string line;
      for (std::size_t i = a; i < b; ++i) text::appendUtf8(line, piece[i]);
      lines.push_back(std::move(line));
    }
    piece.clear();
  };
  for (char32_t c : text) {
    if (c == 0x0D || c == 0x0B || c == 0x07) {
      flush();
    } else if (c <= 0x08 || (c >= 0x0E && c <= 0x1F)) {
      continue;
    } else {
      piece.push_back(c == 0xA0 ? U' ' : c);
    }
  }
  flush();
}

// Every text atom of a slide's body, nested containers included down to the depth limit.
void collectSlideText(const Stream& s, uint64_t start, uint64_t end, int depth,
                      std::vector<std::u32string>& texts) {
  if (depth > kMaxTextDepth) return;
  for (const PptRecord& r : listRecords(s, start, end)) {
    if (r.ver == 0xF) {
      collectSlideText(s, r.body, r.end(), depth + 1, texts);
    } else if (r.type == kTextCharsAtom || r.type == kTextBytesAtom) {
      texts.push_back(decodeAtom(s, r));
    }
  }
}

// TextHeaderAtom kinds whose text belongs on the slide (title and body placeholders).
bool isSlideTextKind(uint32_t kind) { return kind == 0 || kind == 1 || (kind >= 5 && kind <= 8); }

// ---- Persist objects and the live document -------------------------------------------

using PersistMap = std::map<uint32_t, uint64_t>;

void readPersistDirectory(const Stream& s, const PptRecord& r, PersistMap& map) {
  uint64_t at = r.body;
  while (at + 4 <= r.end()) {
    const uint32_t word = s.u32(at);
    const uint32_t first = word & 0xFFFFF;
    const uint32_t count = word >> 20;
    if (at + 4 + 4ull * count > r.end()) break;
    for (uint32_t k = 0; k < count; ++k) map[first + k] = s.u32(at + 4 + 4ull * k);
    at += 4 + 4ull * count;
  }
}

void readPersistPairs(const Stream& s, const PptRecord& r, PersistMap& map) {
  for (uint64_t at = r.body; at + 8 <= r.end(); at += 8) map[s.u32(at)] = s.u32(at + 4);
}

struct LiveDocument {
  PersistMap persist;
  PptRecord document;
};

// The document the newest edit names: current user → last edit → its chain of earlier
// edits, whose persist directories are applied oldest first. Nothing when a link of the
// chain is broken. Throws for an encrypted presentation.
std::optional<LiveDocument> findLiveDocument(const Stream& s,
                                             const std::optional<std::vector<uint8_t>>& user) {
  if (!user) return std::nullopt;
  const Stream cu(*user);
  const PptRecord atom = cu.header(0);
  if (atom.type != kCurrentUserAtom || atom.len < 12 || cu.size() < 20) return std::nullopt;
  if (cu.u32(12) == kEncryptedHeaderToken) throw LegacyPptError(kEncryptedPpt);
  // PowerPoint 97 and later write file version 0x03F4, major version 3; older writers
  // lower ones, with records this reader would take for an empty deck.
  const uint16_t fileVersion = cu.u16(22);
  const uint8_t major = cu.u8(24);
  if ((fileVersion != 0 && fileVersion < kFileVersion97) || (major != 0 && major < 3)) {
    throw LegacyPptError(kOldPpt);
  }

  std::vector<PptRecord> edits;  // newest first
  std::set<uint64_t> seen;
  uint64_t at = cu.u32(16);
  while (true) {
    if (!seen.insert(at).second || edits.size() >= kMaxEdits) return std::nullopt;
    auto edit = s.recordOfType(at, kUserEditAtom);
    if (!edit || edit->len < 28) return std::nullopt;
    edits.push_back(*edit);
    at = s.u32(edit->body + 8);  // offsetLastEdit
    if (at == 0) break;
  }
  const PptRecord& newest = edits.front();
  const uint8_t editMajor = s.u8(newest.body + 7);
  if (editMajor != 0 && editMajor < 3) throw LegacyPptError(kOldPpt);
  if (newest.len >= 32 && s.u32(newest.body + 28) != 0) throw LegacyPptError(kEncryptedPpt);

  LiveDocument live;
  std::set<uint64_t> applied;  // edits sharing a directory would only repeat its entries
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    auto dir = s.recordOfType(s.u32(it->body + 12), kPersistDirectoryAtom);
    if (!dir) return std::nullopt;
    if (applied.insert(dir->off).second) readPersistDirectory(s, *dir, live.persist);
  }
  auto doc = live.persist.find(s.u32(newest.body + 16));  // docPersistIdRef
  if (doc == live.persist.end()) return std::nullopt;
  auto document = s.recordOfType(doc->second, kDocument);
  if (!document) return std::nullopt;
  live.document = *document;
  return live;
}

// ---- Assembling the deck -------------------------------------------------------------

struct SlideListEntry {
  uint32_t persistId = 0;
  std::vector<std::u32string> outline;  // texts the slide list keeps for this slide
  std::vector<ppt::OutlineText> texts;  // all of them, with their kinds and styles
};

// The entries of the slide lists (recInstance 0) among a document's children.
std::vector<SlideListEntry> readSlideList(const Stream& s, const std::vector<PptRecord>& children) {
  std::vector<SlideListEntry> out;
  for (const PptRecord& list : children) {
    if (list.type != kSlideListWithText || list.inst != 0) continue;
    bool inEntry = false;
    uint32_t kind = 0;  // of the text that follows
    for (const PptRecord& r : listRecords(s, list.body, list.end())) {
      if (r.type == kSlidePersistAtom) {
        inEntry = r.len >= 4;
        if (inEntry) out.push_back({s.u32(r.body), {}, {}});
        kind = 0;
      } else if (!inEntry) {
        continue;
      } else if (r.type == kTextHeaderAtom && r.len >= 4) {
        kind = s.u32(r.body);
        out.back().texts.push_back({kind, {}, std::nullopt});
      } else if (r.type == kTextCharsAtom || r.type == kTextBytesAtom) {
        auto text = decodeAtom(s, r);
        if (!out.back().texts.empty()) out.back().texts.back().text = text;
        if (isSlideTextKind(kind)) out.back().outline.push_back(std::move(text));
      } else if (r.type == kStyleTextPropAtom && !out.back().texts.empty()) {
        out.back().texts.back().style = r;
      }
    }
  }
  return out;
}

void readSlideSize(const Stream& s, const std::vector<PptRecord>& children, double& w, double& h) {
  for (const PptRecord& r : children) {
    if (r.type != kDocumentAtom) continue;
    if (r.len >= 8) {
      const uint64_t x = s.u32(r.body), y = s.u32(r.body + 4);
      if (x > 0 && y > 0 && x < 100000) {
        w = static_cast<double>((x * 12700 + 4) / 8);
        h = static_cast<double>((y * 12700 + 4) / 8);
      } else {
        w = static_cast<double>(x);
        h = static_cast<double>(y);
      }
    }
    return;
  }
}

// The slide's lines: the slide list's texts first, then its own atoms, each text once.
std::vector<std::string> slideLines(const std::vector<std::u32string>& outline,
                                    const std::vector<std::u32string>& own) {
  std::vector<std::string> lines;
  std::multiset<std::u32string> pending(outline.begin(), outline.end());
  for (const auto& t : outline) splitSlideText(t, lines);
  for (const auto& t : own) {
    auto same = pending.find(t);
    if (same != pending.end()) {
      pending.erase(same);
      continue;
    }
    splitSlideText(t, lines);
  }
  return lines;
}

std::vector<std::u32string> ownTexts(const Stream& s, const PptRecord& slide) {
  std::vector<std::u32string> texts;
  collectSlideText(s, slide.body, slide.end(), 0, texts);
  return texts;
}

using Pictures = std::vector<uint8_t>;

// A deck none of whose slides has a shape keeps its text view.
LegacyDeck dropEmptyDrawings(LegacyDeck deck) {
  const bool any = std::any_of(deck.drawings.begin(), deck.drawings.end(),
                               [](const LegacyDrawing& d) { return !d.shapes.empty(); });
  if (!any) deck.drawings.clear();
  return deck;
}

// The presentation the newest edit describes: its size and the slides of its slide list.
LegacyDeck readLiveDocument(const Stream& s, const LiveDocument& live, const Pictures* pictures) {
  LegacyDeck deck;
  double w = 0, h = 0;
  const auto children = listRecords(s, live.document.body, live.document.end());
  readSlideSize(s, children, w, h);
  ppt::DrawingReader drawings(s, children, live.persist, pictures);
  std::set<uint64_t> placed;
  for (const SlideListEntry& e : readSlideList(s, children)) {
    auto at = live.persist.find(e.persistId);
    if (at == live.persist.end()) continue;
    auto slide = s.recordOfType(at->second, kSlide);
    if (!slide || !placed.insert(slide->off).second) continue;
    deck.slides.push_back(slideLines(e.outline, ownTexts(s, *slide)));
    deck.drawings.push_back(drawings.slide(*slide, e.texts));
  }
  deck.W = w > 0 && h > 0 ? w : kDefaultW;
  deck.H = w > 0 && h > 0 ? h : kDefaultH;
  return deck;
}

// Without a usable edit chain: every top-level record of the stream, the first document
// for size and order, then the slides the persist map knows in stream order.
LegacyDeck scanStream(const Stream& s, const Pictures* pictures) {
  const auto top = listRecords(s, 0, s.size());
  PersistMap persist;
  for (const PptRecord& r : top) {
    if (r.type == kPersistDirectoryAtom) readPersistDirectory(s, r, persist);
    if (r.type == kPersistPairs) readPersistPairs(s, r, persist);
  }
  std::map<uint64_t, std::vector<std::u32string>> slideTexts;
  for (const PptRecord& r : top) {
    if (r.type == kSlide) slideTexts[r.off] = ownTexts(s, r);
  }

  LegacyDeck deck;
  double w = 0, h = 0;
  auto doc =
      std::find_if(top.begin(), top.end(), [](const PptRecord& r) { return r.type == kDocument; });
  const auto children =
      doc != top.end() ? listRecords(s, doc->body, doc->end()) : std::vector<PptRecord>{};
  ppt::DrawingReader drawings(s, children, persist, pictures);
  readSlideSize(s, children, w, h);
  for (const SlideListEntry& e : readSlideList(s, children)) {
    auto at = persist.find(e.persistId);
    if (at == persist.end()) continue;
    auto slide = s.recordOfType(at->second, kSlide);
    if (!slide) continue;
    auto texts = slideTexts.find(at->second);
    if (texts == slideTexts.end()) continue;
    deck.slides.push_back(slideLines(e.outline, texts->second));
    deck.drawings.push_back(drawings.slide(*slide, e.texts));
    slideTexts.erase(texts);
  }
  std::set<uint64_t> referenced;
  for (const auto& [id, off] : persist) referenced.insert(off);
  for (const PptRecord& r : top) {
    if (r.type != kSlide) continue;
    if (!persist.empty() && !referenced.count(r.off)) continue;
    auto texts = slideTexts.find(r.off);
    if (texts == slideTexts.end()) continue;
    deck.slides.push_back(slideLines({}, texts->second));
    deck.drawings.push_back(drawings.slide(r, {}));
    slideTexts.erase(texts);
  }
  deck.W = w > 0 && h > 0 ? w : kDefaultW;
  deck.H = w > 0 && h > 0 ? h : kDefaultH;
  return deck;
}

}  // namespace

LegacyDeck readLegacyPpt(std::vector<uint8_t> bytes) {
  const cfb::CompoundFile file = cfb::CompoundFile::open(std::move(bytes));
  if (cfb::holdsEncryptedPackage(file)) throw LegacyPptError(kEncryptedPpt);
  const auto stream = file.findStream("PowerPoint Document");
  if (!stream) {
    // PowerPoint 4 and 95 kept their presentation in a stream of this name.
    if (file.findStream("PP40")) throw LegacyPptError(kOldPpt);
    throw LegacyPptError(kMissingPptStream);
  }
  return readLegacyPptStreams(*stream, file.findStream("Current User"),
                              file.findStream("Pictures"));
}

LegacyDeck readLegacyPptStreams(const std::vector<uint8_t>& document,
                                const std::optional<std::vector<uint8_t>>& currentUser,
                                const std::optional<std::vector<uint8_t>>& pictures) {
  const Pictures* pics = pictures ? &*pictures : nullptr;
  const Stream s(document);
  for (const PptRecord& r : listRecords(s, 0, s.size())) {
    if (r.type == kCryptSession10Container) throw LegacyPptError(kEncryptedPpt);
  }
  if (auto live = findLiveDocument(s, currentUser)) {
    return dropEmptyDrawings(readLiveDocument(s, *live, pics));
  }
  return dropEmptyDrawings(scanStream(s, pics));
}

}  // namespace orvane::slides
