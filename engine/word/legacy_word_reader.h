#pragma once
// Word 97-2003 documents (.doc): the text of every paragraph and the cell texts of every
// table, in document order. Formatting, pictures and field instructions are dropped.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "word/word_error.h"

namespace orvane::word {

struct WordBlock {
  enum class Type { Paragraph, Table } type = Type::Paragraph;
  // Paragraph: trimmed, never empty. A line break or page break inside the paragraph is
  // kept as "\n", so the words on its two sides stay apart.
  std::string text;
  // Table: at least one row; every row has the same number of cells. A cell holding
  // several paragraphs (or line breaks) has them separated by "\n".
  std::vector<std::vector<std::string>> rows;
};

// Throws WordError with a fixed message for the user:
//   "缺少 WordDocument 流"                      no WordDocument stream
//   "wIdent 校验失败，非 Word 97-2003 格式"      not a Word 97-2003 file information block
//   kWord95Message                               a Word 6.0/95 document
//   kEncryptedMessage                            an encrypted or obfuscated document
//   kDamagedTableMessage                         a table whose rows cannot be evened out
// and lets orvane::ContainerError through for bytes that are not a readable compound
// file. Damaged piece tables and paragraph property pages are skipped, never followed:
// the result is never larger than the text the file really holds.
std::vector<WordBlock> readLegacyWord(std::span<const std::uint8_t> bytes);

inline constexpr const char* kWord95Message =
    "不支持 Word 6.0/95 格式的文档，请先另存为 Word 97-2003 或 docx 格式";
inline constexpr const char* kEncryptedMessage = "文档已加密或混淆，暂不支持打开";
inline constexpr const char* kDamagedTableMessage = "表格结构已损坏，无法读取";

}  // namespace orvane::word
