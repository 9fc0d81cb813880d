// The same ZIP and XML work as zip-bench.mjs and xml-bench.mjs, natively, for reference.
// Built and run by run.sh against the engine library of a build tree.
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "../native_bench.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"

namespace {

using orvane::bench::cpuMs;

// Runs f once and prints one Markdown table row: its wall time from a steady clock and, in
// parentheses, the processor time the process spent meanwhile, both truncated to whole
// milliseconds.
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
  std::vector<uint8_t> bytes = orvane::bench::readFile(argv[1]);
  std::cout << "| Native step: wall time (CPU time) | |\n|---|---|\n";
  orvane::zip::Package package;
  measure("load + read every entry", [&] {
    package = orvane::zip::Package::load(bytes);
    for (const auto& path : package.paths()) {
      // Paths ending in '/' are directory entries and are skipped; every other entry's bytes are
      // read, so this step times the load together with reading all content.
      if (path.back() != '/') (void)package.readBytes(path);
    }
  });
  // Both regenerations start from the package as loaded above and discard their result, so only
  // the time of producing it counts.
  measure("regenerate stored", [&] { (void)package.generate(orvane::zip::Method::Stored); });
  measure("regenerate Deflate", [&] { (void)package.generate(orvane::zip::Method::Deflate); });
  // The XML part is read outside any measured step, so the parse timing below excludes getting its
  // text out of the package.
  const std::string text = package.readText(argv[2]);
  measure("XML parse + count elements",
          [&] { (void)orvane::xml::Document::parse(text).elementsByTagName("*").size(); });
  std::cout << "| peak RSS of the process | " << static_cast<long>(orvane::bench::peakMegabytes())
            << " MB |\n";
}
