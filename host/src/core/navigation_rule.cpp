/*
 * Sorts a navigation target into allow, open in the system browser or refuse by its scheme and
 * host; only the application origin and blob URLs made on it stay in the window.
 */
#include "core/navigation_rule.h"

#include "core/app_origin.h"
#include "core/uri_parts.h"

namespace orvane::host {

NavigationVerdict judgeNavigation(std::string_view uri) {
  if (uri == "about:blank") return NavigationVerdict::kAllow;
  const auto parts = splitUri(uri);
  if (!parts) return NavigationVerdict::kRefuse;
  if (parts->scheme == kAppScheme) {
    return parts->host == kAppHost ? NavigationVerdict::kAllow : NavigationVerdict::kRefuse;
  }
  // Object URLs the page made itself ("blob:app://main/…") stay on its origin.
  if (parts->scheme == "blob") {
    const auto inner = splitUri(uri.substr(uri.find(':') + 1));
    return inner && inner->scheme == kAppScheme && inner->host == kAppHost
               ? NavigationVerdict::kAllow
               : NavigationVerdict::kRefuse;
  }
  // A web address without a host, such as "http:foo", is refused.
  if ((parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty()) {
    return NavigationVerdict::kOpenInBrowser;
  }
  return NavigationVerdict::kRefuse;
}

}  // namespace orvane::host
