/*
 * Builds compound files in memory from Node lists with buildCompoundFile, or reads fixture
 * documents, then opens them with CompoundFile::open. The tests check the paths that entries()
 * lists in directory order and what findStream returns for exact, case-folded, nested and missing
 * names. The damage tests take a Built result and rewrite its FAT or directory fields in place
 * through setFat, put32 and entryOffset. Each one expects a ContainerError whose message names the
 * fault. Both 512-byte and 4096-byte sectors are exercised.
 */
#include "containers/compound_file.h"

#include <gtest/gtest.h>

#include "cfb_builder.h"
#include "test_files.h"

namespace orvane::cfb {
namespace {

using orvane::testing::fixture;
using testing::buildCompoundFile;
using testing::Built;
using testing::Node;

// Each byte is seed plus 7 per index plus the index divided by 256, truncated to a byte, so
// 256-byte blocks never repeat exactly: byte 0 is seed and byte 256 is seed plus 1 (1792 is 0 mod
// 256, plus 1). A distinct seed per stream makes a mixed-up stream fail the comparison.
std::vector<uint8_t> pattern(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

// Root holds "Small" (mini stream), "Big" (regular sectors) and storage "Sub" with its
// own "Small" stream, which comes later in directory order.
std::vector<Node> sampleNodes() {
  // Each node is name, storage flag, the index of its parent in this list (-1 for the root) and
  // content, so index 2 is "Sub".
  return {
      {u"Small", false, -1, pattern(300, 1)},
      {u"Big", false, -1, pattern(9000, 2)},
      {u"Sub", true, -1, {}},
      {u"Small", false, 2, pattern(10, 3)},
      {u"Только", false, 2, pattern(70, 4)},
  };
}

// Opens the file and reads every stream, so that damage anywhere surfaces.
void readEverything(std::vector<uint8_t> bytes) {
  auto file = CompoundFile::open(std::move(bytes));
  for (const auto& e : file.entries()) {
    // The content is discarded; each call walks that stream's chain so that a fault in it can
    // throw.
    if (e.type == DirectoryEntry::Type::Stream) (void)file.findStream(e.path);
  }
}

class BothSectorSizes : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BothSectorSizes, ReadsMiniAndRegularStreamsAndStorages) {
  const auto nodes = sampleNodes();
  auto file = CompoundFile::open(buildCompoundFile(GetParam(), nodes).bytes);

  std::vector<std::string> paths;
  for (const auto& e : file.entries()) paths.push_back(e.path);
  // Paths join storage names with '/' and follow the order of the nodes.
  EXPECT_EQ(paths, (std::vector<std::string>{"Small", "Big", "Sub", "Sub/Small", "Sub/Только"}));
  EXPECT_EQ(file.entries()[1].size, 9000u);

