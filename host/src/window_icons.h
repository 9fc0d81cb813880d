#pragma once
// The window icon images carried in the executable, one per rendered size. Each
// platform keeps them in its own resource form; gtk/ reads the GResource bundle.
#include <vector>

#include "app_context.h"

namespace orvane::host {

// Empty when none can be found; the window then opens without an icon.
std::vector<IconImage> loadWindowIcons();

}  // namespace orvane::host
