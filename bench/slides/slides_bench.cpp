// Native timings of the presentation engine on one .pptx: opening the deck (every slide
// extracted and fitted, as the view loads it), the first slide drawn, every slide drawn,
// and the save: every editable text on every slide replaced and the package regenerated.
// Prints one JSON line; each time counts from the bytes in memory, as wall time and as
// processor time.
// Usage: orvane-slides-bench FILE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "slides/deck.h"
#include "slides/slide_renderer.h"
#include "slides/text_fit.h"

namespace {
std::vector<uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}
// Processor time of the process so far (user + system): steadier than wall time on a
// machine shared with other work.
double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}
}  // namespace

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
  orvane::slides::Deck deck = orvane::slides::openDeck(std::move(bytes));
  double openMs = ms(start);
  size_t svgBytes = deck.slides.empty() ? 0 : orvane::slides::renderSlide(deck.slides[0]).size();
  double firstMs = ms(start);
  double firstCpuMs = cpuMs() - cpuStart;
  for (size_t i = 1; i < deck.slides.size(); ++i)
    svgBytes += orvane::slides::renderSlide(deck.slides[i]).size();
  double allMs = ms(start);
  double allCpuMs = cpuMs() - cpuStart;
  const double peakMB = peakMegabytes();  // opening and drawing, before the save
  // The save as the view makes it: a fresh copy of the file and every run, here each one
  // changed, so that every slide part is parsed, rewritten and stored again.
  std::vector<std::vector<std::string>> runs;
  for (const auto& slide : deck.slides) {
    auto& changed = runs.emplace_back();
    for (const auto& run : slide.runs) changed.push_back(run + "（改）");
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
      deck.slides.size(), openMs, firstMs, allMs, firstCpuMs, allCpuMs, svgBytes, peakMB, saveMs,
      saveCpuMs, savedBytes);
  return 0;
}
