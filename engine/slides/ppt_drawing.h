#pragma once
// The drawing layer of .ppt slides and masters: the OfficeArt shape containers of each
// slide (position, geometry, fill, line, text box, pictures, groups), the master's
// background and decorations, the texts with their character and paragraph formats.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/ppt_records.h"
#include "slides/ppt_shape_style.h"

namespace orvane::slides::ppt {

// A text the slide list keeps for a slide (placeholder texts), with its style record.
struct OutlineText {
  uint32_t kind = 0;  // TextHeaderAtom text type
  std::u32string text;
  std::optional<PptRecord> style;  // StyleTextPropAtom
};

class DrawingReader {
 public:
  // `documentChildren`: the records of the document container (pictures, masters list,
  // text defaults); `persist`: persist id → stream offset; `pictures`: the Pictures
  // stream, when the file has one.
  DrawingReader(const Stream& s, const std::vector<PptRecord>& documentChildren,
                const std::map<uint32_t, uint64_t>& persist, const std::vector<uint8_t>* pictures);

  // The drawing of a slide container; `outline` holds the slide list's texts for it.
  LegacyDrawing slide(const PptRecord& slide, const std::vector<OutlineText>& outline);

  struct Impl;
  ~DrawingReader();

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::slides::ppt
