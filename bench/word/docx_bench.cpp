// Native timing of the DOCX-to-HTML converter: `orvane-docx-bench FILE` prints one JSON
// line with the conversion time and the process's peak resident memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "word/docx_to_html.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-docx-bench FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  const auto start = std::chrono::steady_clock::now();
  const auto result = orvane::word::convertDocxToHtml(bytes);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("{\"ms\":%lld,\"peakMB\":%.1f,\"htmlBytes\":%zu,\"messages\":%zu}\n",
              static_cast<long long>(ms), usage.ru_maxrss / 1024.0, result.html.size(),
              result.messages.size());
  return 0;
}
