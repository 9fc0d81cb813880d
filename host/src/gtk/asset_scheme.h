#pragma once
#include <webkit2/webkit2.h>

namespace orvane::host {

// Serves the carried files under app://main/ from memory, decompressing each on
// request; every answer carries the page's content security policy.
void registerAssetScheme(WebKitWebContext* context);

}  // namespace orvane::host
