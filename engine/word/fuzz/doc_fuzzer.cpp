// libFuzzer target of the legacy .doc reader, plain and with its formatting. An input
// that is a compound file is read as it is; any other input is cut into a WordDocument and a 1Table
// stream (a 2-byte length, then the first stream, the rest the second) and wrapped in a compound
// file, so that mutations reach the file information block, piece table and property pages.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "containers/compound_file.h"
#include "containers/tests/cfb_builder.h"
#include "word/doc_stored_picture.h"
#include "word/doc_to_html.h"
#include "word/legacy_word_reader.h"
#include "word/word_save.h"

namespace {

// Keeps both streams within the builder's single allocation table.
constexpr std::size_t kMaxStream = 24 * 1024;

void check(const std::vector<orvane::word::WordBlock>& blocks) {
  for (const auto& b : blocks) {
    if (b.type == orvane::word::WordBlock::Type::Paragraph) {
      if (b.text.empty()) __builtin_trap();
      continue;
    }
    if (b.rows.empty()) __builtin_trap();
    for (const auto& r : b.rows) {
      if (r.size() != b.rows[0].size()) __builtin_trap();
    }
  }
}

void read(std::span<const uint8_t> bytes) {
  try {
    check(orvane::word::readLegacyWord(bytes));
  } catch (const orvane::word::WordError&) {
  } catch (const orvane::ContainerError&) {
  }
  // The same bytes with their formatting, as the page's fragment, and that page saved back
  // (the writer takes the original's page, header, footer and stored pictures).
  try {
    const auto page = orvane::word::convertDocToHtml(bytes);
    orvane::word::saveWordDocument(bytes, nlohmann::json{{"html", page.html}}.dump());
  } catch (const orvane::word::WordError&) {
  } catch (const orvane::ContainerError&) {
  }
}

// A picture record of each kind the save carries, from the input's bytes.
void storedPictures(std::span<const uint8_t> bytes) {
  for (const uint16_t type : {0xF01A, 0xF01B, 0xF01F, 0xF029}) {
    for (const uint16_t instance : {0x3D4, 0x3D5}) {
      if (const auto pic = orvane::word::storedPicture(type, instance, bytes)) {
        if (pic->bytes.empty() || pic->extension.empty()) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> in(data, size);
  const auto& sig = orvane::cfb::kSignature;
  if (size >= sig.size() && std::equal(sig.begin(), sig.end(), data)) {
    read(in);
    return 0;
  }
  if (size < 2) return 0;
  storedPictures(in.subspan(2));
  const std::size_t split = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const auto first = in.subspan(2, std::min(split, kMaxStream));
  const auto rest = in.subspan(2 + split);
  const auto second = rest.first(std::min(rest.size(), kMaxStream));
  const auto file = orvane::cfb::testing::buildCompoundFile(
      512, {{u"WordDocument", false, -1, {first.begin(), first.end()}},
            {u"1Table", false, -1, {second.begin(), second.end()}}});
  read(file.bytes);
  return 0;
}
