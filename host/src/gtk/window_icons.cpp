#include "window_icons.h"

#include <gio/gio.h>

#include <string>

#include "app_identity.h"

namespace orvane::host {

std::vector<IconImage> loadWindowIcons() {
  std::vector<IconImage> icons;
  for (int size : identity::kIconSizes) {
    const std::string path =
        std::string(identity::kIconResourcePrefix) + std::to_string(size) + ".png";
    // The resource lives in the executable for the whole run; its reference is kept.
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) continue;
    gsize length = 0;
    const auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &length));
    icons.push_back({size, {data, length}});
  }
  return icons;
}

}  // namespace orvane::host
