#pragma once
// Reader of PowerPoint 97-2003 presentations (.ppt: records in the "PowerPoint Document"
// stream of a compound file): the slide size and the text lines of each slide. Nothing
// else of a legacy slide is read.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::slides {

struct LegacyDeck {
  double W = 9144000;  // slide size, EMU, always > 0
  double H = 6858000;
  std::vector<std::vector<std::string>> slides;  // presentation order; lines trimmed, non-empty
};

// A compound file that holds no readable presentation. The message is shown to the user
// after "解析失败：".
class LegacyPptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kMissingPptStream = "缺少 PowerPoint Document 流";
inline constexpr const char* kEncryptedPpt = "文件已加密（设有打开密码），暂不支持";
inline constexpr const char* kOldPpt =
    "PowerPoint 95 及更早版本的演示文稿暂不支持，请先另存为 .ppt（97-2003）或 .pptx";

// Reads the whole file. Throws LegacyPptError for a compound file without a presentation
// stream, with an encrypted one, or with one of PowerPoint 95 or older; the compound-file reader's
// ContainerError for bytes that are not a readable compound file. Damaged records give fewer slides
// or lines, never an error.
LegacyDeck readLegacyPpt(std::vector<uint8_t> bytes);

// The same from the two streams themselves: "PowerPoint Document" and, when the file has
// one, "Current User".
LegacyDeck readLegacyPptStreams(const std::vector<uint8_t>& document,
                                const std::optional<std::vector<uint8_t>>& currentUser);

}  // namespace orvane::slides
