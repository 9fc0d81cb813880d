#pragma once
// Just enough URI splitting for the host's decisions about its own origin.
#include <optional>
#include <string>
#include <string_view>

namespace orvane::host {

struct UriParts {
  std::string scheme;     // lower case, without ':'
  std::string host;       // lower case, without user info or port; empty without "//"
  std::string_view path;  // as written, without query and fragment
};

// Nothing when the text has no scheme.
std::optional<UriParts> splitUri(std::string_view uri);

}  // namespace orvane::host
