/*
 * Loads ZIP packages from fixtures or from archives made by Package::generate, then checks paths,
 * lookups, readers and rewriting. The helper functions walk the written central directory and
 * local headers by their fixed byte offsets. This lets tests compare each entry's method and
 * stored bytes with the source archive, and falsify sizes and offsets before loading. Together the
 * tests show four things. Deflate copies untouched entries byte for byte. put and copyEntry keep
 * an entry's place and add missing folder entries. Sizes, counts and shared data are checked
 * against Limits.
 */
#include "containers/zip_package.h"

#include <gtest/gtest.h>

#include <map>

#include "containers/little_endian.h"
#include "test_files.h"

namespace orvane::zip {
namespace {

using orvane::testing::bytesOf;
using orvane::testing::fixture;

// One central directory record: its entry name, its compression method (0 stored, 8 deflated) and
// where the record starts.
struct Record {
  std::string path;
  uint16_t method;
  std::size_t centralOffset;  // of the central directory record
};

// The central directory of an archive without comment, as written by generate().
std::vector<Record> centralDirectory(const std::vector<uint8_t>& zip) {
  const std::span<const uint8_t> b(zip);
  // The end record is the last 22 bytes only when the archive has no comment.
  const std::size_t end = zip.size() - 22;
  // Offset 16 of the end record holds where the central directory starts, and offset 10 holds the
  // number of records.
  std::size_t at = le::u32(b, end + 16);
  std::vector<Record> out;
  for (uint16_t i = 0, n = le::u16(b, end + 10); i < n; ++i) {
    // Each record has 46 fixed bytes; the name length sits at 28 and the name follows at 46.
    const std::size_t nameLen = le::u16(b, at + 28);
    out.push_back({std::string(reinterpret_cast<const char*>(&zip[at + 46]), nameLen),
                   le::u16(b, at + 10), at});
    // The next record starts after the name, extra field and comment, whose lengths sit at 28, 30
    // and 32.
    at += 46 + nameLen + le::u16(b, at + 30) + le::u16(b, at + 32);
  }
  return out;
}

std::map<std::string, std::vector<uint8_t>> contents(const Package& p) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& path : p.paths()) out[path] = p.readBytes(path);
  return out;
}

TEST(ZipPackage, ReadsLibreOfficePackages) {
  auto docx = Package::load(fixture("hello.docx"));
  const auto paths = docx.paths();
  // Nine entries in archive order, not sorted, so "[Content_Types].xml" comes last.
  ASSERT_EQ(paths.size(), 9u);
  EXPECT_EQ(paths.front(), "_rels/.rels");
  EXPECT_EQ(paths.back(), "[Content_Types].xml");
  EXPECT_TRUE(docx.contains("word/document.xml"));
  const std::string document = docx.readText("word/document.xml");
  EXPECT_EQ(document.rfind("<?xml", 0), 0u);
  EXPECT_NE(document.find("你好，世界"), std::string::npos);

  for (const char* name : {"sheet.xlsx", "slides.pptx"}) {
    auto p = Package::load(fixture(name));
    EXPECT_TRUE(p.contains("[Content_Types].xml")) << name;
    EXPECT_NO_THROW(contents(p)) << name;
  }
}

TEST(ZipPackage, LookupIsExactAndAbsenceIsNothing) {
  auto p = Package::load(fixture("hello.docx"));
  // Lookup is exact: another case, a leading slash, a truncated name or an unlisted folder all
  // miss.
  for (const char* miss : {"WORD/document.xml", "word/Document.xml", "/word/document.xml",
                           "word/document.xm", "word/"}) {
    EXPECT_FALSE(p.contains(miss)) << miss;
    // An absent path throws on read instead of giving empty bytes.
    EXPECT_THROW(p.readBytes(miss), ContainerError) << miss;
  }
}

TEST(ZipPackage, ReadsZip64DataDescriptorsAndFolderEntries) {
  // Both written by Info-ZIP with ZIP64 forced; the streamed one has data descriptors
  // and an end record whose directory offset is left at 0xFFFFFFFF.
  for (const char* name : {"zip64.zip", "zip64-streamed.zip"}) {
    auto p = Package::load(fixture(name));
    // Folder entries, ending in '/', are listed alongside files in archive order.
    EXPECT_EQ(p.paths(), (std::vector<std::string>{"docs/", "docs/notes/", "docs/notes/readme.txt",
                                                   "docs/alpha.txt", "top.txt"}))
        << name;
    EXPECT_EQ(p.readText("docs/notes/readme.txt"), "笔记\n") << name;
    EXPECT_EQ(p.readText("top.txt"), "top") << name;
    EXPECT_EQ(p.readText("docs/alpha.txt").size(), 1200u) << name;
  }
}

