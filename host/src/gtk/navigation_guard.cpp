#include "gtk/navigation_guard.h"

#include "core/navigation_rule.h"

namespace orvane::host {
namespace {

void openInSystemBrowser(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    g_warning("cannot hand %s to the system browser: %s", uri, error->message);
    g_error_free(error);
  }
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default: show or download

  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationVerdict verdict = judgeNavigation(uri ? uri : "");

  // One window only: even a new window on the application origin is not opened.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      verdict == NavigationVerdict::kAllow) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Only what the user clicked leaves for the browser; script-made and dropped
  // addresses are dropped silently.
  const bool clicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
      (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
       webkit_navigation_action_is_user_gesture(action));
  if (verdict == NavigationVerdict::kOpenInBrowser && clicked) openInSystemBrowser(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void guardNavigation(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decidePolicy), nullptr);
}

}  // namespace orvane::host
