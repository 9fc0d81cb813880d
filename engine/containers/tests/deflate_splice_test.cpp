#include "containers/deflate_splice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/zip_package.h"

namespace orvane::zip {
namespace {

// A long part, varied enough to be deflated in many blocks.
std::string longPart() {
  std::string text;
  for (int i = 0; text.size() < 1'500'000; ++i) {
    text += "<w:p><w:r><w:t>Paragraph " + std::to_string(i * 7919 % 100'003) + " says " +
            std::to_string(i * i % 977) + "</w:t></w:r></w:p>";
  }
  return text;
}

// The raw deflate data the ZIP writer gives a text, and the whole package size.
std::vector<uint8_t> deflated(const std::string& text, int level = 6) {
  Package p;
  p.put("part.xml", text);
  Package loaded = Package::load(p.generateKeepingLoaded(Method::Deflate, level));
  uint16_t method = 0;
  const auto data = loaded.storedData("part.xml", method);
  EXPECT_EQ(method, 8);
  return {data.begin(), data.end()};
}

std::string inflated(const std::vector<uint8_t>& raw, std::size_t size, uint32_t crc) {
  Package p;
  p.putDeflated("part.xml", raw, crc, size);
  return Package::load(p.generate(Method::Deflate)).readText("part.xml");
}

TEST(DeflateSplice, OnlyTheChangedStretchIsDeflatedAnew) {
  const std::string original = longPart();
  const std::vector<uint8_t> stored = deflated(original);
  struct Case {
    const char* what;
    std::size_t at, removed;
    std::string inserted;
  };
  const Case cases[] = {
      {"a word typed in the middle", original.size() / 2, 0, " edited"},
      {"a word replaced near the start", 40, 9, "Absatz"},
      {"the end cut short", original.size() - 5000, 5000, ""},
      {"a long stretch pasted near the end", original.size() - 100, 0, std::string(60'000, 'x')},
      {"the very first byte", 0, 1, "["},
      {"nothing changed", 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string updated = original;
    updated.replace(c.at, c.removed, c.inserted);
    const auto spliced = spliceDeflate(stored, original, updated, 6);
    ASSERT_TRUE(spliced) << c.what;
    EXPECT_EQ(inflated(*spliced, updated.size(), crc32(updated)), updated) << c.what;
    // About the size of the original's compression, not more than a fresh deflate.
    EXPECT_LT(spliced->size(), deflated(updated).size() * 101 / 100 + 64) << c.what;
  }
  // An edit in the middle reuses the compressed data before it byte for byte.
  std::string updated = original;
  updated.insert(original.size() / 2, "!");
  const auto spliced = spliceDeflate(stored, original, updated, 6);
  ASSERT_TRUE(spliced);
  std::size_t same = 0;
  while (same < stored.size() && (*spliced)[same] == stored[same]) ++same;
  EXPECT_GT(same, stored.size() / 4);
}

TEST(DeflateSplice, StoredBlocksAndDamagedStreams) {
  const std::string original = longPart().substr(0, 150'000);
  std::string updated = original;
  updated.insert(100'000, "new words");
  // Level 0 writes stored blocks.
  const auto fromStoredBlocks = spliceDeflate(deflated(original, 0), original, updated, 6);
  ASSERT_TRUE(fromStoredBlocks);
  EXPECT_EQ(inflated(*fromStoredBlocks, updated.size(), crc32(updated)), updated);

  std::vector<uint8_t> damaged = deflated(original);
  damaged.resize(damaged.size() / 2);
  EXPECT_FALSE(spliceDeflate(damaged, original, updated, 6));
  std::vector<uint8_t> garbage(4000, 0xFF);
  EXPECT_FALSE(spliceDeflate(garbage, original, updated, 6));
  // Data that inflates to something else than the original it is said to hold.
  EXPECT_FALSE(spliceDeflate(deflated(updated), original, updated, 6));
  EXPECT_FALSE(spliceDeflate({}, "", "text", 6));
}

}  // namespace
}  // namespace orvane::zip
