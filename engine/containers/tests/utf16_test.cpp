#include "containers/utf16.h"

#include <gtest/gtest.h>

namespace orvane::utf16 {
namespace {

TEST(Utf16, IllFormedInputBecomesReplacementCharacters) {
  // Each byte of an encoded surrogate, a stray byte and a cut sequence reads as U+FFFD.
  EXPECT_EQ(fromUtf8("a\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80\xFF\xE4\xB8"),
            u"a\u00E9\U0001F600\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0xD800};
  EXPECT_EQ(toUtf8(std::u16string_view(lone, 7)), "a\uFFFDb\uFFFD\U0001F600\uFFFD");
  EXPECT_EQ(toUtf8(fromUtf8("名前 \U0010FFFF")), "名前 \U0010FFFF");
}

}  // namespace
}  // namespace orvane::utf16
