/*
 * Reads and writes ZIP archives held in memory. load keeps the archive's bytes and indexes its
 * entries from the central directory, bounding counts and sizes by Limits. Loaded entries remain
 * offsets into those bytes and are inflated with libdeflate only when read. The put, putBytes,
 * putDeflated and copyEntry methods add or replace entries through slot, which also adds missing
 * parent folders, and remove rebuilds the path index. generateImpl passes every entry to Writer,
 * reusing stored data where allowed and otherwise storing or deflating it; Writer adds ZIP64
 * fields only for values that do not fit in 32 bits.
 */
#include "containers/zip_package.h"

#include <libdeflate.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "containers/base64.h"
#include "containers/little_endian.h"

namespace orvane::zip {
namespace {

constexpr uint32_t kLocalHeaderSig = 0x04034b50;
constexpr uint32_t kCentralHeaderSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
// These are bits of the general-purpose flag field.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8 = 0x0800;
// Fixed sizes of the end, central and local records, before their variable-length parts.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// DEFLATE cannot expand data by more than about 1032:1; a larger declared size is a lie
// that would otherwise make us allocate for it.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Every failure throws ContainerError with a "zip: " prefix, so a malformed archive never yields a
// partial Package.
[[noreturn]] void fail(const std::string& what) { throw ContainerError("zip: " + what); }

struct Entry {
  std::string path;
  // Only 0 (stored) and 8 (deflate) can be read; checkReadable rejects every other value.
  uint16_t method = 0;  // as stored (loaded entries)
  uint16_t flags = 0;
  uint16_t time = 0, date = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  // dataOffset and compressedSize locate the stored data within bytes.
  uint64_t dataOffset = 0;       // of the stored data in the loaded bytes
  bool loaded = false;           // content lives in the loaded bytes
  bool copied = false;           // content holds another archive's stored data, as stored
  std::vector<uint8_t> content;  // written entries: their bytes; copied ones: stored data
  // Stored data taken over as it is, in whatever method it was stored with.
  bool raw() const { return loaded || copied; }
};

// Packs local time into DOS fields: the hour takes 5 bits, the minute 6, and seconds halved take
// 5, so 14:30:45 gives (14<<11)|(30<<5)|22 = 29654. Years are stored as years since 1980 in 7
// bits, hence the clamp to 1980–2107.
void dosNow(uint16_t& time, uint16_t& date) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// A trailing slash marks a folder entry.
bool isFolder(std::string_view path) { return !path.empty() && path.back() == '/'; }

}  // namespace

struct Package::Impl {
  std::vector<uint8_t> bytes;
  Limits limits;
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> index;  // first entry of each path

  const Entry& find(std::string_view path) const {
    auto it = index.find(std::string(path));
    if (it == index.end()) fail("no entry \"" + std::string(path) + "\"");
    return entries[it->second];
  }

  // Copied entries own their bytes. Loaded entries are views into the loaded buffer, valid while
  // that buffer is unchanged.
  std::span<const uint8_t> stored(const Entry& e) const {
    if (e.copied) return e.content;
    return std::span<const uint8_t>(bytes).subspan(e.dataOffset, e.compressedSize);
  }

