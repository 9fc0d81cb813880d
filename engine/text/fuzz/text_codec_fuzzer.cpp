// The text helpers on arbitrary bytes: UTF-8 walked and measured, the bytes read as UTF-16
// units, and numbers parsed and written back. Texts from files reach all of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::text;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string reencoded;
  for (size_t pos = 0; pos < input.size();) {
    const size_t before = pos;
    appendUtf8(reencoded, nextCodePoint(input, pos));
    if (pos <= before) __builtin_trap();  // the walk must always move on
  }
  (void)utf16Length(input);

  std::string fromUtf16;
  Utf16Decoder decoder(fromUtf16);
  for (size_t i = 0; i + 1 < size; i += 2) decoder.push(uint16_t(data[i] | data[i + 1] << 8));
  decoder.finish();

  if (auto number = parseNumber(input)) {
    std::string text;
    appendNumberText(text, *number);
    (void)shortestNumberText(*number);
    (void)nonFiniteText(*number);
  }
  return 0;
}
