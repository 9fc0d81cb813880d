// Native timing of the legacy .doc reader: `orvane-doc-bench FILE [RUNS]` reads the file
// RUNS times (default 5) with its formatting into the page's HTML fragment, as the page
// opens it, and prints one JSON line: the median time of one read, that of the plain
// reading (text and tables), the process's peak resident memory, and what was read (blocks
// of the plain reading, bytes of HTML).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../native_bench.h"
#include "word/doc_to_html.h"
#include "word/legacy_word_reader.h"

using orvane::bench::peakMegabytes;
using orvane::bench::readFile;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvane-doc-bench FILE [RUNS]\n");
    return 2;
  }
  const auto bytes = readFile(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<double> times;
  std::size_t blocks = 0, htmlBytes = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = orvane::word::convertDocToHtml(bytes);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    htmlBytes = result.html.size();
  }
  // The plain reading (text and tables only), for the cost of the formatting.
  std::vector<double> plain;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    blocks = orvane::word::readLegacyWord(bytes).size();
    plain.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::sort(plain.begin(), plain.end());
  std::printf("{\"ms\":%.1f,\"plainMs\":%.1f,\"peakMB\":%.1f,\"blocks\":%zu,\"htmlBytes\":%zu}\n",
              times[times.size() / 2], plain[plain.size() / 2], peakMegabytes(), blocks, htmlBytes);
  return 0;
}
