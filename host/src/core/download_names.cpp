/*
 * Cleans a suggested download name into one file name and finds a free variant by numbering.
 * sanitizeDownloadName replaces separators and control bytes, trims blanks and caps the length;
 * numberedName builds the "base (n).ext" candidates; claimFreeName passes them in order to a claim
 * supplied by the caller and stops at the first one claimed or at a failure.
 */
#include "core/download_names.h"

namespace orvane::host {
namespace {

// Leaves room for " (9999)" within the usual 255-byte file name limit.
constexpr std::size_t kMaxNameBytes = 240;
// Longer extensions are dropped when shortening, so they cannot take the base's room.
constexpr std::size_t kMaxKeptExtensionBytes = 32;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts a UTF-8 text to at most `bytes` without splitting a character.
std::string_view cutUtf8(std::string_view s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
  return s.substr(0, bytes);
}

std::size_t extensionDot(std::string_view name) {
  const auto dot = name.rfind('.');
  // A leading dot belongs to the base: ".bashrc" has no extension and its first numbered candidate
  // is ".bashrc (1)".
  return (dot == std::string_view::npos || dot == 0) ? name.size() : dot;
}

}  // namespace

std::string sanitizeDownloadName(std::string_view suggested) {
  std::string name;
  name.reserve(suggested.size());
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass through, so UTF-8 names are kept.
    name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "download";
  name = name.substr(first);
  while (!name.empty() && isBlank(name.back())) name.pop_back();
  // Names such as "." or ".." would refer to folders.
  if (name.find_first_not_of('.') == std::string::npos) return "download";

  if (name.size() > kMaxNameBytes) {
    std::string_view view = name;
    const auto dot = extensionDot(view);
    std::string_view ext = view.substr(dot);
    if (ext.size() > kMaxKeptExtensionBytes) ext = {};
    // Example: a 300-byte name ending in ".txt" keeps 236 bytes of base plus ".txt", 240 bytes in
    // all.
    const std::string_view base = cutUtf8(view.substr(0, dot), kMaxNameBytes - ext.size());
    name = std::string(base) + std::string(ext);
  }
  return name;
}

std::string numberedName(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const auto dot = extensionDot(name);
  return std::string(name.substr(0, dot)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(dot));
}

std::optional<std::string> claimFreeName(
    std::string_view name, const std::function<ClaimResult(const std::string&)>& claim,
    unsigned maxNumber) {
  // Candidate 0 is the name itself, so up to maxNumber + 1 names are tried.
  for (unsigned n = 0; n <= maxNumber; ++n) {
    std::string candidate = numberedName(name, n);
    switch (claim(candidate)) {
      case ClaimResult::kClaimed:
        return candidate;
      case ClaimResult::kTaken:
        continue;
      case ClaimResult::kFailed:
        return std::nullopt;
    }
  }
  // Every number up to maxNumber was taken.
  return std::nullopt;
}

}  // namespace orvane::host
