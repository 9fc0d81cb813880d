/*
 * Reads the legacy compound-file container from bytes held in memory. open runs the steps in a
 * fixed order, each using what the previous one set: header (sector size), FAT via the header and
 * DIFAT sector lists, the directory chain, then the tree walk that keeps reachable entries and
 * builds their paths, and finally the mini FAT and mini stream. findStream later reads one stream
 * on demand, from the mini stream when it is below the cutoff and from regular sectors otherwise.
 * Each table and chain read checks bounds and loops and throws ContainerError through fail.
 */
#include "containers/compound_file.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "containers/little_endian.h"
#include "containers/utf16.h"

namespace orvane::cfb {
namespace {

// Sector numbers above this are markers, not sectors: end of chain, free and the like.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirEntrySize = 128;
constexpr uint32_t kMiniSectorSize = 64;
// Deepest storage nesting walkTree accepts before failing.
constexpr uint32_t kMaxStorageDepth = 32;  // real files nest a few levels at most

[[noreturn]] void fail(const std::string& what) { throw ContainerError("compound file: " + what); }

// A directory record as read; left, right and child are indexes into raw.
struct RawEntry {
  std::u16string name;
  uint8_t type = 0;  // 0 unused, 1 storage, 2 stream, 5 root
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  // First sector of the stream, counted in mini sectors or regular sectors depending on size.
  uint32_t start = 0;
  uint64_t size = 0;
  bool reachable = false;
  // Set by walkTree; 0 means the entry sits directly under the root.
  uint32_t parent = kNoStream;  // storage holding this entry
};

}  // namespace

struct CompoundFile::Impl {
  std::vector<uint8_t> bytes;
  uint32_t sectorSize = 512;
  uint32_t miniCutoff = 4096;
  // Next-sector link for each regular sector, trimmed to the sectors the file holds.
  std::vector<uint32_t> fat;
  std::vector<uint32_t> miniFat;
  // The root entry's content, cut into 64-byte mini sectors for small streams.
  std::vector<uint8_t> miniStream;
  std::vector<RawEntry> raw;
  std::vector<DirectoryEntry> entries;
  std::vector<uint32_t> entryIndex;  // entries[i] is raw[entryIndex[i]]

  std::size_t sectorCount() const {
    // The header fills the first sector slot; the rest is counted rounding up, so with 512-byte
    // sectors a 1300-byte file has (1300 - 512 + 511) / 512 = 2 sectors, the second only 276
    // bytes. The min keeps the subtraction from wrapping.
    return (bytes.size() - std::min(bytes.size(), std::size_t{sectorSize}) + sectorSize - 1) /
           sectorSize;
  }

  // Bytes of one regular sector; the last sector of a file may be cut short.
  std::span<const uint8_t> sector(uint32_t index) const {
    if (index >= sectorCount()) fail("a sector reference points outside the file");
    // Sector n starts at (n + 1) * sectorSize because the header takes the slot before sector 0.
    const std::size_t at = (static_cast<std::size_t>(index) + 1) * sectorSize;
    return std::span<const uint8_t>(bytes).subspan(
        at, std::min<std::size_t>(sectorSize, bytes.size() - at));
  }

  // Follows a FAT chain; `limit` caps the bytes wanted (the whole chain when absent).
  // Every step is checked so that loops and stray references end in a failure.
  std::vector<uint8_t> readChain(uint32_t start, std::optional<uint64_t> limit,
                                 std::string_view what) const {
    std::vector<uint8_t> out;
    if (limit) {
      // A declared size larger than the whole file is refused before reserve can allocate for it.
      if (*limit > bytes.size()) fail(std::string(what) + " is larger than the file");
      out.reserve(*limit);
    }
    // Marking each visited sector ends a looping chain; since fat never outnumbers the file's
    // sectors, the walk is bounded.
    std::vector<bool> seen(fat.size(), false);
    uint32_t current = start;
    while (!limit || out.size() < *limit) {
      // Without a limit the end marker is the normal stop; with one, it means the chain is shorter
      // than its size.
      if (current == kEndOfChain) {
        if (limit) fail(std::string(what) + " ends before its size");
        break;
      }
      // Catches free and other marker values as well as links beyond the table.
      if (current > kMaxRegularSector || current >= fat.size()) {
        fail(std::string(what) + " refers to a sector outside the file");
      }
      if (seen[current]) fail(std::string(what) + " has a sector chain that loops");
      seen[current] = true;
      auto data = sector(current);
      const std::size_t take =
          limit ? std::min<uint64_t>(data.size(), *limit - out.size()) : data.size();
      // A short last sector may only end the data: wanting 488 more bytes from a 276-byte final
      // sector fails here, while without a limit the short sector is taken whole.
      if (limit && take < std::min<uint64_t>(sectorSize, *limit - out.size())) {
        fail(std::string(what) + " runs past the end of the file");
      }
      out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
      current = fat[current];
    }
    return out;
  }

