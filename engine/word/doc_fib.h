#pragma once
// The parts of a Word 97-2003 file information block (FIB) the reader uses: flags, the
// character counts of the stories and the places of the tables in the table stream.
#include <cstdint>
#include <span>

namespace orvane::word {

// An fc/lcb pair: where a structure lies in the table stream and how long it is.
struct FcLcb {
  uint32_t fc = 0;
  uint32_t lcb = 0;
};

struct Fib {
  uint16_t flags = 0;
  // Character counts of the stories, in the order they follow one another in the text:
  // main text, footnotes, headers and footers, comments, endnotes, text boxes, header
  // text boxes.
  uint32_t ccpText = 0, ccpFtn = 0, ccpHdd = 0, ccpAtn = 0, ccpEdn = 0, ccpTxbx = 0, ccpHdrTxbx = 0;
  FcLcb stsh, plcffndRef, plcfSed, plcffndTxt, plcfHdd, plcfBteChpx, plcfBtePapx, sttbfFfn, clx,
      plcfendRef, plcfendTxt, plcSpaMom, dggInfo, plfLst, plfLfo, plcfandRef, plcfandTxt,
      plcftxbxTxt, dop, grpXstAtnOwners;

  // First character position of each story.
  uint64_t footnoteStart() const { return ccpText; }
  uint64_t headerStart() const { return footnoteStart() + ccpFtn; }
  uint64_t commentStart() const { return headerStart() + ccpHdd; }
  uint64_t endnoteStart() const { return commentStart() + ccpAtn; }
  uint64_t textBoxStart() const { return endnoteStart() + ccpEdn; }
};

// Reads the FIB at the start of the WordDocument stream; fields past the stream's end read
// as 0.
Fib readFib(std::span<const uint8_t> wordDocument);

}  // namespace orvane::word
