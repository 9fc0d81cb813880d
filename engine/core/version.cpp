#include "core/version.h"

namespace orvane {

// The product version, from the application identity at build time.
std::string_view engineVersion() { return ORVANE_VERSION; }

}  // namespace orvane
