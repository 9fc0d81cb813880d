#pragma once
// What the native benchmark drivers share: a file's bytes, the process's peak resident
// memory and its processor time.
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace orvane::bench {

inline std::vector<uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Processor time of the process so far (user + system): steadier than wall time on a
// machine shared with other work.
inline double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace orvane::bench
