// What an .xls holds that its .xlsx copy cannot carry, found by one pass over the
// workbook stream's records.
#include "sheet/biff_notes.h"

#include <algorithm>
#include <cctype>

namespace orvane::sheet {

namespace {

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct Counts {
  uint32_t chartSheets = 0, charts = 0, pictures = 0, comments = 0, conditionalFormats = 0,
           validations = 0, links = 0;
};

}  // namespace

std::vector<std::string> biffSaveNotes(std::span<const uint8_t> stream,
                                       uint32_t undecodedFormulas) {
  Counts n;
  size_t pos = 0;
  int depth = 0;
  bool inChart = false;  // inside an embedded chart's substream
  while (pos + 4 <= stream.size()) {
    const uint16_t type = u16(&stream[pos]), len = u16(&stream[pos + 2]);
    if (pos + 4 + len > stream.size()) break;
    const uint8_t* d = &stream[pos + 4];
    pos += 4 + size_t(len);
    switch (type) {
      case 0x0809:  // BOF: a chart's own substream counts as its chart
        ++depth;
        if (len >= 4 && u16(d + 2) == 0x0020 && depth > 1) inChart = true;
        break;
      case 0x000A:
        if (depth > 1) inChart = false;
        depth = std::max(depth - 1, 0);
        break;
      case 0x0085:  // BOUNDSHEET
        if (len >= 6 && d[5] == 2) ++n.chartSheets;
        break;
      case 0x005D:  // OBJ: its common part says what the object is
        if (!inChart && len >= 6 && u16(d) == 0x0015) {
          const uint16_t kind = u16(d + 4);
          if (kind == 5) ++n.charts;
          if (kind == 8) ++n.pictures;
        }
        break;
      case 0x001C:
        if (!inChart) ++n.comments;
        break;
      case 0x01B1:
        ++n.conditionalFormats;
        break;
      case 0x01BE:
        ++n.validations;
        break;
      case 0x01B8:
        ++n.links;
        break;
      default:
        break;
    }
  }
  std::vector<std::string> notes;
  if (n.chartSheets || n.charts) notes.push_back("图表未保留");
  if (n.pictures) notes.push_back("图片未保留");
  if (n.comments) notes.push_back("批注未保留");
  if (n.conditionalFormats) notes.push_back("条件格式未保留");
  if (n.validations) notes.push_back("数据验证未保留");
  if (n.links) notes.push_back("超链接未保留");
  if (undecodedFormulas)
    notes.push_back(std::to_string(undecodedFormulas) + " 个公式无法转换，只保留了计算结果");
  return notes;
}

}  // namespace orvane::sheet
