#include "core/navigation_rule.h"

#include <gtest/gtest.h>

using namespace orvane::host;
using V = NavigationVerdict;

TEST(JudgeNavigation, StaysOnTheApplicationOrigin) {
  const std::pair<const char*, V> cases[] = {
      {"app://main/index.html", V::kAllow},
      {"app://main/", V::kAllow},
      {"about:blank", V::kAllow},
      {"blob:app://main/0b1c-22", V::kAllow},
      {"blob:http://example.com/0b1c", V::kRefuse},
      {"blob:about:blank", V::kRefuse},
      {"app://other/index.html", V::kRefuse},
      {"app://main.evil/index.html", V::kRefuse},
      {"app://main@evil/index.html", V::kRefuse},
      {"http://example.com/", V::kOpenInBrowser},
      {"HTTPS://Example.com:8443/a?b#c", V::kOpenInBrowser},
      {"https:relative", V::kRefuse},
      {"file:///etc/passwd", V::kRefuse},
      {"data:text/html,<h1>x</h1>", V::kRefuse},
      {"javascript:alert(1)", V::kRefuse},
      {"mailto:someone@example.com", V::kRefuse},
      {"", V::kRefuse},
  };
  for (const auto& [uri, verdict] : cases) EXPECT_EQ(judgeNavigation(uri), verdict) << uri;
}
