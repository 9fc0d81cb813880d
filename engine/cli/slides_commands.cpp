// orvane-engine slides info FILE | slides svg FILE OUTDIR | slides replace FILE IN.json OUT.pptx
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "containers/compound_file.h"
#include "slides/deck.h"
#include "slides/legacy_ppt_reader.h"
#include "slides/legacy_slides.h"
#include "slides/slide_renderer.h"

namespace orvane::cli {

namespace {

// Keys keep the order they are written in: "W", "H", then "slides".
using json = nlohmann::ordered_json;

// EMU sizes are whole numbers in practice; print them without a fraction then.
json emu(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e15) {
    return static_cast<int64_t>(value);
  }
  return value;
}

std::string dumpJson(const json& value) {
  // Slide texts are not checked for UTF-8 when read; a bad byte prints as U+FFFD.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The slide size and, per slide in presentation order, its part and editable texts.
int info(std::span<const std::string> args) {
  if (args.size() != 1) throw std::runtime_error("usage: orvane-engine slides info FILE");
  const slides::Deck deck = slides::openDeck(readFile(args[0]));
  json slidesJson = json::array();
  for (size_t i = 0; i < deck.slides.size(); ++i) {
    slidesJson.push_back({{"part", deck.parts[i]}, {"runs", deck.slides[i].runs}});
  }
  std::cout << dumpJson({{"W", emu(deck.W)}, {"H", emu(deck.H)}, {"slides", slidesJson}}) << "\n";
  return 0;
}

// IN.json is either the runs per slide ([["a","b"],["c"]]) or the output of slides info
// ({"slides":[{"runs":[…]}, …]}).
std::vector<std::vector<std::string>> readRunsPerSlide(const std::string& path) {
  const auto bytes = readFile(path);
  json in;
  try {
    in = json::parse(bytes.begin(), bytes.end());
  } catch (const json::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  const json& list = in.is_object() && in.contains("slides") ? in["slides"] : in;
  if (!list.is_array()) throw std::runtime_error(path + ": expected a list of slides");
  std::vector<std::vector<std::string>> out;
  for (const json& slide : list) {
    const json& runs = slide.is_object() && slide.contains("runs") ? slide["runs"] : slide;
    if (!runs.is_array()) throw std::runtime_error(path + ": each slide needs a list of texts");
    auto& texts = out.emplace_back();
    for (const json& run : runs) {
      if (!run.is_string()) throw std::runtime_error(path + ": texts must be strings");
      texts.push_back(run.get<std::string>());
    }
  }
  return out;
}

// One drawing per slide in presentation order: OUTDIR/slide1.svg, slide2.svg, … A legacy
// .ppt is drawn as its slides' text blocks.
int svg(std::span<const std::string> args) {
  if (args.size() != 2) throw std::runtime_error("usage: orvane-engine slides svg FILE OUTDIR");
  auto bytes = readFile(args[0]);
  std::vector<slides::SlideRecord> records;
  std::vector<std::string> parts;
  if (bytes.size() >= cfb::kSignature.size() &&
      std::equal(cfb::kSignature.begin(), cfb::kSignature.end(), bytes.begin())) {
    records = slides::legacySlideRecords(slides::readLegacyPpt(std::move(bytes)));
  } else {
    slides::Deck deck = slides::openDeck(std::move(bytes));
    records = std::move(deck.slides);
    parts = std::move(deck.parts);
  }
  const std::filesystem::path dir(args[1]);
  std::filesystem::create_directories(dir);
  json written = json::array();
  for (size_t i = 0; i < records.size(); ++i) {
    const std::filesystem::path path = dir / ("slide" + std::to_string(i + 1) + ".svg");
    const std::string drawing = slides::renderSlide(records[i]);
    std::ofstream out(path, std::ios::binary);
    out.write(drawing.data(), static_cast<std::streamsize>(drawing.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    json entry = {{"file", path.string()}};
    if (i < parts.size()) entry["part"] = parts[i];
    written.push_back(std::move(entry));
  }
  std::cout << dumpJson({{"slides", written}}) << "\n";
  return 0;
}

int replace(std::span<const std::string> args) {
  if (args.size() != 3) {
    throw std::runtime_error("usage: orvane-engine slides replace FILE IN.json OUT.pptx");
  }
  const auto runs = readRunsPerSlide(args[1]);
  const auto bytes = slides::replaceSlideTexts(readFile(args[0]), runs);
  std::ofstream out(args[2], std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + args[2]);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + args[2]);
  std::cout << dumpJson({{"written", args[2]}, {"bytes", bytes.size()}}) << "\n";
  return 0;
}

}  // namespace

std::vector<Command> slidesCommands() {
  return {
      {{"slides", "info"}, "FILE", "slide size and each slide's editable texts (.pptx)", info},
      {{"slides", "svg"}, "FILE OUTDIR", "one SVG drawing per slide (.pptx or .ppt)", svg},
      {{"slides", "replace"},
       "FILE IN.json OUT.pptx",
       "write each slide's texts back into a copy of the deck",
       replace},
  };
}

}  // namespace orvane::cli
