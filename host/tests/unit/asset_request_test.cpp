#include "core/asset_request.h"

#include <gtest/gtest.h>

#include "assets/asset_table.h"

using namespace orvane::host;

TEST(AssetPathForUri, MapsTheApplicationOriginOnly) {
  // The bare origin, with or without a slash, maps to /index.html, and query and fragment are
  // dropped. %20 decodes to a space, while an encoded NUL or a cut-off escape rejects the whole
  // URI.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"app://main/", "/index.html"},
      {"app://main", "/index.html"},
      {"app://main/index.html", "/index.html"},
      {"app://main/assets/index-abc.js?v=1#top", "/assets/index-abc.js"},
      {"APP://MAIN/assets/a.css", "/assets/a.css"},
      {"app://main/assets/a%20b.css", "/assets/a b.css"},
      {"app://main/%00", std::nullopt},
      {"app://main/bad%2", std::nullopt},
      {"app://other/index.html", std::nullopt},
      {"http://main/index.html", std::nullopt},
      {"not a uri", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(assetPathForUri(uri), path) << uri;
}

// The generated table from the real page build: the entry page and everything it
// references are found and decompress to their recorded size.
TEST(AssetPathForUri, FindsTheCarriedFiles) {
  const auto* entry = orvane::assets::findAsset(*assetPathForUri("app://main/"));
  ASSERT_NE(entry, nullptr);
  const auto html = orvane::assets::decompress(*entry);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_EQ(entry->contentType, "text/html; charset=utf-8");

  // Walks the whole table, so any carried file whose path doesn't survive the URI round trip or
  // whose size doesn't match fails here.
  for (const auto& asset : orvane::assets::assetTable()) {
    const auto uri = "app://main" + std::string(asset.path);
    ASSERT_EQ(orvane::assets::findAsset(*assetPathForUri(uri)), &asset) << uri;
    const auto body = orvane::assets::decompress(asset);
    ASSERT_TRUE(body) << uri;
    EXPECT_EQ(body->size(), asset.rawSize);
  }
  EXPECT_EQ(orvane::assets::findAsset("/missing.js"), nullptr);
  // Lookup is exact: an existing path in a different case is not found.
  EXPECT_EQ(orvane::assets::findAsset("/INDEX.HTML"), nullptr);
}

TEST(Decompress, RejectsADamagedStream) {
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff};
  // Four bytes that are not a valid compressed stream must give nullopt rather than a partial
  // body.
  const orvane::assets::AssetEntry broken{"/x.js", "text/javascript", 10, garbage, sizeof garbage};
  EXPECT_EQ(orvane::assets::decompress(broken), std::nullopt);
}
