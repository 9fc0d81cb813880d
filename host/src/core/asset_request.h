#pragma once
// Maps a request URI of the application scheme to the path of a carried file.
#include <optional>
#include <string>
#include <string_view>

namespace orvane::host {

// The asset path ("/index.html", "/assets/…") that a request URI names, or nothing
// when the URI is not on the application origin or its path is malformed. The root
// names the entry page; query and fragment are ignored; percent escapes are decoded.
std::optional<std::string> assetPathForUri(std::string_view uri);

}  // namespace orvane::host
