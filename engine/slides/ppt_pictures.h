#pragma once
// Pictures of .ppt drawings: the blip store of the drawing group, each picture read from
// its FBSE or from the Pictures stream and turned once into a data URI. Decoded bytes and
// the copies handed to shapes are both bounded per deck.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "slides/ppt_records.h"

namespace orvane::slides::ppt {

class PictureStore {
 public:
  // `s`: the presentation stream holding the FBSE records; `pictures`: the Pictures
  // stream, when the file has one. Both must outlive the store.
  PictureStore(const Stream& s, const std::vector<uint8_t>* pictures);

  // The next blip of the store (blip indexes count from 1 in store order).
  void addBlip(const PptRecord& fbse);

  // Picture `index` as a data URI for one more shape; "" for a missing picture, one the
  // page cannot draw, or one past the bound on copies.
  std::string copy(std::size_t index);

  // Whether picture `index` is of a kind the page cannot draw (EMF, WMF, PICT, TIFF).
  bool undrawable(std::size_t index) const { return undrawable_.count(index) > 0; }

  // Counts `bytes` more of picture copies (a master's decorations copied onto a slide);
  // false, counting nothing, past the bound.
  bool charge(std::size_t bytes);

 private:
  std::optional<std::pair<const Stream*, PptRecord>> blipRecord(std::size_t index,
                                                                const Stream& pics) const;
  const std::string& picture(std::size_t index);

  const Stream& s;
  const std::vector<uint8_t>* pictures;
  std::vector<PptRecord> blips;                    // FBSE records, by blip index − 1
  std::map<std::size_t, std::string> pictureUris;  // by blip index; "" for none
  std::map<std::size_t, bool> undrawable_;
  std::size_t pictureBytes = 0;
  std::size_t handedOutBytes = 0;
};

}  // namespace orvane::slides::ppt