TEST(ZipPackage, FindsTheEndRecordBehindAnArchiveComment) {
  Package p;
  p.put("a.txt", "alpha");
  auto zip = p.generate(Method::Deflate);
  const std::string comment = "written by a tool that leaves comments";
  // The comment length is the last two bytes of the end record; 38 characters fit in the low byte,
  // so the high byte stays 0.
  zip[zip.size() - 2] = static_cast<uint8_t>(comment.size());
  zip.insert(zip.end(), comment.begin(), comment.end());
  // Loading must search back past the 38 comment bytes to find the end record.
  EXPECT_EQ(Package::load(zip).readText("a.txt"), "alpha");
}

TEST(ZipPackage, Base64FollowsRfc4648) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe?>", "//4/Pg=="},
  };
  Package p;
  for (const auto& [text, expected] : vectors) {
    // Putting "v" again replaces the previous value.
    p.put("v", text);
    EXPECT_EQ(p.readBase64("v"), expected) << text;
    // Loaded entries, stored and deflated, are read from the archive's bytes.
    for (const Method method : {Method::Stored, Method::Deflate}) {
      const auto loaded = Package::load(p.generate(method));
      EXPECT_EQ(loaded.readBase64("v"), expected) << text;
      EXPECT_EQ(loaded.readText("v"), text) << text;
    }
  }
}

TEST(ZipPackage, PutKeepsPlacesAndAddsMissingFoldersOutermostFirst) {
  auto pptx = Package::load(fixture("slides.pptx"));
  const auto before = pptx.paths();
  // Replacing an existing part keeps its position.
  pptx.put("ppt/slides/slide1.xml", "<changed/>");
  auto after = pptx.paths();
  // The fixture has no "ppt/" or "ppt/slides/" entry, so put appends them after all earlier
  // entries, outermost first.
  ASSERT_EQ(after.size(), before.size() + 2);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + before.size()), before);
  EXPECT_EQ(after[before.size()], "ppt/");
  EXPECT_EQ(after[before.size() + 1], "ppt/slides/");
  EXPECT_EQ(pptx.readText("ppt/slides/slide1.xml"), "<changed/>");

  Package fresh;
  fresh.put("a.txt", "1");
  fresh.put("x/y/z.xml", "2");
  fresh.put("x/w.xml", "3");
  fresh.put("a.txt", "4");
  // "x/" and "x/y/" come right before the first file needing them; "x/w.xml" adds nothing because
  // "x/" exists, and the second "a.txt" stays first.
  EXPECT_EQ(fresh.paths(),
            (std::vector<std::string>{"a.txt", "x/", "x/y/", "x/y/z.xml", "x/w.xml"}));
  EXPECT_EQ(fresh.readText("a.txt"), "4");
}

// The stored (compressed) bytes of each entry, as the archive holds them.
std::map<std::string, std::vector<uint8_t>> storedData(const std::vector<uint8_t>& zip) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& r : centralDirectory(zip)) {
    // Offset 42 of a central record holds the local header's offset, and offset 20 holds the
    // compressed size.
    const std::size_t local = le::u32(zip, r.centralOffset + 42);
    const std::size_t size = le::u32(zip, r.centralOffset + 20);
    // The local header is 30 bytes followed by its own name and extra field, whose lengths sit at
    // 26 and 28 and are read from the local header itself.
    const std::size_t data = local + 30 + le::u16(zip, local + 26) + le::u16(zip, local + 28);
    out[r.path].assign(zip.begin() + data, zip.begin() + data + size);
  }
  return out;
}