  std::vector<uint8_t> readMiniChain(uint32_t start, uint64_t declared,
                                     std::string_view what) const {
    // Checked up front so the reserve below is bounded by data already in memory; a declared size
    // of 0 returns empty without touching the mini FAT.
    if (declared > miniStream.size()) fail(std::string(what) + " is larger than the mini stream");
    const auto size = static_cast<std::size_t>(declared);
    std::vector<uint8_t> out;
    out.reserve(size);
    std::vector<bool> seen(miniFat.size(), false);
    uint32_t current = start;
    while (out.size() < size) {
      if (current >= miniFat.size()) {
        fail(std::string(what) + " refers to a mini sector outside the mini stream");
      }
      if (seen[current]) fail(std::string(what) + " has a mini sector chain that loops");
      seen[current] = true;
      // Mini sectors are 64-byte slices of miniStream, so mini sector 3 starts at byte 192.
      const std::size_t at = static_cast<std::size_t>(current) * kMiniSectorSize;
      if (at >= miniStream.size()) fail(std::string(what) + " runs past the mini stream");
      const std::size_t take =
          std::min<std::size_t>({kMiniSectorSize, size - out.size(), miniStream.size() - at});
      if (take < std::min<std::size_t>(kMiniSectorSize, size - out.size())) {
        fail(std::string(what) + " runs past the mini stream");
      }
      out.insert(out.end(), miniStream.begin() + static_cast<std::ptrdiff_t>(at),
                 miniStream.begin() + static_cast<std::ptrdiff_t>(at + take));
      current = miniFat[current];
    }
    return out;
  }

  std::vector<uint8_t> streamContent(const RawEntry& e, std::string_view what) const {
    // readHeader pins the cutoff at 4096, so a 4095-byte stream lives in the mini stream and a
    // 4096-byte one in regular sectors.
    if (e.size < miniCutoff) return readMiniChain(e.start, e.size, what);
    return readChain(e.start, e.size, what);
  }

  void readHeader();
  void readFat();
  void readDirectory();
  void walkTree();
};

void CompoundFile::Impl::readHeader() {
  // Also makes sure the 512-byte header is present before any field is read from it.
  if (bytes.size() < kHeaderSize ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    fail("not a compound file (signature missing)");
  }
  const std::span<const uint8_t> b(bytes);
  if (le::u16(b, 0x1C) != 0xFFFE) fail("unsupported byte order mark");
  const uint16_t major = le::u16(b, 0x1A);
  const uint16_t shift = le::u16(b, 0x1E);
  // Only version 3 with 512-byte sectors (shift 9) and version 4 with 4096-byte sectors (shift 12)
  // are accepted.
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) {
    fail("unsupported version or sector size");
  }
  sectorSize = 1u << shift;
  // Mini sector shift 6 matches the fixed 64-byte kMiniSectorSize used by readMiniChain.
  if (le::u16(b, 0x20) != 6) fail("unsupported mini sector size");
  miniCutoff = le::u32(b, 0x38);
  if (miniCutoff != 4096) fail("unsupported mini stream cutoff");
  // A version 4 header sector is 4096 bytes, longer than the 512 checked before.
  if (bytes.size() < sectorSize) fail("file shorter than its header sector");
}

