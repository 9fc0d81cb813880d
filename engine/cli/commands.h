#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli {

// One subcommand of orvane-engine, such as "zip ls FILE". Handlers print JSON (cat: bytes) to
// standard output and return the exit status; failures throw and main reports them.
struct Command {
  std::vector<std::string_view> words;  // e.g. {"zip", "ls"}
  std::string_view usage;               // e.g. "FILE"
  std::string_view summary;
  std::function<int(std::span<const std::string>)> run;  // the remaining arguments
};

std::vector<Command> containersCommands();
std::vector<Command> sheetCommands();
std::vector<Command> wordCommands();
std::vector<Command> slidesCommands();
std::vector<Command> pptCommands();

}  // namespace orvane::cli
