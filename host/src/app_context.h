#pragma once
// Everything the host hands to the window shell: identity, window configuration and
// the carried files, fixed at build time.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::host {

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
};

struct IconImage {
  int size = 0;
  std::span<const unsigned char> png;
};

struct AppContext {
  std::string productName;
  std::string version;
  std::string appId;
  WindowConfig window;
  std::string entryUri;
  // The window icon in every rendered size; empty when it could not be found.
  std::vector<IconImage> icons;
  // Test build only: the window is driven by a WebDriver session.
  bool automation = false;
};

// Builds the context on a separate thread with an 8 MiB stack while the calling
// thread waits. Nothing (and the reason in `error`) when the carried files are unusable.
std::optional<AppContext> buildAppContext(std::string& error);

}  // namespace orvane::host