  // Content of a loaded or written entry; each checks the entry as readable first.
  void checkReadable(const Entry& e) const;
  void inflate(const Entry& e, uint8_t* out) const;  // exactly e.size bytes into out
  std::vector<uint8_t> content(const Entry& e) const;
  std::string text(const Entry& e) const;
  std::string base64(const Entry& e) const;
  void readCentralDirectory();
  Entry& slot(std::string_view path);
  void add(Entry e) {
    // emplace never overwrites, so when a loaded archive repeats a path, lookups find its first
    // entry.
    index.emplace(e.path, entries.size());
    entries.push_back(std::move(e));
  }
};

namespace {

// One decompressor per thread, kept for the life of the thread: allocating one clears
// several kilobytes, which added up over the hundreds of small parts a package is read as.
libdeflate_decompressor* threadDecompressor() {
  // The thread_local holder frees the decompressor when its thread ends.
  struct Holder {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Holder() {
      if (d) libdeflate_free_decompressor(d);
    }
  };
  thread_local Holder holder;
  if (!holder.d) fail("out of memory");
  return holder.d;
}

}  // namespace

void Package::Impl::checkReadable(const Entry& e) const {
  // These checks run before any data is touched: encrypted entries are refused, stored entries
  // must declare equal sizes, and only deflate is accepted otherwise.
  if (e.flags & kFlagEncrypted) fail("entry \"" + e.path + "\" is encrypted");
  if (e.method == 0) {
    if (e.compressedSize != e.size) fail("stored entry \"" + e.path + "\" has inconsistent sizes");
    return;
  }
  if (e.method != 8) {
    fail("entry \"" + e.path + "\" uses unsupported compression method " +
         std::to_string(e.method));
  }
}

void Package::Impl::inflate(const Entry& e, uint8_t* out) const {
  const auto data = stored(e);
  std::size_t actual = 0;
  // The output capacity is exactly e.size, so data that inflates further reports insufficient
  // space instead of writing past the buffer.
  const auto result = libdeflate_deflate_decompress(threadDecompressor(), data.data(), data.size(),
                                                    out, e.size, &actual);
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    fail("entry \"" + e.path + "\" inflates past its declared size");
  }
  if (result != LIBDEFLATE_SUCCESS) fail("entry \"" + e.path + "\" holds damaged DEFLATE data");
  if (actual != e.size) fail("entry \"" + e.path + "\" is shorter than its declared size");
}

std::vector<uint8_t> Package::Impl::content(const Entry& e) const {
  // Written entries are kept uncompressed and are returned as they are.
  if (!e.raw()) return e.content;
  checkReadable(e);
  const auto data = stored(e);
  if (e.method == 0) return {data.begin(), data.end()};
  std::vector<uint8_t> out(e.size);
  inflate(e, out.data());
  return out;
}

