#pragma once
// What the fuzzers do with each input; the unit tests replay the inputs kept from
// fuzzing through the same functions. Every failure must be a ContainerError.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "containers/compound_file.h"
#include "containers/deflate_splice.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"

namespace orvane::fuzz {

inline void exerciseCompoundFile(std::span<const uint8_t> data) {
  try {
    const auto file = cfb::CompoundFile::open(std::vector<uint8_t>(data.begin(), data.end()));
    for (const auto& e : file.entries()) {
      if (e.type != cfb::DirectoryEntry::Type::Stream) continue;
      try {
        (void)file.findStream(e.path);
      } catch (const ContainerError&) {
      }
    }
    (void)file.findStream("worddocument");
  } catch (const ContainerError&) {
  }
}

// Whatever loads must also survive a replacement and both ways of regenerating.
inline void exerciseZip(std::span<const uint8_t> data) {
  // The bytes as a raw deflate stream whose blocks are walked.
  (void)zip::spliceDeflate(data, {}, "x", 1);
  try {
    // Limits well under the fuzzer's memory cap, so that reaching them is a failure
    // with a message, not an out-of-memory stop.
    const zip::Limits limits{
        .maxEntries = 10'000, .maxEntrySize = 64 << 20, .maxTotalSize = 128 << 20};
    auto package = zip::Package::load(std::vector<uint8_t>(data.begin(), data.end()), limits);
    const auto paths = package.paths();
    for (const auto& path : paths) {
      try {
        (void)package.readBase64(path);
      } catch (const ContainerError&) {
      }
    }
    // A deflated entry changed in its middle: only the changed stretch is deflated anew.
    for (const auto& path : paths) {
      uint16_t method = 0;
      try {
        const auto stored = package.storedData(path, method);
        if (method != 8) continue;
        const std::string text = package.readText(path);
        std::string changed = text;
        changed.insert(changed.size() / 2, "edit");
        if (auto spliced = zip::spliceDeflate(stored, text, changed, 1)) {
          package.putDeflated(path, std::move(*spliced), zip::crc32(changed), changed.size());
          if (package.readText(path) != changed) __builtin_trap();
        }
      } catch (const ContainerError&) {
      }
      break;
    }
    if (!paths.empty()) package.put(paths.front() + "x/y", "<replaced/>");
    for (auto method : {zip::Method::Stored, zip::Method::Deflate}) {
      try {
        const auto again = zip::Package::load(package.generate(method));
        (void)again.paths();
      } catch (const ContainerError&) {
      }
    }
  } catch (const ContainerError&) {
  }
}

// Parsing never throws, and what is serialised parses again.
inline void exerciseXml(std::span<const uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  auto doc = xml::Document::parse(text);
  for (const auto& e : doc.descendants()) {
    (void)e.namespaceUri();
    (void)e.localName();
    (void)e.attribute("r:id");
  }
  (void)doc.documentElement().textContent();
  const std::string out = doc.serialize();
  (void)xml::Document::parse(out).elementsByTagName("*");
  auto root = doc.documentElement();
  if (root.node()) root.setTextContent(text.substr(0, 16));
}

}  // namespace orvane::fuzz
