#pragma once
#include <webkit2/webkit2.h>

namespace orvane::host {

// Keeps the view on the application origin: other navigations and new windows are
// refused; a web link the user clicks goes to the system browser instead.
void guardNavigation(WebKitWebView* view);

}  // namespace orvane::host
