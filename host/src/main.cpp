// Orvane办公: one window with a web view showing the page carried in the executable.
// The process reads no command line, environment or configuration of its own.
#include <cstdio>

#include "app_context.h"
#include "app_identity.h"
#include "web_view_backend.h"

int main() {
  using namespace orvane::host;
  std::string error;
  const auto context = buildAppContext(error);
  if (!context) {
    std::fprintf(stderr, "%s: fatal: application context creation failed: %s\n",
                 orvane::identity::kPackageName, error.c_str());
    return 1;
  }
  auto backend = createPlatformBackend();
  if (!backend->open(*context, error)) {
    std::fprintf(stderr, "%s: fatal: cannot run: %s\n", orvane::identity::kPackageName,
                 error.c_str());
    return 1;
  }
  return backend->run();
}
