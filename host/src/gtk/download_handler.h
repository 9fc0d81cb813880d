#pragma once
#include <webkit2/webkit2.h>

namespace orvane::host {

// Saves every download of the page into the user's download folder under the page's
// suggested name, cleaned, and under a free numbered name when that one is taken.
void handleDownloads(WebKitWebContext* context);

}  // namespace orvane::host
