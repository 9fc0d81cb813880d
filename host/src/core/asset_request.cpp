#include "core/asset_request.h"

#include "core/app_origin.h"
#include "core/uri_parts.h"

namespace orvane::host {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // An escape needs two more characters, so "%4" at the end fails.
    if (i + 2 >= s.size()) return std::nullopt;
    const int hi = hexValue(s[i + 1]);
    const int lo = hexValue(s[i + 2]);
    // A NUL byte never names a carried file.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    // Example: "/a%20b.txt" becomes "/a b.txt"; "%2F" decodes to "/".
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> assetPathForUri(std::string_view uri) {
  const auto parts = splitUri(uri);
  if (!parts || parts->scheme != kAppScheme || parts->host != kAppHost) return std::nullopt;
  auto path = percentDecode(parts->path);
  if (!path) return std::nullopt;
  if (path->empty() || *path == "/") return std::string("/index.html");
  // Any other path must be absolute, like the table's paths.
  if (path->front() != '/') return std::nullopt;
  return path;
}

}  // namespace orvane::host