TEST(ZipPackage, GenerateWritesEveryEntryWithTheMethodAndKeepsUnreplacedBytes) {
  const auto original = Package::load(fixture("slides.pptx"));
  const auto originalContents = contents(original);
  const auto originalStored = storedData(fixture("slides.pptx"));
  std::map<std::string, uint16_t> originalMethods;
  // The fixture's method per entry, compared after regeneration.
  for (const auto& r : centralDirectory(fixture("slides.pptx"))) originalMethods[r.path] = r.method;
  for (Method method : {Method::Stored, Method::Deflate}) {
    auto p = Package::load(fixture("slides.pptx"));
    p.put("ppt/slides/slide2.xml", "<p:sld>新</p:sld>");
    const auto zip = p.generate(method);

    // Stored: everything stored. Deflate: the written entry deflated, the untouched ones
    // copied as they were stored, byte for byte.
    const auto stored = storedData(zip);
    for (const auto& r : centralDirectory(zip)) {
      // Folder entries are always written stored.
      if (r.path.back() == '/') {
        EXPECT_EQ(r.method, 0) << r.path;
      } else if (method == Method::Stored) {
        EXPECT_EQ(r.method, 0) << r.path;
      } else if (r.path == "ppt/slides/slide2.xml") {
        EXPECT_EQ(r.method, 8);
      } else {
        // Under Deflate an untouched entry keeps both its method and its compressed bytes.
        EXPECT_EQ(r.method, originalMethods.at(r.path)) << r.path;
        EXPECT_EQ(stored.at(r.path), originalStored.at(r.path)) << r.path;
      }
    }
    auto reloaded = Package::load(zip);
    // Regenerating keeps the entry order, folder entries included.
    EXPECT_EQ(reloaded.paths(), p.paths());
    for (const auto& [path, bytes] : originalContents) {
      if (path == "ppt/slides/slide2.xml") continue;
      EXPECT_EQ(reloaded.readBytes(path), bytes) << path;
    }
    EXPECT_EQ(reloaded.readText("ppt/slides/slide2.xml"), "<p:sld>新</p:sld>");
    EXPECT_EQ(reloaded.readText("ppt/slides/"), "");
  }
}

TEST(ZipPackage, Utf8NamesAreKeptAndFlaggedAsUtf8) {
  Package p;
  p.put("幻灯片/第一页.xml", "<x/>");
  const auto zip = p.generate(Method::Deflate);
  for (const auto& r : centralDirectory(zip)) {
    // Bit 0x0800 of the general purpose flags, at offset 8, marks the name as UTF-8.
    EXPECT_TRUE(le::u16(zip, r.centralOffset + 8) & 0x0800) << r.path;
  }
  EXPECT_EQ(Package::load(zip).paths(), (std::vector<std::string>{"幻灯片/", "幻灯片/第一页.xml"}));
}

TEST(ZipPackage, CopiedEntriesKeepTheirStoredBytesAcrossPackages) {
  const auto source = Package::load(fixture("slides.pptx"));
  const auto sourceStored = storedData(fixture("slides.pptx"));
  Package target;
  // Creates slide1 along with the folder entries "ppt/" and "ppt/slides/", which the later copy
  // then keeps in place.
  target.put("ppt/slides/slide1.xml", "<mine/>");
  target.copyEntry(source, "ppt/slides/slide1.xml");  // replaces, keeps its place
  target.copyEntry(source, "[Content_Types].xml");
  EXPECT_EQ(target.readBytes("[Content_Types].xml"), source.readBytes("[Content_Types].xml"));
  EXPECT_THROW(target.copyEntry(source, "missing.xml"), ContainerError);
  for (const Method method : {Method::Stored, Method::Deflate}) {
    const auto zip = target.generate(method);
    const auto again = Package::load(zip);
    EXPECT_EQ(again.paths(),
              (std::vector<std::string>{"ppt/", "ppt/slides/", "ppt/slides/slide1.xml",
                                        "[Content_Types].xml"}));
    EXPECT_EQ(again.readBytes("ppt/slides/slide1.xml"), source.readBytes("ppt/slides/slide1.xml"));
    // Only Deflate reuses the source's compressed bytes; Stored rewrites them, so only content is
    // compared there.
    if (method == Method::Deflate) {
      EXPECT_EQ(storedData(zip).at("ppt/slides/slide1.xml"),
                sourceStored.at("ppt/slides/slide1.xml"));
    }
  }
}

