#include "cli/commands.h"

namespace orvane::cli {

std::vector<Command> sheetCommands() { return {}; }

}  // namespace orvane::cli
