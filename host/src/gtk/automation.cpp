/*
 * Lets a WebDriver session take over the existing window instead of opening its own.
 * allowAutomation parses the version string, keeps the view and product identity in a Driven
 * record for the rest of the process, and enables automation on the context. When a session
 * starts, sessionStarted reports the product name and version to it and answers its
 * create-web-view request with that same view. When the view closes, the window is destroyed.
 */
#include "gtk/automation.h"

#include <cstdio>
#include <string>

namespace orvane::host {
namespace {

struct Driven {
  WebKitWebView* view;
  std::string name;
  unsigned major, minor, patch;
};

WebKitWebView* handOverView(WebKitAutomationSession*, gpointer data) {
  return static_cast<Driven*>(data)->view;
}

void sessionStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto* driven = static_cast<Driven*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, driven->name.c_str());
  webkit_application_info_set_version(info, driven->major, driven->minor, driven->patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(handOverView), data);
}

void closeWindow(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

void allowAutomation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window,
                     const AppContext& app) {
  unsigned major = 0, minor = 0, patch = 0;
  // Parts that don't match stay zero: "2.1" gives major 2, minor 1, patch 0, and a non-numeric
  // string gives 0.0.0.
  std::sscanf(app.version.c_str(), "%u.%u.%u", &major, &minor, &patch);
  // Lives as long as the process.
  auto* driven = new Driven{view, app.productName, major, minor, patch};
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(sessionStarted), driven);
  // Deleting the session closes the view; the window goes with it.
  g_signal_connect(view, "close", G_CALLBACK(closeWindow), window);
}

}  // namespace orvane::host
