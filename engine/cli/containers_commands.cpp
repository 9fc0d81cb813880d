#include "cli/commands.h"

namespace orvane::cli {

std::vector<Command> containersCommands() { return {}; }

}  // namespace orvane::cli