TEST(ZipPackage, EmptyPackagesAndEntriesRegenerate) {
  Package p;
  EXPECT_TRUE(p.paths().empty());
  EXPECT_TRUE(Package::load(p.generate(Method::Deflate)).paths().empty());
  p.put("empty.txt", "");
  for (Method method : {Method::Stored, Method::Deflate}) {
    EXPECT_EQ(Package::load(p.generate(method)).readText("empty.txt"), "");
  }
  // A 70,000-byte name is larger than the 16-bit name length field can hold; put accepts it, but
  // generate throws.
  p.put(std::string(70'000, 'x'), "too long a name for the format");
  EXPECT_THROW(p.generate(Method::Stored), ContainerError);
}

TEST(ZipPackage, RejectsWhatIsNotAZipArchive) {
  // Empty input, an end record signature alone, a compound file and plain text.
  for (const auto& bytes : {std::vector<uint8_t>{}, bytesOf("PK\x05\x06"), fixture("hello.doc"),
                            bytesOf(std::string(100, 'x'))}) {
    EXPECT_THROW(Package::load(bytes), ContainerError);
  }
  auto cut = fixture("hello.docx");
  // Halving the file drops its end record.
  cut.resize(cut.size() / 2);
  EXPECT_THROW(Package::load(cut), ContainerError);
}

// A two-entry deflated archive whose central records the tests then falsify.
std::vector<uint8_t> smallArchive() {
  // a.xml holds 5000 bytes and b.xml 4, for a total of 5004, which the limit checks below depend
  // on.
  Package p;
  p.put("a.xml", std::string(5000, 'a'));
  p.put("b.xml", "<b/>");
  return p.generate(Method::Deflate);
}

TEST(ZipPackage, GuardsAgainstDecompressionBombs) {
  {  // inflates past the size it declares
    auto zip = smallArchive();
    auto a = centralDirectory(zip)[0].centralOffset;
    // Offset 24 of the central record is the uncompressed size; declaring 100 for 5000 bytes makes
    // inflating overrun it.
    zip[a + 24] = 100, zip[a + 25] = 0, zip[a + 26] = 0, zip[a + 27] = 0;
    auto p = Package::load(zip);
    // Loading succeeds and other entries still read, because the overrun shows only when a.xml is
    // inflated.
    EXPECT_EQ(p.readText("b.xml"), "<b/>");
    try {
      (void)p.readBytes("a.xml");
      ADD_FAILURE() << "accepted";
    } catch (const ContainerError& e) {
      EXPECT_NE(std::string(e.what()).find("inflates past its declared size"), std::string::npos);
    }
  }
  {  // declares more than DEFLATE can produce from its compressed bytes
    auto zip = smallArchive();
    auto a = centralDirectory(zip)[0].centralOffset;
    // Declares 0x70000000 bytes, about 1.9 GB, which a.xml's few compressed bytes cannot produce,
    // so load rejects it up front.
    zip[a + 24] = 0, zip[a + 25] = 0, zip[a + 26] = 0, zip[a + 27] = 0x70;
    EXPECT_THROW(Package::load(zip), ContainerError);
  }
  {  // two central records sharing one entry's data
    auto zip = smallArchive();
    const auto records = centralDirectory(zip);
    const std::size_t a = records[0].centralOffset, b = records[1].centralOffset;
    // Offset 42 holds the local header offset, so b's record now points at a's data.
    for (int k = 0; k < 4; ++k) zip[b + 42 + k] = zip[a + 42 + k];  // local header offset
    EXPECT_THROW(Package::load(zip), ContainerError);
  }
  // Two entries exceed maxEntries 1, and 4999 is one byte under a.xml's 5000.
  EXPECT_THROW(Package::load(smallArchive(), Limits{.maxEntries = 1}), ContainerError);
  EXPECT_THROW(Package::load(smallArchive(), Limits{.maxEntrySize = 4999}), ContainerError);
  // The total of 5004 declared bytes fails at 5003 and passes at 5004, so the bound is inclusive.
  EXPECT_THROW(Package::load(smallArchive(), Limits{.maxTotalSize = 5003}), ContainerError);
  EXPECT_NO_THROW(Package::load(smallArchive(), Limits{.maxTotalSize = 5004}));
}

TEST(ZipPackage, DamagedEntriesFailWhenRead) {
  auto zip = smallArchive();
  // Corrupt the DEFLATE data of a.xml (right after its 30-byte header and name).
  zip[30 + 5] ^= 0xFF;
  zip[30 + 6] ^= 0xFF;
  auto p = Package::load(zip);
  // Every reader of a.xml throws, while b.xml stays readable.
  EXPECT_THROW(p.readBytes("a.xml"), ContainerError);
  EXPECT_THROW(p.readText("a.xml"), ContainerError);
  EXPECT_THROW(p.readBase64("a.xml"), ContainerError);
  EXPECT_EQ(p.readText("b.xml"), "<b/>");
  EXPECT_EQ(p.readBase64("b.xml"), "PGIvPg==");
}

}  // namespace
}  // namespace orvane::zip
