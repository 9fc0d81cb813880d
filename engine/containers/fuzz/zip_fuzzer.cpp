// libFuzzer entry point; the work is in exercise.h.
#include "exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvane::fuzz::exerciseZip({data, size});
  return 0;
}