void CompoundFile::Impl::readFat() {
  const std::span<const uint8_t> b(bytes);
  const uint32_t fatSectors = le::u32(b, 0x2C);
  const std::size_t perSector = sectorSize / 4;
  // Each FAT sector describes perSector sectors: more FAT sectors than the file can hold
  // sectors is damage, and bounds the work below.
  if (fatSectors > sectorCount()) fail("FAT is larger than the file");

  std::vector<uint32_t> fatLocations;
  // The header lists up to 109 FAT sector locations; marker values in that list are skipped.
  for (std::size_t i = 0; i < 109 && fatLocations.size() < fatSectors; ++i) {
    const uint32_t s = le::u32(b, 0x4C + 4 * i);
    if (s <= kMaxRegularSector) fatLocations.push_back(s);
  }
  uint32_t difat = le::u32(b, 0x44);
  uint32_t difatCount = le::u32(b, 0x48);
  std::vector<bool> seen(sectorCount(), false);
  // Stops when enough FAT locations are known, the DIFAT link is a marker or the declared DIFAT
  // count runs out.
  while (fatLocations.size() < fatSectors && difat <= kMaxRegularSector) {
    if (difatCount-- == 0) break;
    if (difat >= seen.size()) fail("DIFAT refers to a sector outside the file");
    if (seen[difat]) fail("DIFAT chain loops");
    seen[difat] = true;
    auto data = sector(difat);
    if (data.size() < sectorSize) fail("DIFAT runs past the end of the file");
    // The last four bytes of a DIFAT sector are not a FAT location but the link to the next DIFAT
    // sector, read below.
    for (std::size_t i = 0; i + 1 < perSector && fatLocations.size() < fatSectors; ++i) {
      const uint32_t s = le::u32(data, 4 * i);
      if (s <= kMaxRegularSector) fatLocations.push_back(s);
    }
    difat = le::u32(data, sectorSize - 4);
  }
  if (fatLocations.size() < fatSectors) fail("FAT sector list is incomplete");

  fat.reserve(fatLocations.size() * perSector);
  for (uint32_t s : fatLocations) {
    auto data = sector(s);
    for (std::size_t i = 0; i < perSector; ++i) {
      // A FAT sector cut short by the end of the file yields free entries for its missing part.
      fat.push_back(4 * i + 4 <= data.size() ? le::u32(data, 4 * i) : kFreeSector);
    }
  }
  // Sectors past the end of the file can never be read; trimming the table keeps every
  // chain walk bounded by the file's size.
  if (fat.size() > sectorCount()) fat.resize(sectorCount());
}

void CompoundFile::Impl::readDirectory() {
  const std::span<const uint8_t> b(bytes);
  // The directory has no declared size, so its whole chain is read up to the end marker.
  auto dir = readChain(le::u32(b, 0x30), std::nullopt, "directory");
  // A trailing partial entry is ignored.
  const std::size_t count = dir.size() / kDirEntrySize;
  if (count == 0) fail("directory is empty");
  raw.resize(count);
  const std::span<const uint8_t> d(dir);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * kDirEntrySize;
    RawEntry& e = raw[i];
    e.type = d[at + 66];
    // The length is in bytes including the terminating NUL and is capped at 64, so 10 bytes give 4
    // characters and 0 or 1 give an empty name.
    const uint16_t nameBytes = std::min<uint16_t>(le::u16(d, at + 64), 64);
    const std::size_t chars = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;  // without the NUL
    for (std::size_t c = 0; c < chars; ++c) e.name += static_cast<char16_t>(le::u16(d, at + 2 * c));
    e.left = le::u32(d, at + 68);
    e.right = le::u32(d, at + 72);
    e.child = le::u32(d, at + 76);
    e.start = le::u32(d, at + 116);
    // Files with 512-byte sectors use only the low 32 bits of the size field.
    e.size = sectorSize == 512 ? le::u32(d, at + 120) : le::u64(d, at + 120);
  }
  if (raw[0].type != 5) fail("first directory entry is not the root");
}

// Marks every entry reachable from the root through the sibling trees and records its
// parent storage; an entry reached twice means the directory is damaged.
void CompoundFile::Impl::walkTree() {
  struct Pending {
    uint32_t index;
    uint32_t parent;
    uint32_t depth;  // storages between the root and this entry
  };
  std::vector<Pending> stack;
  raw[0].reachable = true;
  // The root's child is the top of a sibling tree whose members all have parent 0.
  if (raw[0].child != kNoStream) stack.push_back({raw[0].child, 0, 0});
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    if (p.index >= raw.size()) fail("directory refers to an entry that does not exist");
    RawEntry& e = raw[p.index];
    // Marking the root first means a link back to index 0 also fails, as does any entry shared by
    // two branches.
    if (e.reachable) fail("directory tree has a cycle");
    if (e.type != 1 && e.type != 2) fail("directory tree refers to an unused entry");
    e.reachable = true;
    e.parent = p.parent;
    // Siblings share the parent and depth of the entry that links them; only a storage's child
    // goes one level deeper.
    if (e.left != kNoStream) stack.push_back({e.left, p.parent, p.depth});
    if (e.right != kNoStream) stack.push_back({e.right, p.parent, p.depth});
    if (e.type == 1 && e.child != kNoStream) {
      // Every entry's path names all its storages: unbounded nesting would make the
      // paths grow with the square of the directory's size.
      if (p.depth + 1 > kMaxStorageDepth) fail("storages are nested too deeply");
      stack.push_back({e.child, p.index, p.depth + 1});
    }
  }
  // Starts at 1 to leave the root out; unreachable records are dropped, and entryIndex keeps each
  // kept entry's raw position.
  for (uint32_t i = 1; i < raw.size(); ++i) {
    const RawEntry& e = raw[i];
    if (!e.reachable) continue;
    DirectoryEntry out;
    out.name = utf16::toUtf8(e.name);
    out.type = e.type == 1 ? DirectoryEntry::Type::Storage : DirectoryEntry::Type::Stream;
    out.size = e.type == 2 ? e.size : 0;
    // Parents come from a tree without cycles, so this walk ends at the root.
    std::string path = out.name;
    // Prefixes each ancestor: a stream "Ole" whose parent chain is "_123" then "ObjectPool"
    // becomes "ObjectPool/_123/Ole".
    for (uint32_t p = e.parent; p != 0; p = raw[p].parent)
      path = utf16::toUtf8(raw[p].name) + "/" + path;
    out.path = std::move(path);
    entries.push_back(std::move(out));
    entryIndex.push_back(i);
  }
}

