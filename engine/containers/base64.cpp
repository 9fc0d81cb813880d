/*
 * Converts between bytes and standard Base64 text. encodeBase64 sizes its output once and fills it
 * four characters per three input bytes, padding the last group with "=". decodeBase64 gathers six
 * bits per character into a small bit buffer and emits a byte whenever eight bits are ready; it
 * rejects stray characters, data after padding and a lone final character.
 */
#include "containers/base64.h"

namespace orvane {

std::string encodeBase64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes gives four characters, so 5 bytes need (5 + 2) / 3 * 4 = 8
  // characters and the loops below never grow the string.
  out.resize((bytes.size() + 2) / 3 * 4);
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs three bytes into 24 bits, sliced into four 6-bit alphabet indices; bytes 0x00 0x00
    // 0x01 give indices 0, 0, 0, 1, that is "AAAB".
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero: one leftover byte yields two characters and "==", two leftover
    // bytes three characters and "=", so 5 bytes end as four characters, three more and "=".
    const uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  // buffer holds only the bits not yet emitted and bits counts them; after each character's step
  // fewer than 8 remain.
  uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') {
      // Padding is skipped rather than counted, so it may be absent or repeated; only an alphabet
      // character after it is refused, while white space after it is still allowed.
      padding = true;
      continue;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      continue;
    } else {
      return std::nullopt;
    }
    if (padding) return std::nullopt;  // data after padding
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // Once eight bits are gathered the top eight become a byte and are masked off, leaving 0, 2 or
    // 4 bits.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(buffer >> bits));
      buffer &= (1u << bits) - 1;
    }
  }
  // Leftover bits tell the last group's length: 2 characters leave 4, 3 leave 2, 4 leave 0, but a
  // single character leaves 6 and no byte.
  if (bits >= 6) return std::nullopt;  // a single leftover character
  return out;
}

}  // namespace orvane
