// Start-up check of the bridge: the page asks the engine for its version.
#include <emscripten/bind.h>

#include <string>

#include "core/version.h"

namespace {
std::string version() { return std::string(orvane::engineVersion()); }
}  // namespace

EMSCRIPTEN_BINDINGS(orvane_core) { emscripten::function("engineVersion", &version); }
