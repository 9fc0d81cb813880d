// orvane-engine: every engine capability as a subcommand that prints JSON (`cat`: the bytes).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/version.h"

namespace {

// Command groups are concatenated in a fixed order, which is both the help order and the order
// main tries them in, so the first command whose words match wins.
std::vector<orvane::cli::Command> allCommands() {
  std::vector<orvane::cli::Command> all;
  for (auto group : {orvane::cli::containersCommands(), orvane::cli::sheetCommands(),
                     orvane::cli::wordCommands(), orvane::cli::slidesCommands(),
                     orvane::cli::pptCommands()}) {
    for (auto& c : group) all.push_back(std::move(c));
  }
  return all;
}

void printHelp(const std::vector<orvane::cli::Command>& commands) {
  std::cout << "orvane-engine " << orvane::engineVersion()
            << " - inspect and check office files with the document engine\n\n"
               "Usage: orvane-engine COMMAND [ARGS]\n\nCommands:\n";
  for (const auto& c : commands) {
    std::string line = "  ";
    for (auto w : c.words) line += std::string(w) + " ";
    line += std::string(c.usage);
    // Short lines are padded to 34 columns so the summaries line up; longer ones just get the two
    // spaces after them.
    if (line.size() < 34) line.resize(34, ' ');
    std::cout << line << "  " << c.summary << "\n";
  }
  std::cout << "  --help                            this list\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto commands = allCommands();
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    printHelp(commands);
    // A bare invocation prints the help but exits 2 as a usage error; an explicit --help or -h
    // exits 0.
    return args.empty() ? 2 : 0;
  }
  for (const auto& c : commands) {
    // A command matches when the arguments begin with all of its words; the arguments after those
    // words go to its handler.
    if (args.size() < c.words.size()) continue;
    bool match = true;
    for (size_t i = 0; i < c.words.size(); ++i) match = match && args[i] == c.words[i];
    if (!match) continue;
    try {
      return c.run(std::span<const std::string>(args).subspan(c.words.size()));
    } catch (const std::exception& e) {
      std::cerr << "orvane-engine: " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "orvane-engine: unknown command; see orvane-engine --help\n";
  return 2;
}
