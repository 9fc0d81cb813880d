#include "word/legacy_word_reader.h"

#include <algorithm>
#include <optional>

#include "containers/utf16.h"
#include "word/doc_field_codes.h"
#include "word/doc_file.h"
#include "word/doc_paragraph_runs.h"
#include "word/doc_text.h"
#include "word/white_space.h"

namespace orvane::word {
namespace {

// Padding rows of unequal length may add at most this many empty cells (a real table has
// at most 63 columns; only a crafted one comes near).
constexpr std::size_t kMaxPaddingCells = std::size_t{1} << 22;

// A paragraph of the document: its text (with its mark) and its table properties.
struct Paragraph {
  std::u16string_view text;
  bool fTtp = false;
  bool inTable = false;
};

// Cuts the text at the paragraph ends the runs give. A run ends its paragraph at the
// text position of its end offset, looked up in the piece that really holds that offset;
// pieces are visited in text order, so fast-saved files (pieces out of stream order)
// come out in document order. Text after the last end is returned in `rest`.
std::vector<Paragraph> cutParagraphs(const DocText& doc, const std::vector<ParagraphRun>& runs,
                                     std::u16string_view& rest) {
  std::vector<Paragraph> out;
  std::size_t done = 0;
  const std::u16string_view text = doc.text;
  for (const PieceSpan& piece : doc.pieces) {
    auto it = std::upper_bound(runs.begin(), runs.end(), piece.fc,
                               [](uint32_t fc, const ParagraphRun& r) { return fc < r.fcB; });
    for (; it != runs.end() && it->fcB <= piece.fcEnd(); ++it) {
      const std::size_t end = piece.strStart + (it->fcB - piece.fc) / piece.per;
      if (end <= done) continue;
      out.push_back({text.substr(done, end - done), it->fTtp, it->inTable});
      done = end;
    }
  }
  rest = text.substr(std::min(done, text.size()));
  return out;
}

std::string utf8(std::u16string_view text) { return utf16::toUtf8(text); }

class BlockBuilder {
 public:
  std::vector<WordBlock> blocks;

  void paragraph(const Paragraph& p) {
    if (p.fTtp) {
      takePendingCell();
      if (open_ && !row_.empty()) rows_.push_back(std::move(row_));
      row_.clear();
      return;
    }
    std::u16string_view text = p.text;
    if (!text.empty() && text.back() == 0x07) {  // the cell mark ends a cell
      open_ = true;
      while (!text.empty() && (text.back() == 0x07 || text.back() == 0x0D || text.back() == 0x0C ||
                               text.back() == 0x0B)) {
        text.remove_suffix(1);
      }
      std::u16string cell = std::move(cellParts_);
      cellParts_.clear();
      const std::u16string last = stripFieldCodes(text);
      if (!cell.empty() && !last.empty()) cell += u'\n';
      cell += last;
      row_.push_back(utf8(cell));
      return;
    }
    const std::u16string stripped = stripFieldCodes(text);
    const std::u16string_view trimmed = trimWhiteSpace(stripped);
    if (p.inTable) {  // an earlier paragraph of a cell: it stays in that cell
      open_ = true;
      if (!trimmed.empty()) {
        if (!cellParts_.empty()) cellParts_ += u'\n';
        cellParts_ += trimmed;
      }
      return;
    }
    if (open_ && trimmed.empty()) return;
    closeTable();
    if (!trimmed.empty()) emitParagraph(trimmed);
  }

  // Text outside any paragraph run: split at CR and LF.
  void looseText(std::u16string_view text) {
    closeTable();
    while (!text.empty()) {
      const std::size_t cut = text.find_first_of(u"\r\n");
      const std::u16string part = stripFieldCodes(text.substr(0, cut));
      const std::u16string_view trimmed = trimWhiteSpace(part);
      if (!trimmed.empty()) emitParagraph(trimmed);
      if (cut == std::u16string_view::npos) break;
      text.remove_prefix(cut + 1);
    }
  }

  void closeTable() {
    takePendingCell();
    if (!row_.empty()) rows_.push_back(std::move(row_));
    row_.clear();
    if (!rows_.empty()) {
      std::size_t width = 0, cells = 0;
      for (const auto& r : rows_) {
        width = std::max(width, r.size());
        cells += r.size();
      }
      if (uint64_t{width} * rows_.size() - cells > kMaxPaddingCells) {
        throw WordError(kDamagedTableMessage);
      }
      for (auto& r : rows_) r.resize(width);
      WordBlock table{WordBlock::Type::Table, {}, std::move(rows_)};
      blocks.push_back(std::move(table));
    }
    rows_.clear();
    open_ = false;
  }

 private:
  void emitParagraph(std::u16string_view text) {
    blocks.push_back({WordBlock::Type::Paragraph, utf8(text), {}});
  }

  // In-table paragraphs that no cell mark followed still form a cell of their own.
  void takePendingCell() {
    if (cellParts_.empty()) return;
    row_.push_back(utf8(cellParts_));
    cellParts_.clear();
  }

  bool open_ = false;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> row_;
  std::u16string cellParts_;  // earlier paragraphs of the current cell, "\n" between
};

}  // namespace

std::vector<WordBlock> readLegacyWord(std::span<const std::uint8_t> bytes) {
  const DocFile file = openDocFile(bytes);
  const std::span<const uint8_t> stream = file.wordDocument;
  const auto& tableStream = file.table;
  const DocText& doc = file.text;
  const uint32_t fcPlcfBtePapx = file.fib.plcfBtePapx.fc, lcbPlcfBtePapx = file.fib.plcfBtePapx.lcb;
  std::vector<ParagraphRun> runs;
  if (tableStream) runs = readParagraphRuns(stream, *tableStream, fcPlcfBtePapx, lcbPlcfBtePapx);

  BlockBuilder builder;
  std::u16string_view rest = doc.text;
  if (!runs.empty()) {
    for (const Paragraph& p : cutParagraphs(doc, runs, rest)) builder.paragraph(p);
  }
  builder.looseText(rest);
  builder.closeTable();
  return std::move(builder.blocks);
}

}  // namespace orvane::word