  EXPECT_EQ(file.findStream("Big"), nodes[1].content);
  // A bare name matches streams at any depth, ignoring case; node 0 wins because it precedes
  // Sub/Small.
  EXPECT_EQ(file.findStream("Small"), nodes[0].content) << "first match in directory order";
  EXPECT_EQ(file.findStream("sub/SMALL"), nodes[3].content) << "a path names one storage";
  EXPECT_EQ(file.findStream("тОЛЬКО"), nodes[4].content) << "upper-casing beyond ASCII";
  EXPECT_EQ(file.findStream("Sub"), std::nullopt) << "storages are not streams";
  EXPECT_EQ(file.findStream("Missing"), std::nullopt);
  EXPECT_EQ(file.findStream("Sub/Big"), std::nullopt);
}

// Runs the parameterised test once with 512-byte and once with 4096-byte sectors.
INSTANTIATE_TEST_SUITE_P(SectorSizes, BothSectorSizes, ::testing::Values(512u, 4096u));

TEST(CompoundFile, FindsStreamsOfLibreOfficeFilesWhateverTheCase) {
  struct Case {
    const char* file;
    const char* lookup;
  } cases[] = {
      {"hello.doc", "worddocument"},
      {"hello.doc", "1TABLE"},
      {"sheet.xls", "workbook"},
      {"slides.ppt", "powerpoint document"},
  };
  for (const auto& c : cases) {
    auto file = CompoundFile::open(fixture(c.file));
    auto stream = file.findStream(c.lookup);
    ASSERT_TRUE(stream) << c.file << " " << c.lookup;
    EXPECT_GT(stream->size(), 0u) << c.file << " " << c.lookup;
  }
  // The Word binary stream starts with its identifier 0xA5EC.
  auto word = CompoundFile::open(fixture("hello.doc")).findStream("WordDocument");
  // Combines the first two bytes little-endian.
  EXPECT_EQ((*word)[0] | ((*word)[1] << 8), 0xA5EC);
}

TEST(CompoundFile, RejectsBytesThatAreNotACompoundFile) {
  for (const auto& bytes :
       {std::vector<uint8_t>{}, fixture("hello.docx"), std::vector<uint8_t>(1024, 0)}) {
    EXPECT_THROW(CompoundFile::open(bytes), ContainerError);
  }
  auto cut = buildCompoundFile(512, sampleNodes()).bytes;
  // Cut to 300 bytes, the file is shorter than its 512-byte header.
  cut.resize(300);
  EXPECT_THROW(CompoundFile::open(cut), ContainerError);
}

TEST(CompoundFile, DamagedFilesFailWithAMessage) {
  struct Case {
    const char* name;
    // Each damage edits a freshly built file in place; offsets past entryOffset(i) address fields
    // of node i's directory entry, such as 120 for the stream size and 76 for the child id, while
    // the entry at dirOffset is the root, whose type byte sits at 66.
    void (*damage)(Built&);
    const char* message;
  } cases[] = {
      {"FAT chain loops", [](Built& b) { b.setFat(b.startSector[1] + 1, b.startSector[1]); },
       "loops"},
      {"FAT points outside the file", [](Built& b) { b.setFat(b.startSector[1], 0x00FFFFFF); },
       "outside the file"},
      {"stream size past the end", [](Built& b) { b.put32(b.entryOffset(1) + 120, 0x7FFFFFFF); },
       "larger than the file"},
      {"mini stream size past the end", [](Built& b) { b.put32(b.entryOffset(0) + 120, 4000); },
       "larger than the mini stream"},
      {"directory cycle", [](Built& b) { b.put32(b.entryOffset(4) + 72, 1); }, "cycle"},
      {"child beyond the directory", [](Built& b) { b.put32(b.entryOffset(2) + 76, 5000); },
       "does not exist"},
      {"directory chain loops",
       [](Built& b) {
         // Sector n starts at file offset (n + 1) times sectorSize, so this is the directory's
         // first sector, and pointing its FAT entry at itself loops the directory chain; were
         // dirOffset 2048 with 512-byte sectors, that is sector 3.
         b.setFat((b.dirOffset / b.sectorSize) - 1, (b.dirOffset / b.sectorSize) - 1);
       },
       "loops"},
      {"root entry missing", [](Built& b) { b.bytes[b.dirOffset + 66] = 2; }, "root"},
  };
  for (uint32_t sectorSize : {512u, 4096u}) {
    for (const auto& c : cases) {
      // Rebuilt for every case so that each damage is tested alone.
      Built built = buildCompoundFile(sectorSize, sampleNodes());
      c.damage(built);
      try {
        // Reads every stream rather than only opening, because several cases corrupt the chain or
        // size of a single stream.
        readEverything(built.bytes);
        // ADD_FAILURE records the failure without leaving the loops, so the remaining cases still
        // run.
        ADD_FAILURE() << c.name << " was accepted";
      } catch (const ContainerError& e) {
        // Only a substring of the message is required.
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
            << c.name << ": " << e.what();
      }
    }
  }
}

TEST(CompoundFile, DeeplyNestedStoragesFailInsteadOfGrowingPaths) {
  std::vector<Node> nodes;
  // Each storage's parent is the one before it, nesting 40 levels deep, which open refuses.
  for (int depth = 0; depth < 40; ++depth) nodes.push_back({u"S", true, depth - 1, {}});
  EXPECT_THROW(CompoundFile::open(buildCompoundFile(4096, nodes).bytes), ContainerError);
  // Five levels remain, and a stream under the fifth gives a six-name path that open accepts.
  nodes.resize(5);
  nodes.push_back({u"Deep", false, 4, {1, 2, 3}});
  auto file = CompoundFile::open(buildCompoundFile(4096, nodes).bytes);
  EXPECT_EQ(file.entries().back().path, "S/S/S/S/S/Deep");
  EXPECT_EQ(file.findStream("deep"), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace orvane::cfb
