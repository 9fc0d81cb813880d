/*
 * Lays out a compound file in memory. Streams under 4096 bytes are packed into a mini stream of
 * 64-byte mini sectors chained by a mini FAT, and larger ones get regular sectors. The mini FAT,
 * the mini stream and the directory are then stored as regular sector chains. A single FAT sector
 * appended last maps every chain, and the header before all sectors points at it. Built keeps the
 * offsets so that a test can overwrite directory or FAT fields in place.
 */
#pragma once
// Builds small compound files for the reader's tests, with the layout exposed so that
// tests can damage precise fields. Streams under 4096 bytes go to the mini stream.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvane::cfb::testing {

struct Node {
  std::u16string name;
  bool storage = false;
  int parent = -1;  // index into the node list; -1 is the root
  std::vector<uint8_t> content;
};

struct Built {
  std::vector<uint8_t> bytes;
  uint32_t sectorSize = 512;
  std::size_t fatOffset = 0;          // file offset of the (single) FAT sector
  std::size_t dirOffset = 0;          // file offset of the first directory sector
  // kEnd for storages and empty streams, a mini sector index for streams under 4096 bytes, and a
  // regular sector index otherwise.
  std::vector<uint32_t> startSector;  // per node: first (mini) sector

  // Slot 0 of the directory is the root, so node i sits in 128-byte slot i + 1.
  std::size_t entryOffset(std::size_t node) const { return dirOffset + 128 * (node + 1); }
  void put32(std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Sector n's FAT entry is the 4 bytes at fatOffset + 4n, so a test can redirect or cut any
  // chain.
  void setFat(uint32_t sector, uint32_t next) { put32(fatOffset + 4 * sector, next); }
};

inline Built buildCompoundFile(uint32_t sectorSize, const std::vector<Node>& nodes) {
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kNone = 0xFFFFFFFF;
  Built out;
  out.sectorSize = sectorSize;
  std::vector<std::vector<uint8_t>> sectors;
  std::vector<uint32_t> fat;

  // Returns the first sector, or kEnd without taking a sector for empty data. Each new sector's
  // FAT entry points to the next index and the last is set to kEnd; for example, 1000 bytes at 512
  // starting at sector 3 give entries 4 and kEnd.
  auto allocate = [&](const std::vector<uint8_t>& data) -> uint32_t {
    if (data.empty()) return kEnd;
    const auto first = static_cast<uint32_t>(sectors.size());
    for (std::size_t at = 0; at < data.size(); at += sectorSize) {
      std::vector<uint8_t> s(sectorSize, 0);
      std::copy(data.begin() + at,
                data.begin() + std::min<std::size_t>(at + sectorSize, data.size()), s.begin());
      sectors.push_back(std::move(s));
      fat.push_back(static_cast<uint32_t>(sectors.size()));
    }
    fat.back() = kEnd;
    return first;
  };

  // Mini stream and mini FAT.
  std::vector<uint8_t> mini;
  std::vector<uint32_t> miniFat;
  out.startSector.assign(nodes.size(), kEnd);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& c = nodes[i].content;
    if (nodes[i].storage || c.empty() || c.size() >= 4096) continue;
    // The mini stream is kept padded to whole 64-byte sectors, so this division is exact. For
    // example, 100 bytes take mini sectors n and n + 1, with mini FAT entries n + 1 and kEnd.
    out.startSector[i] = static_cast<uint32_t>(mini.size() / 64);
    const std::size_t count = (c.size() + 63) / 64;
    for (std::size_t k = 0; k < count; ++k) {
      miniFat.push_back(k + 1 == count ? kEnd : static_cast<uint32_t>(mini.size() / 64 + k + 1));
    }
    mini.insert(mini.end(), c.begin(), c.end());
    mini.resize(miniFat.size() * 64, 0);
  }
  // Each sector index is the count of sectors made so far, so large streams come first, then the
  // mini FAT, the mini stream and the directory, and the FAT last.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].storage && nodes[i].content.size() >= 4096) {
      out.startSector[i] = allocate(nodes[i].content);
    }
  }
  std::vector<uint8_t> miniFatBytes;
  for (uint32_t v : miniFat) {
    for (int k = 0; k < 4; ++k) miniFatBytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  const uint32_t miniFatStart = allocate(miniFatBytes);
  const uint32_t miniStart = allocate(mini);

  // Directory: root, then the nodes in order; siblings chained through "right".
  std::vector<uint8_t> dir(128 * (nodes.size() + 1), 0);
  auto entry = [&](std::size_t slot, const std::u16string& name, uint8_t type, uint32_t start,
                   uint64_t size) {
    uint8_t* e = &dir[128 * slot];
    for (std::size_t k = 0; k < name.size(); ++k) {
      e[2 * k] = static_cast<uint8_t>(name[k]);
      e[2 * k + 1] = static_cast<uint8_t>(name[k] >> 8);
    }
    const auto nameBytes = static_cast<uint16_t>(2 * (name.size() + 1));
    e[64] = static_cast<uint8_t>(nameBytes);
    e[65] = static_cast<uint8_t>(nameBytes >> 8);
    e[66] = type;
    e[67] = 1;                                      // black
    for (int k = 0; k < 12; ++k) e[68 + k] = 0xFF;  // no siblings, no child
    for (int k = 0; k < 4; ++k) e[116 + k] = static_cast<uint8_t>(start >> (8 * k));
    for (int k = 0; k < 8; ++k) e[120 + k] = static_cast<uint8_t>(size >> (8 * k));
  };
  auto link = [&](std::size_t slot, int field, uint32_t target) {
    for (int k = 0; k < 4; ++k)
      dir[128 * slot + field + k] = static_cast<uint8_t>(target >> (8 * k));
  };
  // The root's start and size describe the mini stream itself; here 5, 1 and 2 are written for the
  // root, storages and streams.
  entry(0, u"Root Entry", 5, mini.empty() ? kEnd : miniStart, mini.size());
  std::map<int, uint32_t> lastChild;  // parent slot -> last child slot linked
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto slot = static_cast<uint32_t>(i + 1);
    entry(slot, nodes[i].name, nodes[i].storage ? 1 : 2, out.startSector[i],
          nodes[i].storage ? 0 : nodes[i].content.size());
    const int parentSlot = nodes[i].parent + 1;
    auto it = lastChild.find(parentSlot);
    // A parent's first child goes in its field at offset 76, and later children hang off the
    // previous sibling's field at 72, so each parent's children form a right-leaning chain.
    if (it == lastChild.end()) {
      link(parentSlot, 76, slot);
    } else {
      link(it->second, 72, slot);
    }
    lastChild[parentSlot] = slot;
  }
  (void)kNone;
  const uint32_t dirStart = allocate(dir);

  // One FAT sector at the end describes everything.
  const auto fatSector = static_cast<uint32_t>(sectors.size());
  // This is the FAT sector's own entry, at index fatSector since it is the last sector; the rest
  // of the sector is filled with kFree.
  fat.push_back(0xFFFFFFFD);
  fat.resize(sectorSize / 4, kFree);
  std::vector<uint8_t> fatBytes;
  for (uint32_t v : fat) {
    for (int k = 0; k < 4; ++k) fatBytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  sectors.push_back(fatBytes);

  std::vector<uint8_t> header(sectorSize, 0);
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, header.begin());
  auto h16 = [&](std::size_t at, uint16_t v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto h32 = [&](std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) header[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  h16(0x18, 0x3E);
  // A sector shift of 9 or 12 means 512 or 4096 bytes, and any size other than 512 is written as
  // 12; mini shift 6 matches the 64-byte mini sectors.
  h16(0x1A, sectorSize == 512 ? 3 : 4);
  h16(0x1C, 0xFFFE);
  h16(0x1E, sectorSize == 512 ? 9 : 12);
  h16(0x20, 6);
  h32(0x2C, 1);
  h32(0x30, dirStart);
  // This is the same 4096 cutoff that chose between mini and regular sectors above.
  h32(0x38, 4096);
  h32(0x3C, miniFatStart == kEnd ? kEnd : miniFatStart);
  h32(0x40, static_cast<uint32_t>((miniFatBytes.size() + sectorSize - 1) / sectorSize));
  h32(0x44, kEnd);
  h32(0x48, 0);
  // Only the first of the header's 109 FAT sector slots is used.
  for (std::size_t k = 0; k < 109; ++k) h32(0x4C + 4 * k, k == 0 ? fatSector : kFree);

  out.bytes = header;
  for (const auto& s : sectors) out.bytes.insert(out.bytes.end(), s.begin(), s.end());
  // The header fills the first sectorSize bytes, so sector n starts at sectorSize * (n + 1).
  out.fatOffset = sectorSize * (fatSector + 1);
  out.dirOffset = sectorSize * (dirStart + 1);
  return out;
}

}  // namespace orvane::cfb::testing
