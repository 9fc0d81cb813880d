// Native timing of the DOCX-to-HTML converter: `orvane-docx-bench FILE` prints one JSON
// line with the conversion time and the process's peak resident memory.
#include <chrono>
#include <cstdio>
#include <vector>

#include "../native_bench.h"
#include "word/docx_to_html.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-docx-bench FILE\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = orvane::bench::readFile(argv[1]);
  const auto start = std::chrono::steady_clock::now();
  const auto result = orvane::word::convertDocxToHtml(bytes);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("{\"ms\":%lld,\"peakMB\":%.1f,\"htmlBytes\":%zu,\"messages\":%zu}\n",
              static_cast<long long>(ms), orvane::bench::peakMegabytes(), result.html.size(),
              result.messages.size());
  return 0;
}
