// Native timing of the Word save: `orvane-word-save-bench ORIGINAL EDITED [RUNS]` saves the
// edited page against the original RUNS times and prints one JSON line with the median
// wall and processor time and the saved size (run it under `perf record` for a profile).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "../native_bench.h"
#include "word/word_save.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvane-word-save-bench ORIGINAL EDITED [RUNS]\n");
    return 2;
  }
  const std::vector<uint8_t> original = orvane::bench::readFile(argv[1]);
  const std::vector<uint8_t> edited = orvane::bench::readFile(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string_view text(reinterpret_cast<const char*>(edited.data()), edited.size());
  std::vector<double> wall, cpu;
  std::size_t size = 0;
  for (int i = 0; i < runs; ++i) {
    const double cpuStart = orvane::bench::cpuMs();
    const auto start = std::chrono::steady_clock::now();
    size = orvane::word::saveWordDocument(original, text).size();
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    cpu.push_back(orvane::bench::cpuMs() - cpuStart);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("{\"ms\":%.0f,\"cpuMs\":%.0f,\"bytes\":%zu,\"originalBytes\":%zu}\n",
              wall[wall.size() / 2], cpu[cpu.size() / 2], size, original.size());
  return 0;
}
