/*
 * Maps the last extension of a path to a content type by a linear scan of a fixed table, falling
 * back to application/octet-stream.
 */
#include <array>
#include <utility>

#include "assets/asset_table.h"

namespace orvane::assets {

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".bcmap", "application/octet-stream"},
      {".pfb", "application/octet-stream"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".icc", "application/vnd.iccprofile"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
  }};
  const auto dot = path.rfind('.');
  // A dot followed by a later slash belongs to a folder name, as in "/a.b/file", so that path has
  // no extension.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
    return "application/octet-stream";
  }
  // The extension keeps its dot: "/x/app.min.js" gives ".js". The comparison is case-sensitive, so
  // ".JS" falls back.
  const auto ext = path.substr(dot);
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace orvane::assets
