/*
 * Tests the naming rules behind saved downloads: cleaning a name, numbering it, and searching for
 * a free one. The filesystem claim is replaced by a set or by fixed answers.
 */
#include "core/download_names.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvane::host;

TEST(SanitizeDownloadName, KeepsTheNameInsideTheFolder) {
  // Slashes, backslashes and control characters become underscores, and outer spaces are trimmed.
  // A name that is empty, blank or only dots becomes "download", but a leading dot on a real name
  // is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"report.docx", "report.docx"},
      {"报告 终稿.xlsx", "报告 终稿.xlsx"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"/abs/path.pdf", "_abs_path.pdf"},
      {"dir\\evil.pptx", "dir_evil.pptx"},
      {"tab\there\nnew.txt", "tab_here_new.txt"},
      {"  spaced.txt  ", "spaced.txt"},
      {"", "download"},
      {"   ", "download"},
      {".", "download"},
      {"..", "download"},
      {"...", "download"},
      {".hidden", ".hidden"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitizeDownloadName(in), out) << in;
}

TEST(SanitizeDownloadName, ShortensLongNamesOnCharacterBoundaryKeepingTheExtension) {
  std::string longName;
  // 200 characters of 3 bytes each plus ".docx" make 605 bytes, so the cut must land on a whole
  // character within 240 bytes and keep the extension.
  for (int i = 0; i < 200; ++i) longName += "文";  // 3 bytes each
  const std::string name = sanitizeDownloadName(longName + ".docx");
  EXPECT_LE(name.size(), 240u);
  EXPECT_TRUE(name.ends_with("文.docx")) << name;

  // Without an extension the name is simply cut to 240 bytes.
  const std::string noExt = sanitizeDownloadName(std::string(300, 'a'));
  EXPECT_EQ(noExt, std::string(240, 'a'));
}

TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(numberedName("x.txt", 0), "x.txt");
  EXPECT_EQ(numberedName("x.txt", 1), "x (1).txt");
  // Only the last extension is split off, and a name whose only dot leads, such as .bashrc, counts
  // as having none.
  EXPECT_EQ(numberedName("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(numberedName("README", 3), "README (3)");
  EXPECT_EQ(numberedName(".bashrc", 1), ".bashrc (1)");
}

TEST(ClaimFreeName, SkipsTakenNamesAndStopsOnFailure) {
  std::set<std::string> existing{"x.txt", "x (1).txt"};
  // A claim succeeds only when the name was not yet in the set, as an O_EXCL create would.
  auto claim = [&](const std::string& name) {
    return existing.insert(name).second ? ClaimResult::kClaimed : ClaimResult::kTaken;
  };
  EXPECT_EQ(claimFreeName("x.txt", claim), "x (2).txt");
  EXPECT_EQ(claimFreeName("x.txt", claim), "x (3).txt");  // the claim itself took (2)
  EXPECT_EQ(claimFreeName("y.txt", claim), "y.txt");

  EXPECT_EQ(claimFreeName("z.txt", [](const std::string&) { return ClaimResult::kFailed; }),
            std::nullopt);
  // With a limit of 5 and every name taken, the search ends with nullopt instead of running on.
  EXPECT_EQ(claimFreeName(
                "z.txt", [](const std::string&) { return ClaimResult::kTaken; }, 5),
            std::nullopt);
}
