#pragma once
// The list tables of a Word 97-2003 document (PlfLst with its levels, PlfLfo with its
// overrides) and the numbers they give the list paragraphs, in document order.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "word/doc_fib.h"

namespace orvane::word {

struct ListLabel {
  bool bullet = false;
  int level = 0;      // 0-8
  int nfc = 0;        // the level's number format
  int number = 0;     // this paragraph's number at its level
  std::string text;   // the label as the document shows it ("1.", "a)", "1.2.", "•")
  uint32_t list = 0;  // identifies the list the paragraph belongs to
};

class DocLists {
 public:
  DocLists(std::span<const uint8_t> table, const Fib& fib);

  // The label of the next paragraph of list override `ilfo` (1-based) at level `ilvl`,
  // counting it; nothing when the paragraph is not in a list.
  std::optional<ListLabel> next(int ilfo, int ilvl);

 private:
  struct Level {
    int32_t start = 1;
    int nfc = 0;
    bool legal = false;
    std::u16string text;
  };
  struct List {
    uint32_t lsid = 0;
    std::vector<Level> levels;  // 1 or 9
  };
  struct Override {
    uint32_t lsid = 0;
    std::map<int, int32_t> startAt;  // level -> restart value
    std::map<int, Level> levels;     // level -> replacement level
  };
  struct Counters {
    int32_t value[9] = {};
    bool started[9] = {};
  };

  const Level* level(const Override& o, int ilvl) const;

  std::vector<List> lists_;
  std::vector<Override> overrides_;
  std::vector<bool> overrideUsed_;
  std::map<uint32_t, Counters> counters_;
};

// A number in a list number format (decimal, letters, roman numerals, Chinese counting,
// decimal with a leading zero); formats it does not know come out as decimal.
std::u16string formatListNumber(int number, int nfc);

}  // namespace orvane::word
