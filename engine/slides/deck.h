#pragma once
// Opening a .pptx package as slides, and writing replaced texts back into it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "slides/slide_model.h"

namespace orvane::slides {

// A package that is not a readable presentation; the message is shown to the user
// after "解析失败：". The ZIP reader's ContainerError may also reach the caller.
class SlidesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Deck {
  double W = 12192000, H = 6858000;  // slide size, EMU
  std::vector<std::string> parts;    // slide part names, presentation order
  std::vector<SlideRecord> slides;   // parallel to parts
};

// A deck open for viewing: every slide's editable texts and background colour are read at
// once (cheap: no fitting, no pictures), and a slide's drawing model is assembled the first
// time it is asked for and kept. Showing the first slide of a long deck so costs one
// slide's assembly, not the whole deck's.
class OpenDeck {
 public:
  // `measurer` measures text for fitting, also for slides assembled later; none gives the
  // width estimate. Throws SlidesError / ContainerError.
  explicit OpenDeck(std::vector<uint8_t> bytes, const TextMeasurer* measurer = nullptr);
  ~OpenDeck();
  OpenDeck(OpenDeck&&) noexcept;
  OpenDeck& operator=(OpenDeck&&) noexcept;

  double W() const;
  double H() const;
  std::size_t size() const;
  // Slide part names, presentation order.
  const std::vector<std::string>& parts() const;
  const std::vector<std::string>& runs(std::size_t index) const;
  const std::string& bgColor(std::size_t index) const;
  // The slide as drawn, assembled on first use. Throws SlidesError as opening would.
  const SlideRecord& slide(std::size_t index);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads every slide in presentation order. `measurer` measures text for fitting;
// none gives the width estimate. Throws SlidesError / ContainerError.
Deck openDeck(std::vector<uint8_t> bytes, const TextMeasurer* measurer = nullptr);

// The package with slide i's editable texts replaced by runsPerSlide[i] (entry k into
// the k-th editable text element, the same elements openDeck read its runs from).
// Slides beyond runsPerSlide, and slide parts that do not parse cleanly, keep their
// bytes; a changed slide part changes only inside the texts that changed. Written parts
// are deflated, every other entry is copied as it was stored.
std::vector<uint8_t> replaceSlideTexts(std::vector<uint8_t> bytes,
                                       const std::vector<std::vector<std::string>>& runsPerSlide);

}  // namespace orvane::slides
