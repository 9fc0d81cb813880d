// The same ZIP and XML work as zip-bench.mjs and xml-bench.mjs, natively, for reference.
// Built and run by run.sh against the engine library of a build tree.
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "containers/xml_tree.h"
#include "containers/zip_package.h"

namespace {

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

template <typename F>
void measure(const char* label, F&& f) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = cpuMs();
  f();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
  std::cout << "| " << label << " | " << static_cast<int>(ms) << " ms ("
            << static_cast<int>(cpuMs() - cpu) << ") |\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: native-bench PACKAGE XML_PART\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::cout << "| Native step: wall time (CPU time) | |\n|---|---|\n";
  orvane::zip::Package package;
  measure("load + read every entry", [&] {
    package = orvane::zip::Package::load(bytes);
    for (const auto& path : package.paths()) {
      if (path.back() != '/') (void)package.readBytes(path);
    }
  });
  measure("regenerate stored", [&] { (void)package.generate(orvane::zip::Method::Stored); });
  measure("regenerate Deflate", [&] { (void)package.generate(orvane::zip::Method::Deflate); });
  const std::string text = package.readText(argv[2]);
  measure("XML parse + count elements",
          [&] { (void)orvane::xml::Document::parse(text).elementsByTagName("*").size(); });
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::cout << "| peak RSS of the process | " << u.ru_maxrss / 1024 << " MB |\n";
}
