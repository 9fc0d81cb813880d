// Native timings of the workbook codec: `orvane-sheet-bench read FILE` reads a workbook;
// `orvane-sheet-bench write FILE` reads it and times writing it as .xlsx. Prints one JSON
// line with the time of the measured step and the process's peak resident memory.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../native_bench.h"
#include "sheet/read_workbook.h"
#include "sheet/xlsx_writer.h"

using orvane::bench::peakMegabytes;
using orvane::bench::readFile;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvane-sheet-bench read|write FILE\n");
    return 2;
  }
  std::string op = argv[1];
  auto bytes = readFile(argv[2]);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  auto wb = orvane::sheet::readWorkbook(std::move(bytes));
  size_t cells = 0;
  for (const auto& s : wb.sheets) cells += s.cells.size();
  size_t written = 0;
  if (op == "write") {
    start = Clock::now();
    written = orvane::sheet::writeXlsx(wb).size();
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("{\"op\":\"%s\",\"ms\":%.1f,\"peakMB\":%.1f,\"cells\":%zu,\"written\":%zu}\n",
              op.c_str(), ms, peakMegabytes(), cells, written);
  return 0;
}