std::string Package::Impl::text(const Entry& e) const {
  if (!e.raw()) return std::string(e.content.begin(), e.content.end());
  checkReadable(e);
  const auto data = stored(e);
  if (e.method == 0) return std::string(data.begin(), data.end());
  // Inflated straight into the string: no second buffer, no copy.
  std::string out(e.size, '\0');
  inflate(e, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

std::string Package::Impl::base64(const Entry& e) const {
  if (!e.raw()) return encodeBase64(e.content);
  checkReadable(e);
  const auto data = stored(e);
  if (e.method == 0) return encodeBase64(data);  // encoded from the archive's own bytes
  // Every byte is written by the inflater: no need to clear the buffer first.
  std::unique_ptr<uint8_t[]> out(new uint8_t[e.size]);
  inflate(e, out.get());
  return encodeBase64(std::span<const uint8_t>(out.get(), e.size));
}

void Package::Impl::readCentralDirectory() {
  const std::span<const uint8_t> b(bytes);
  if (b.size() < kEndSize) fail("not a ZIP archive (too short)");
  // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
  std::optional<std::size_t> end;
  // The end record starts within the last 22 + 0xFFFF bytes, so the search stops there.
  const std::size_t lowest = b.size() > kEndSize + 0xFFFF ? b.size() - kEndSize - 0xFFFF : 0;
  // The scan runs backwards from the last possible start; in a 100-byte file it tries 78 down to
  // 0. A match counts only if its declared comment length fits within the file.
  for (std::size_t at = b.size() - kEndSize + 1; at-- > lowest;) {
    if (le::u32(b, at) == kEndSig && at + kEndSize + le::u16(b, at + 20) <= b.size()) {
      end = at;
      break;
    }
  }
  if (!end) fail("not a ZIP archive (no end of central directory)");
  // Per the ZIP format, the end record holds the entry count at +10, the directory size at +12 and
  // the directory offset at +16.
  uint64_t count = le::u16(b, *end + 10);
  uint64_t cdSize = le::u32(b, *end + 12);
  uint64_t cdOffset = le::u32(b, *end + 16);
  int64_t shift = 0;  // added to local header offsets when the archive was moved
  // A ZIP64 locator takes the 20 bytes just before the end record, and the offset of the ZIP64 end
  // record is at +8 within it.
  if (*end >= 20 && le::u32(b, *end - 20) == kZip64LocatorSig) {
    const uint64_t at = le::u64(b, *end - 20 + 8);
    if (at > b.size() - 56 || b.size() < 56 || le::u32(b, at) != kZip64EndSig) {
      fail("damaged ZIP64 end of central directory");
    }
    // The ZIP64 end record holds the 64-bit count, size and offset at +32, +40 and +48.
    count = le::u64(b, at + 32);
    cdSize = le::u64(b, at + 40);
    cdOffset = le::u64(b, at + 48);
  }
  // Some writers (streaming ones, or data prepended to the archive) leave an offset
  // that does not point at the directory; it then ends where the end record starts.
  const uint64_t endOfCd =
      *end >= 20 && le::u32(b, *end - 20) == kZip64LocatorSig ? le::u64(b, *end - 20 + 8) : *end;
  // Recovery runs only when the recorded offset misses a directory record. Example: a directory
  // recorded at 500 that really ends at 700 with size 100 is found at 600, giving shift = 100.
  if (endOfCd <= b.size() && cdSize <= endOfCd && count > 0 &&
      (cdOffset > b.size() - 4 || le::u32(b, cdOffset) != kCentralHeaderSig)) {
    const uint64_t actual = endOfCd - cdSize;
    // Only an offset inside the file says how far the archive moved.
    if (cdOffset <= b.size()) {
      shift = static_cast<int64_t>(actual) - static_cast<int64_t>(cdOffset);
    }
    cdOffset = actual;
  }
  if (cdOffset > b.size() || cdSize > b.size() - cdOffset) {
    fail("central directory lies outside the archive");
  }
  if (count > limits.maxEntries) fail("too many entries (" + std::to_string(count) + ")");
  // Each record takes at least 46 bytes, which bounds the count before reserving.
  if (count > cdSize / kCentralSize) fail("central directory is shorter than its entry count");
  entries.reserve(count);

  uint64_t total = 0;
  std::vector<std::pair<uint64_t, uint64_t>> spans;  // local header to end of data
  spans.reserve(count);
  std::size_t at = cdOffset;
  const std::size_t cdEnd = cdOffset + cdSize;
  for (uint64_t i = 0; i < count; ++i) {
    if (at + kCentralSize > cdEnd || le::u32(b, at) != kCentralHeaderSig) {
      fail("damaged central directory record");
    }
    Entry e;
    e.loaded = true;
    e.flags = le::u16(b, at + 8);
    e.method = le::u16(b, at + 10);
    e.time = le::u16(b, at + 12);
    e.date = le::u16(b, at + 14);
    e.crc = le::u32(b, at + 16);
    e.compressedSize = le::u32(b, at + 20);
    e.size = le::u32(b, at + 24);
    const std::size_t nameLen = le::u16(b, at + 28);
    const std::size_t extraLen = le::u16(b, at + 30);
    const std::size_t commentLen = le::u16(b, at + 32);
    uint64_t localOffset = le::u32(b, at + 42);
    // next is the start of the following record: the fixed 46 bytes, then the name, extra and
    // comment.
    const std::size_t next = at + kCentralSize + nameLen + extraLen + commentLen;
    if (next > cdEnd) fail("damaged central directory record");
    e.path.assign(reinterpret_cast<const char*>(&b[at + kCentralSize]), nameLen);

    // ZIP64 extra field: the 64-bit values of the fields saturated above, in order.
    std::size_t x = at + kCentralSize + nameLen;
    const std::size_t xEnd = x + extraLen;
    while (x + 4 <= xEnd) {
      const uint16_t id = le::u16(b, x);
      const std::size_t len = le::u16(b, x + 2);
      if (x + 4 + len > xEnd) break;
      if (id == kZip64ExtraId) {
        std::size_t f = x + 4;
        const std::size_t fEnd = f + len;
        // Only fields saturated at 0xFFFFFFFF appear in the ZIP64 field, in the order size,
        // compressed size, offset. Skipping an unsaturated field keeps the later ones aligned.
        auto take = [&](uint64_t& field) {
          if (field != 0xFFFFFFFF) return;
          if (f + 8 > fEnd) fail("damaged ZIP64 field of \"" + e.path + "\"");
          field = le::u64(b, f);
          f += 8;
        };
        take(e.size);
        take(e.compressedSize);
        take(localOffset);
      }
      x += 4 + len;
    }

    auto hasLocalHeader = [&](uint64_t at) {
      return b.size() >= kLocalSize && at <= b.size() - kLocalSize &&
             le::u32(b, at) == kLocalHeaderSig;
    };
    // The shift is tried only when the recorded offset does not already land on a local header.
    if (!hasLocalHeader(localOffset) && shift != 0 && hasLocalHeader(localOffset + shift)) {
      localOffset += shift;
    }
    if (!hasLocalHeader(localOffset)) {
      fail("entry \"" + e.path + "\" has no local header");
    }
    // The data follows the local header's own name and extra fields, whose lengths are at +26 and
    // +28 and may differ from the central record's lengths.
    e.dataOffset =
        localOffset + kLocalSize + le::u16(b, localOffset + 26) + le::u16(b, localOffset + 28);
    if (e.dataOffset > b.size() || e.compressedSize > b.size() - e.dataOffset) {
      fail("entry \"" + e.path + "\" runs past the end of the archive");
    }
    // A stored entry holds exactly its stored bytes, whatever size it declares.
    const uint64_t inflated = e.method == 0 ? e.compressedSize : e.size;
    if (inflated > limits.maxEntrySize) fail("entry \"" + e.path + "\" is too large when inflated");
    // Example: 1000 compressed bytes may declare at most 1000 × 1032 + 1024 = 1,033,024 inflated
    // bytes.
    if (e.method == 8 && e.size > e.compressedSize * kMaxDeflateRatio + 1024) {
      fail("entry \"" + e.path + "\" declares an impossible inflated size");
    }
    total += inflated;
    if (total > limits.maxTotalSize) fail("entries are too large in total when inflated");
    // Each span runs from the local header to the end of the stored data, so shared or interleaved
    // data shows up as an overlap once the spans are sorted.
    spans.push_back({localOffset, e.dataOffset + e.compressedSize});
    add(std::move(e));
    at = next;
  }
  // Entries sharing their data would let a small archive declare any amount of content.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) fail("entries overlap");
  }
}

Package::Package() : impl_(std::make_unique<Impl>()) {}

// Throws on any damage or exceeded limit instead of returning a Package.
Package Package::load(std::vector<uint8_t> bytes, Limits limits) {
  Package p;
  p.impl_->bytes = std::move(bytes);
  p.impl_->limits = limits;
  p.impl_->readCentralDirectory();
  return p;
}

std::vector<std::string> Package::paths() const {
  std::vector<std::string> out;
  out.reserve(impl_->entries.size());
  for (const auto& e : impl_->entries) out.push_back(e.path);
  return out;
}

bool Package::contains(std::string_view path) const {
  return impl_->index.count(std::string(path)) > 0;
}

std::optional<Package::StoredForm> Package::storedForm(std::string_view path) const {
  auto it = impl_->index.find(std::string(path));
  if (it == impl_->index.end()) return std::nullopt;
  const Entry& e = impl_->entries[it->second];
  // Written entries have no stored form, since they are held uncompressed.
  if (!e.raw()) return std::nullopt;
  return StoredForm{e.method, e.compressedSize, e.size};
}

std::vector<uint8_t> Package::readBytes(std::string_view path) const {
  return impl_->content(impl_->find(path));
}

std::string Package::readText(std::string_view path) const {
  return impl_->text(impl_->find(path));
}

std::string Package::readBase64(std::string_view path) const {
  return impl_->base64(impl_->find(path));
}

void Package::put(std::string_view path, std::string_view text) {
  putBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The entry of `path`, added (after the folder entries its parents lack) when missing;
// its time stamp set to now.
Entry& Package::Impl::slot(std::string_view path) {
  uint16_t time, date;
  dosNow(time, date);
  // For "a/b/c.xml" this adds "a/" and "a/b/" when they are missing. A path's own trailing slash
  // is not treated as a parent.
  for (std::size_t slash = path.find('/');
       slash != std::string_view::npos && slash + 1 < path.size();
       slash = path.find('/', slash + 1)) {
    const std::string folder(path.substr(0, slash + 1));
    if (index.count(folder)) continue;
    Entry f;
    f.path = folder;
    f.time = time;
    f.date = date;
    add(std::move(f));
  }
  const std::string key(path);
  auto it = index.find(key);
  Entry* e;
  if (it == index.end()) {
    Entry added;
    added.path = key;
    add(std::move(added));
    // The returned reference is into entries, so it stays valid only until another entry is added.
    e = &entries.back();
  } else {
    e = &entries[it->second];
  }
  e->time = time;
  e->date = date;
  return *e;
}

// The entry is kept uncompressed, and its CRC is computed now for the headers.
void Package::putBytes(std::string_view path, std::span<const uint8_t> bytes) {
  Entry& e = impl_->slot(path);
  e.loaded = false;
  e.copied = false;
  e.method = 0;
  e.flags = 0;
  e.content.assign(bytes.begin(), bytes.end());
  e.size = e.content.size();
  e.compressedSize = e.size;
  e.crc = libdeflate_crc32(0, e.content.data(), e.content.size());
}

std::span<const uint8_t> Package::storedData(std::string_view path, uint16_t& method) const {
  const Impl& m = *impl_;
  const Entry& e = m.find(path);
  // Written entries report method 0 and their plain bytes.
  if (!e.raw()) {
    method = 0;
    return e.content;
  }
  m.checkReadable(e);
  method = e.method;
  return m.stored(e);
}

void Package::putDeflated(std::string_view path, std::vector<uint8_t> deflated, uint32_t crc,
                          uint64_t size) {
  // The CRC and size are taken from the caller as given and are written to the headers unchanged.
  uint16_t time = 0, date = 0;
  dosNow(time, date);
  Entry& e = impl_->slot(path);
  e.loaded = false;
  e.copied = true;
  e.method = 8;
  e.flags = 0;
  e.crc = crc;
  e.size = size;
  e.compressedSize = deflated.size();
  e.time = time;
  e.date = date;
  e.content = std::move(deflated);
}

void Package::copyEntry(const Package& source, std::string_view path) {
  const Impl& from = *source.impl_;
  const Entry& original = from.find(path);
  from.checkReadable(original);
  // Taken before the slot: copying within one package may move its entries.
  std::vector<uint8_t> data;
  if (original.raw()) {
    const auto stored = from.stored(original);
    data.assign(stored.begin(), stored.end());
  } else {
    data = original.content;
  }
  const bool raw = original.raw();
  const uint16_t method = raw ? original.method : 0;
  const uint32_t crc = original.crc;
  // The source's time stamp overrides the one slot sets, so a copy keeps its original time.
  const uint64_t size = original.size, time = original.time, date = original.date;
  Entry& e = impl_->slot(path);
  e.loaded = false;
  e.copied = raw;
  e.method = method;
  e.flags = 0;
  e.crc = crc;
  e.size = size;
  e.compressedSize = data.size();
  e.time = static_cast<uint16_t>(time);
  e.date = static_cast<uint16_t>(date);
  e.content = std::move(data);
}

namespace {

// Writes records; ZIP64 fields appear only where a value does not fit in 32 bits.
struct Writer {
  // out collects local headers and data; the central records gather separately and are appended by
  // finish.
  std::vector<uint8_t> out;
  std::vector<uint8_t> central;
  uint64_t count = 0;

  static constexpr uint32_t kSaturated = 0xFFFFFFFF;

  void entry(const std::string& path, uint16_t method, uint16_t time, uint16_t date, uint32_t crc,
             uint64_t size, std::span<const uint8_t> data) {
    const uint64_t offset = out.size();
    // 0xFFFFFFFF itself is the saturation marker, so a value equal to it also needs ZIP64.
    const bool big = size >= kSaturated || data.size() >= kSaturated;
    const bool farOffset = offset >= kSaturated;
    // 45 is the version needed for ZIP64 fields; 20 is enough otherwise.
    const uint16_t version = big || farOffset ? 45 : 20;
    // 0x10 is the DOS directory attribute.
    const uint32_t externalAttrs = isFolder(path) ? 0x10 : 0;

    // The fields from "version needed" to the path length, alike in both headers.
    auto putSharedFields = [&](std::vector<uint8_t>& to) {
      le::put16(to, version);
      le::put16(to, kFlagUtf8);
      le::put16(to, method);
      le::put16(to, time);
      le::put16(to, date);
      le::put32(to, crc);
      le::put32(to, big ? kSaturated : static_cast<uint32_t>(data.size()));
      le::put32(to, big ? kSaturated : static_cast<uint32_t>(size));
      le::put16(to, static_cast<uint16_t>(path.size()));
    };

    le::put32(out, kLocalHeaderSig);
    putSharedFields(out);
    // The local extra field is 20 bytes: a 4-byte header plus the two 64-bit sizes.
    le::put16(out, big ? 20 : 0);
    out.insert(out.end(), path.begin(), path.end());
    if (big) {
      le::put16(out, kZip64ExtraId);
      le::put16(out, 16);
      le::put64(out, size);
      le::put64(out, data.size());
    }
    out.insert(out.end(), data.begin(), data.end());

    // The central extra field holds the sizes, the offset, or both, in the order readers take
    // them.
    const uint16_t extraLen = (big ? 16 : 0) + (farOffset ? 8 : 0);
    le::put32(central, kCentralHeaderSig);
    le::put16(central, 0x031E);  // made by: Unix, 3.0
    putSharedFields(central);
    le::put16(central, extraLen ? extraLen + 4 : 0);
    le::put16(central, 0);  // comment
    le::put16(central, 0);  // disk
    le::put16(central, 0);  // internal attributes
    le::put32(central, externalAttrs);
    le::put32(central, farOffset ? kSaturated : static_cast<uint32_t>(offset));
    central.insert(central.end(), path.begin(), path.end());
    if (extraLen) {
      le::put16(central, kZip64ExtraId);
      le::put16(central, extraLen);
      if (big) {
        le::put64(central, size);
        le::put64(central, data.size());
      }
      if (farOffset) le::put64(central, offset);
    }
    ++count;
  }

  std::vector<uint8_t> finish() {
    const uint64_t cdOffset = out.size();
    out.insert(out.end(), central.begin(), central.end());
    const uint64_t cdSize = central.size();
    // A count of 0xFFFF or more does not fit the 16-bit fields, so it also forces the ZIP64
    // records.
    const bool zip64 = count >= 0xFFFF || cdOffset >= kSaturated || cdSize >= kSaturated;
    if (zip64) {
      const uint64_t recordAt = out.size();
      le::put32(out, kZip64EndSig);
      // 44 is the record's size after its first 12 bytes; fields on this line and the following
      // ones give version, disk numbers, counts, directory size and directory offset.
      le::put64(out, 44);
      le::put16(out, 45);
      le::put16(out, 45);
      le::put32(out, 0);
      le::put32(out, 0);
      le::put64(out, count);
      le::put64(out, count);
      le::put64(out, cdSize);
      le::put64(out, cdOffset);
      // The locator gives the disk number, the offset of the ZIP64 record, and one disk in total.
      le::put32(out, kZip64LocatorSig);
      le::put32(out, 0);
      le::put64(out, recordAt);
      le::put32(out, 1);
    }
    le::put32(out, kEndSig);
    le::put16(out, 0);
    le::put16(out, 0);
    le::put16(out, zip64 ? 0xFFFF : static_cast<uint16_t>(count));
    le::put16(out, zip64 ? 0xFFFF : static_cast<uint16_t>(count));
    le::put32(out, zip64 ? kSaturated : static_cast<uint32_t>(cdSize));
    le::put32(out, zip64 ? kSaturated : static_cast<uint32_t>(cdOffset));
    le::put16(out, 0);
    return std::move(out);
  }
};

}  // namespace

void Package::remove(std::string_view path) {
  Impl& m = *impl_;
  const auto before = m.entries.size();
  // Every entry with this path goes, but its parent folder entries stay. The positions after it
  // shift, so the index is rebuilt.
  std::erase_if(m.entries, [&](const Entry& e) { return e.path == path; });
  if (m.entries.size() == before) return;
  m.index.clear();
  for (std::size_t i = 0; i < m.entries.size(); ++i) m.index.emplace(m.entries[i].path, i);
}

std::vector<uint8_t> Package::generate(Method method) const {
  // generate uses level 6 and re-encodes deflated entries when storing everything.
  return generateImpl(method, false, 6);
}

std::vector<uint8_t> Package::generateKeepingLoaded(Method method, int level) const {
  return generateImpl(method, true, level);
}

std::vector<uint8_t> Package::generateImpl(Method method, bool keepLoaded, int level) const {
  const Impl& m = *impl_;
  // Stored data that can go into the archive as it is: every untouched entry when
  // deflating, only stored ones when storing everything.
  auto copiesAsStored = [&](const Entry& e) {
    if (!e.raw() || (e.flags & kFlagEncrypted)) return false;
    if (e.method == 0) return e.compressedSize == e.size;
    // With Method::Stored and keepLoaded false, deflated entries are inflated and written stored.
    return e.method == 8 && (method == Method::Deflate || keepLoaded);
  };
  Writer w;
  uint64_t estimate = 22;
  // Only sizes known to be real go into the estimate: an entry's stated inflated size may be
  // a damaged file's lie, and the output grows as needed anyway.
  for (const auto& e : m.entries) {
    const uint64_t data = e.raw() ? e.compressedSize : e.content.size();
    estimate += 2 * e.path.size() + 140 + data;
  }
  w.out.reserve(estimate);

  libdeflate_compressor* compressor = nullptr;
  std::vector<uint8_t> packed;
  // Cleanup frees the compressor on every exit, including a thrown fail.
  struct Cleanup {
    libdeflate_compressor*& c;
    ~Cleanup() {
      if (c) libdeflate_free_compressor(c);
    }
  } cleanup{compressor};

  for (const auto& e : m.entries) {
    if (e.path.size() > 0xFFFF) fail("entry path is too long: " + e.path.substr(0, 64) + "…");
    // Folders are written empty with a CRC of 0 and method 0.
    if (isFolder(e.path) && e.size == 0) {
      w.entry(e.path, 0, e.time, e.date, 0, 0, {});
      continue;
    }
    if (copiesAsStored(e)) {
      w.entry(e.path, e.method, e.time, e.date, e.crc, e.size, m.stored(e));
      continue;
    }
    std::vector<uint8_t> inflated;
    std::span<const uint8_t> data;
    uint32_t crc = e.crc;
    if (e.raw()) {
      // Raw entries that cannot be copied are inflated, and their CRC is recomputed from the bytes
      // actually obtained.
      inflated = m.content(e);
      data = inflated;
      crc = libdeflate_crc32(0, data.data(), data.size());
    } else {
      data = e.content;
    }
    if (method == Method::Stored) {
      w.entry(e.path, 0, e.time, e.date, crc, data.size(), data);
      continue;
    }
    // The compressor is allocated only when the first entry needs deflating.
    if (!compressor) {
      compressor = libdeflate_alloc_compressor(level);
      if (!compressor) fail("out of memory");
    }
    // packed is reused across entries and sized to the bound for each one.
    packed.resize(libdeflate_deflate_compress_bound(compressor, data.size()));
    const std::size_t n = libdeflate_deflate_compress(compressor, data.data(), data.size(),
                                                      packed.data(), packed.size());
    // A result of 0 means the compressed data did not fit in the buffer.
    if (n == 0) fail("could not compress \"" + e.path + "\"");
    w.entry(e.path, 8, e.time, e.date, crc, data.size(), std::span(packed.data(), n));
  }
  return w.finish();
}

Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

}  // namespace orvane::zip
