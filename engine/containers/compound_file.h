#pragma once
// Reader of compound files (the legacy Office container: .doc, .xls, .ppt).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "containers/container_error.h"

namespace orvane::cfb {

// The first eight bytes of every compound file.
inline constexpr std::array<uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct DirectoryEntry {
  std::string name;  // UTF-8
  std::string path;  // storages joined with "/", e.g. "ObjectPool/_123/Ole"
  enum class Type : uint8_t { Storage = 1, Stream = 2, Root = 5 } type;
  uint64_t size = 0;  // streams only
};

class CompoundFile {
 public:
  // Reads the header, FAT, mini FAT and directory; throws ContainerError for bytes that
  // are not a compound file or are damaged (loops, references past the end, …).
  static CompoundFile open(std::vector<uint8_t> bytes);

  // Whole content of the first stream (directory order) whose name matches without
  // regard to letter case, in any storage; a name with "/" is a path from the root.
  // Nothing when there is no such stream. Throws ContainerError if its chain is damaged.
  std::optional<std::vector<uint8_t>> findStream(std::string_view name) const;

  // Every storage and stream, in directory order (the root excluded).
  const std::vector<DirectoryEntry>& entries() const;

  // Implementation details live in compound_file.cpp.
  struct Impl;
  CompoundFile(CompoundFile&&) noexcept;
  CompoundFile& operator=(CompoundFile&&) noexcept;
  ~CompoundFile();

 private:
  explicit CompoundFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True for a password-protected Office Open XML package (.docx, .xlsx, .pptx): a compound
// file holding the streams EncryptionInfo and EncryptedPackage. Each reader refuses it
// with its own encrypted-file message.
bool holdsEncryptedPackage(const CompoundFile& file);

}  // namespace orvane::cfb
