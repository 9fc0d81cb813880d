#pragma once
// Which navigations the window may follow: the page never leaves its own origin.
#include <string_view>

namespace orvane::host {

enum class NavigationVerdict {
  kAllow,          // the application origin (and about:blank, which carries nothing)
  kOpenInBrowser,  // a web address: never loaded in the window, may go to the system browser
  kRefuse,         // anything else (files, data:, other schemes, other hosts of app:)
};

NavigationVerdict judgeNavigation(std::string_view uri);

}  // namespace orvane::host