CompoundFile CompoundFile::open(std::vector<uint8_t> bytes) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  // Order matters: readFat needs sectorSize, readDirectory reads through fat and walkTree needs
  // raw.
  impl->readHeader();
  impl->readFat();
  impl->readDirectory();
  impl->walkTree();

  const std::span<const uint8_t> b(impl->bytes);
  const uint32_t miniFatStart = le::u32(b, 0x3C);
  // With a zero count or marker start the mini FAT stays empty, and any non-empty stream below the
  // cutoff then fails in readMiniChain.
  if (le::u32(b, 0x40) > 0 && miniFatStart <= kMaxRegularSector) {
    auto table = impl->readChain(miniFatStart, std::nullopt, "mini FAT");
    // Trailing bytes short of a whole four-byte entry are ignored.
    impl->miniFat.resize(table.size() / 4);
    for (std::size_t i = 0; i < impl->miniFat.size(); ++i) impl->miniFat[i] = le::u32(table, 4 * i);
  }
  const RawEntry& root = impl->raw[0];
  // The root's size and start describe the mini stream, read as an ordinary chain.
  if (root.size > 0 && root.start <= kMaxRegularSector) {
    impl->miniStream = impl->readChain(root.start, root.size, "mini stream");
  }
  return CompoundFile(std::move(impl));
}

std::optional<std::vector<uint8_t>> CompoundFile::findStream(std::string_view name) const {
  const Impl& m = *impl_;
  if (name.find('/') != std::string_view::npos) {
    // A leading "/" is dropped and the rest is matched case-insensitively against the whole path
    // of each stream.
    const std::u16string wanted = utf16::fromUtf8(name.substr(name.front() == '/' ? 1 : 0));
    for (std::size_t i = 0; i < m.entries.size(); ++i) {
      const RawEntry& e = m.raw[m.entryIndex[i]];
      if (e.type == 2 && utf16::equalIgnoringCase(utf16::fromUtf8(m.entries[i].path), wanted)) {
        // The path is passed only to name the stream in error messages.
        return m.streamContent(e, m.entries[i].path);
      }
    }
    return std::nullopt;
  }
  // Without "/" the bare name matches a stream in any storage, and the first in directory order
  // wins.
  const std::u16string wanted = utf16::fromUtf8(name);
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    const RawEntry& e = m.raw[m.entryIndex[i]];
    if (e.type == 2 && utf16::equalIgnoringCase(e.name, wanted)) {
      return m.streamContent(e, m.entries[i].path);
    }
  }
  return std::nullopt;
}

const std::vector<DirectoryEntry>& CompoundFile::entries() const { return impl_->entries; }

CompoundFile::CompoundFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompoundFile::CompoundFile(CompoundFile&&) noexcept = default;
CompoundFile& CompoundFile::operator=(CompoundFile&&) noexcept = default;
CompoundFile::~CompoundFile() = default;

bool holdsEncryptedPackage(const CompoundFile& file) {
  bool info = false, package = false;
  for (const auto& e : file.entries()) {
    if (e.type != DirectoryEntry::Type::Stream) continue;
    // Paths are compared, so only streams directly under the root match, since their path equals
    // their name.
    std::string lower = e.path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    info = info || lower == "encryptioninfo";
    package = package || lower == "encryptedpackage";
  }
  // Both streams are required; either alone gives false.
  return info && package;
}

}  // namespace orvane::cfb
