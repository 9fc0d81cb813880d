#pragma once
// Test build only: lets WebKitWebDriver drive the window. The shipped executable is
// built without it and cannot be driven.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_context.h"

namespace orvane::host {

void allowAutomation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window,
                     const AppContext& app);

}  // namespace orvane::host
