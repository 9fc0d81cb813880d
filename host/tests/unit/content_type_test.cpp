/*
 * Checks that contentTypeFor chooses by extension alone: .js and .mjs both give JavaScript,
 * unknown or missing extensions give application/octet-stream, and a dot in a folder name such as
 * /assets.v2/ does not count as an extension.
 */
#include <gtest/gtest.h>

#include "assets/asset_table.h"

using orvane::assets::contentTypeFor;

TEST(ContentTypeFor, ChoosesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-1a2b.css", "text/css; charset=utf-8"},
      {"/assets/index-1a2b.js", "text/javascript; charset=utf-8"},
      {"/assets/pdf.worker-9f.mjs", "text/javascript; charset=utf-8"},
      {"/assets/orvane-engine-77.wasm", "application/wasm"},
      {"/assets/cmaps/UniGB-UCS2-H.bcmap", "application/octet-stream"},
      {"/assets/icon.svg", "image/svg+xml"},
      {"/assets/noext", "application/octet-stream"},
      {"/assets.v2/noext", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
}
