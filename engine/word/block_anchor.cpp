/*
 * Computes the hash behind each block anchor and writes and reads the "index:hash" anchor value.
 * Both hash entry points feed one CanonicalHasher, blockHashOfHtml through the HTML tokenizer and
 * blockHashOfElement through a recursive walk of a pugixml tree, so markup the converter wrote and
 * the element the page gives back reach the same hash. The hasher folds a canonical serialisation
 * into a running 64-bit hash as events arrive, and finish must come last so that trailing text is
 * flushed in.
 */
#include "word/block_anchor.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "word/page_markup.h"

namespace orvane::word {
namespace {

// The walk stops descending past this depth; deeper elements get neither start nor end, so the
// hasher's counts stay balanced but their markup is left out of the hash.
constexpr int kMaxDepth = 256;

bool skippedAttribute(std::string_view name) {
  return name == kBlockAnchorAttribute || name == "rel" || name == "xmlns" ||
         name.starts_with("xmlns:");
}

bool isListElement(std::string_view name) { return name == "ul" || name == "ol"; }

// FNV-1a over a canonical serialisation; text is merged before it is hashed so that
// one text node and two neighbouring ones give the same form.
class CanonicalHasher : public HtmlSink {
 public:
  void start(std::string_view name, const HtmlAttributes& attributes) override {
    // The first element seen becomes the block's tag, so nested lists are skipped only when the
    // root is an li and the list is its direct child (depth 1).
    if (depth_ == 0 && skipDepth_ == 0 && blockTag_.empty()) blockTag_ = name;
    // Inside a list item, a nested list belongs to other blocks.
    if (skipDepth_ > 0 || (depth_ == 1 && blockTag_ == "li" && isListElement(name))) {
      // skipDepth_ counts open elements inside a skipped list so their matching end calls are
      // swallowed; their text is dropped too.
      ++skipDepth_;
      return;
    }
    ++depth_;
    // Depth still counts a tbody, but it adds nothing to the hash, so a table with or without one
    // hashes alike.
    if (name == "tbody") return;
    // Pending text is flushed before each tag, so text on either side of an element is never
    // merged across it.
    flush();
    std::vector<std::pair<std::string_view, std::string_view>> sorted;
    for (const auto& [k, v] : attributes) {
      if (!skippedAttribute(k)) sorted.emplace_back(k, v);
    }
    std::sort(sorted.begin(), sorted.end());
    add("<");
    add(name);
    for (const auto& [k, v] : sorted) {
      add(" ");
      add(k);
      add("=");
      // Values go in with a length prefix ("ab" adds "2:ab"), so a value holding "=" or ">" cannot
      // run into the next attribute.
      addSized(v);
    }
    add(">");
  }
  void text(std::string_view t) override {
    if (skipDepth_ == 0) pending_ += t;
  }
  void end(std::string_view name) override {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return;
    }
    --depth_;
    if (name == "tbody") return;
    flush();
    add("</");
    add(name);
    add(">");
  }
  std::uint64_t finish() {
    flush();
    return hash_;
  }

 private:
  // The "T" marker and length keep merged text apart from tag markup in the hashed form.
  void flush() {
    if (pending_.empty()) return;
    add("T");
    addSized(pending_);
    pending_.clear();
  }
  void addSized(std::string_view s) {
    add(std::to_string(s.size()));
    add(":");
    add(s);
  }
  void add(std::string_view s) {
    for (unsigned char c : s) {
      hash_ ^= c;
      hash_ *= 0x100000001b3ULL;
    }
  }

  std::string blockTag_;  // the block's own element
  std::string pending_;
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
  int depth_ = 0;
  int skipDepth_ = 0;
};

void walk(pugi::xml_node n, CanonicalHasher& h, int depth) {
  if (depth > kMaxDepth) return;
  HtmlAttributes attributes;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    attributes.emplace_back(a.name(), a.value());
  }
  h.start(n.name(), attributes);
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      walk(c, h, depth + 1);
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      h.text(c.value());
    }
  }
  h.end(n.name());
}

}  // namespace

std::uint64_t blockHashOfHtml(std::string_view elementHtml) {
  CanonicalHasher h;
  tokenizeHtml(elementHtml, h);
  return h.finish();
}

std::uint64_t blockHashOfElement(pugi::xml_node element) {
  CanonicalHasher h;
  walk(element, h, 0);
  return h.finish();
}

// Seventeen bytes hold the at most 16 hex digits of a 64-bit hash; no terminator is written, the
// string runs to r.ptr. Index 3 with hash 255 gives "3:ff".
std::string anchorValue(std::size_t index, std::uint64_t hash) {
  char buffer[17];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, hash, 16);
  return std::to_string(index) + ":" + std::string(buffer, r.ptr);
}

// Both halves must parse completely and be non-empty: "3:ff" gives {3, 255}, while ":ff", "3:" and
// "3:ffx" give nullopt, as does an index or hash that overflows its type.
std::optional<BlockAnchor> parseAnchor(std::string_view value) {
  const auto colon = value.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= value.size()) {
    return std::nullopt;
  }
  BlockAnchor a;
  const char* begin = value.data();
  auto r1 = std::from_chars(begin, begin + colon, a.index);
  if (r1.ec != std::errc() || r1.ptr != begin + colon) return std::nullopt;
  auto r2 = std::from_chars(begin + colon + 1, begin + value.size(), a.hash, 16);
  if (r2.ec != std::errc() || r2.ptr != begin + value.size()) return std::nullopt;
  return a;
}

}  // namespace orvane::word
