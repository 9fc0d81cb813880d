// Native timings of the presentation engine on one .pptx: opening the deck as the view
// loads it (every slide's texts read; a slide is assembled, fitted and its pictures read
// when it is first drawn), the first slide drawn, every slide drawn,
// and the save: every editable text on every slide replaced and the package regenerated.
// Prints one JSON line; each time counts from the bytes in memory, as wall time and as
// processor time.
// Usage: orvane-slides-bench FILE
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../native_bench.h"
#include "slides/deck.h"
#include "slides/slide_renderer.h"
#include "slides/text_fit.h"

using orvane::bench::cpuMs;
using orvane::bench::peakMegabytes;
using orvane::bench::readFile;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-slides-bench FILE\n");
    return 2;
  }
  auto bytes = readFile(argv[1]);
  const auto original = bytes;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
  };
  orvane::slides::clearWidthCache();
  const double cpuStart = cpuMs();
  auto start = Clock::now();
  orvane::slides::OpenDeck deck(std::move(bytes));
  double openMs = ms(start);
  size_t svgBytes = deck.size() == 0 ? 0 : orvane::slides::renderSlide(deck.slide(0)).size();
  double firstMs = ms(start);
  double firstCpuMs = cpuMs() - cpuStart;
  for (size_t i = 1; i < deck.size(); ++i)
    svgBytes += orvane::slides::renderSlide(deck.slide(i)).size();
  double allMs = ms(start);
  double allCpuMs = cpuMs() - cpuStart;
  const double peakMB = peakMegabytes();  // opening and drawing, before the save
  // The save as the view makes it: a fresh copy of the file and every run, here each one
  // changed, so that every slide part is parsed, rewritten and stored again.
  std::vector<std::vector<std::string>> runs;
  for (size_t i = 0; i < deck.size(); ++i) {
    auto& changed = runs.emplace_back();
    for (const auto& run : deck.runs(i)) changed.push_back(run + "（改）");
  }
  const double saveCpuStart = cpuMs();
  start = Clock::now();
  const size_t savedBytes = orvane::slides::replaceSlideTexts(original, runs).size();
  double saveMs = ms(start);
  double saveCpuMs = cpuMs() - saveCpuStart;
  std::printf(
      "{\"slides\":%zu,\"openMs\":%.1f,\"firstSlideMs\":%.1f,\"allSlidesMs\":%.1f,"
      "\"firstSlideCpuMs\":%.1f,\"allSlidesCpuMs\":%.1f,\"svgBytes\":%zu,\"peakMB\":%.1f,"
      "\"saveMs\":%.1f,\"saveCpuMs\":%.1f,\"savedBytes\":%zu}\n",
      deck.size(), openMs, firstMs, allMs, firstCpuMs, allCpuMs, svgBytes, peakMB, saveMs,
      saveCpuMs, savedBytes);
  return 0;
}
