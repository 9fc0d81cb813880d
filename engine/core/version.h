#pragma once
#include <string_view>

namespace orvane {

// The engine's version; the page asks for it at start-up to prove the bridge works.
std::string_view engineVersion();

}  // namespace orvane
