// orvane-engine ppt text FILE: the slide size and text lines of a legacy presentation.
#include <iostream>
#include <stdexcept>
#include <string>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "slides/legacy_ppt_reader.h"
#include "text/text_codec.h"

namespace orvane::cli {

namespace {

// Writes {"W":…,"H":…,"slides":[[…],…]} with the deck's two size numbers formatted by
// text::appendNumberText and each slide's text lines as a JSON array of strings.
int text(std::span<const std::string> args) {
  if (args.size() != 1) throw std::runtime_error("usage: orvane-engine ppt text FILE");
  const slides::LegacyDeck deck = slides::readLegacyPpt(readFile(args[0]));
  std::string out = "{\"W\":";
  text::appendNumberText(out, deck.W);
  out += ",\"H\":";
  text::appendNumberText(out, deck.H);
  out += ",\"slides\":[";
  for (std::size_t s = 0; s < deck.slides.size(); ++s) {
    // Each slide starts on its own output line, with a comma before every one but the first.
    out += s ? ",\n[" : "\n[";
    for (std::size_t l = 0; l < deck.slides[s].size(); ++l) {
      if (l) out += ',';
      appendJsonString(out, deck.slides[s][l]);
    }
    out += ']';
  }
  out += "]}\n";
  std::cout << out;
  return 0;
}

}  // namespace

// The single ppt subcommand, listed in help and matched by main.
std::vector<Command> pptCommands() {
  return {
      {{"ppt", "text"}, "FILE", "slide size and text lines of a legacy .ppt presentation", text}};
}

}  // namespace orvane::cli
