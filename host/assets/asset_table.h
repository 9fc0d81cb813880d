#pragma once
// The page's files, carried inside the executable brotli-compressed and served from
// memory. The table itself is generated at build time from the page build's output.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::assets {

struct AssetEntry {
  std::string_view path;          // absolute, begins with "/", e.g. "/index.html"
  std::string_view contentType;   // chosen from the extension at build time
  std::size_t rawSize;            // size after decompression; the decoder needs it up front
  const unsigned char* data;      // brotli stream
  std::size_t size;               // size of the brotli stream
};

// Every carried file, sorted by path (generated).
std::span<const AssetEntry> assetTable();

// The page's content security policy, sent with every answer (generated).
std::string_view contentSecurityPolicy();

// Exact lookup; nullptr for a path that is not carried.
const AssetEntry* findAsset(std::string_view path);

// The file's bytes, or nothing when the stored stream is damaged.
std::optional<std::string> decompress(const AssetEntry& entry);

// Content type for a file name by its extension ("application/octet-stream" if unknown).
std::string_view contentTypeFor(std::string_view path);

}  // namespace orvane::assets
