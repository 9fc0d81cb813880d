#pragma once
// ZIP packages (the container of .docx, .xlsx, .pptx): load, read, add or replace,
// regenerate.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/container_error.h"

namespace orvane::zip {

enum class Method : uint16_t { Stored = 0, Deflate = 8 };

// Guards against decompression bombs; far above any real office file.
struct Limits {
  std::size_t maxEntries = 100'000;
  uint64_t maxEntrySize = 2ull << 30;  // inflated bytes of one entry
  uint64_t maxTotalSize = 4ull << 30;  // inflated bytes of all entries read together
};

class Package {
 public:
  Package();  // a new, empty package
  // Takes over the bytes; throws ContainerError when they are not a ZIP archive.
  static Package load(std::vector<uint8_t> bytes, Limits limits = {});

  // Every entry path as stored, in archive order, folder entries ("ppt/") included.
  std::vector<std::string> paths() const;
  // Exact, case-sensitive lookup without a leading "/".
  bool contains(std::string_view path) const;

  // Content of an entry; throws ContainerError when absent or damaged (a bad
  // stream, or one that inflates past its declared size or the limits).
  std::vector<uint8_t> readBytes(std::string_view path) const;
  std::string readText(std::string_view path) const;    // UTF-8 as stored
  std::string readBase64(std::string_view path) const;  // RFC 4648 with padding

  // How an entry is stored as loaded or copied: its method and sizes. Nothing for an
  // absent entry or one written since loading.
  struct StoredForm {
    uint16_t method = 0;
    uint64_t compressedSize = 0, size = 0;
  };
  std::optional<StoredForm> storedForm(std::string_view path) const;

  // Adds or replaces an entry; an existing entry keeps its place, a new one is
  // appended after the folder entries of its parents that the package lacks
  // (outermost first).
  void put(std::string_view path, std::string_view text);
  void putBytes(std::string_view path, std::span<const uint8_t> bytes);
  // Adds or replaces an entry (placed as put() places it) with `source`'s entry of the
  // same path taken over as stored: compressed data, CRC and sizes, never inflated.
  // Throws ContainerError when `source` has no such entry or cannot read it.
  void copyEntry(const Package& source, std::string_view path);

  // An entry's data as stored in the archive and its method (0 stored, 8 deflated); throws
  // ContainerError when absent or encrypted. Valid until the package changes.
  std::span<const uint8_t> storedData(std::string_view path, uint16_t& method) const;
  // Adds or replaces an entry (placed as put() places it) with data deflated already: raw
  // deflate data of `size` bytes whose CRC-32 is `crc`, written as it is.
  void putDeflated(std::string_view path, std::vector<uint8_t> deflated, uint32_t crc,
                   uint64_t size);

  // Drops an entry; nothing happens when there is none.
  void remove(std::string_view path);

  // A complete archive with every entry in package order. Deflate: entries put since
  // loading are deflated, the others (loaded or copied) go in byte for byte as stored,
  // so a package re-saved with a few parts changed keeps its size. Stored: every entry
  // stored, deflated ones inflated first.
  std::vector<uint8_t> generate(Method method) const;
  // The same, except that entries not added or replaced keep their stored data and form
  // byte for byte, whatever their method; only written entries use `method`, deflated at
  // `level` (1 fastest to 12 smallest).
  std::vector<uint8_t> generateKeepingLoaded(Method method, int level = 6) const;

  struct Impl;
  Package(Package&&) noexcept;
  Package& operator=(Package&&) noexcept;
  ~Package();

 private:
  std::vector<uint8_t> generateImpl(Method method, bool keepLoaded, int level) const;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::zip
