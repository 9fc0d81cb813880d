#include "word/doc_fib.h"

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

uint32_t u32At(std::span<const uint8_t> b, std::size_t at) {
  return at + 4 <= b.size() ? le::u32(b, at) : 0;
}

}  // namespace

Fib readFib(std::span<const uint8_t> s) {
  Fib fib;
  fib.flags = s.size() >= 12 ? le::u16(s, 10) : 0;
  // FibBase (32 bytes), csw and FibRgW97 (14 words), cslw and FibRgLw97 (22 longs), then
  // cbRgFcLcb and the fc/lcb pairs: the same places in every file from Word 97 on.
  auto lw = [&](std::size_t i) { return u32At(s, 64 + 4 * i); };
  fib.ccpText = lw(3);
  fib.ccpFtn = lw(4);
  fib.ccpHdd = lw(5);
  fib.ccpAtn = lw(7);
  fib.ccpEdn = lw(8);
  fib.ccpTxbx = lw(9);
  fib.ccpHdrTxbx = lw(10);
  auto pair = [&](std::size_t i) { return FcLcb{u32At(s, 154 + 8 * i), u32At(s, 158 + 8 * i)}; };
  fib.stsh = pair(1);
  fib.plcffndRef = pair(2);
  fib.plcffndTxt = pair(3);
  fib.plcfandRef = pair(4);
  fib.plcfandTxt = pair(5);
  fib.plcfSed = pair(6);
  fib.plcfHdd = pair(11);
  fib.plcfBteChpx = pair(12);
  fib.plcfBtePapx = pair(13);
  fib.sttbfFfn = pair(15);
  fib.dop = pair(31);
  fib.clx = pair(33);
  fib.grpXstAtnOwners = pair(36);
  fib.plcfendRef = pair(46);
  fib.plcfendTxt = pair(47);
  fib.plcSpaMom = pair(40);
  fib.dggInfo = pair(50);
  fib.plcftxbxTxt = pair(56);
  fib.plfLst = pair(73);
  fib.plfLfo = pair(74);
  return fib;
}

}  // namespace orvane::word
