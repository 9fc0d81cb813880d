#include "core/version.h"

namespace orvane {

std::string_view engineVersion() { return "1.0.4"; }

}  // namespace orvane
