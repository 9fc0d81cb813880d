/*
 * Splits a URI into a lower-cased scheme, a lower-cased host and the path as written. The scheme
 * must start with a letter, followed by letters, digits, '+', '-' or '.'. Query and fragment are
 * cut off before the authority is read, and only a "//" after the scheme gives a host.
 */
#include "core/uri_parts.h"

#include <cctype>

namespace orvane::host {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isSchemeChar(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return !first &&
         (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

}  // namespace

std::optional<UriParts> splitUri(std::string_view uri) {
  const auto colon = uri.find(':');
  // No colon, or an empty scheme such as ":x", means the text has no scheme.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(uri[i], i == 0)) return std::nullopt;
  }
  UriParts parts;
  parts.scheme = lower(uri.substr(0, colon));
  std::string_view rest = uri.substr(colon + 1);
  // Cutting here keeps a "?" or "#" in the query or fragment from reaching the host.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      // User info is dropped up to the last '@': "a@b@host" gives "host".
      authority.remove_prefix(at + 1);
    }
    // A port follows the last ':' unless that colon sits inside an IPv6 literal.
    if (const auto port = authority.rfind(':');
        port != std::string_view::npos && authority.find(']', port) == std::string_view::npos) {
      authority = authority.substr(0, port);
    }
    parts.host = lower(authority);
  }
  // Without "//" the whole remainder is the path and the host stays empty: "about:blank" has the
  // path "blank".
  parts.path = rest;
  return parts;
}

}  // namespace orvane::host
