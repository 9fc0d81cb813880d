#pragma once
// File names for downloads: what the page suggests is cleaned into one plain file
// name, and an existing file is never replaced: "x.txt", "x (1).txt", "x (2).txt", …
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::host {

// One file name that stays inside the download folder: path separators and control
// characters become "_", surrounding blanks go, and a name that is empty or only dots
// becomes "download". Over-long names are shortened on a character boundary, keeping
// the extension.
std::string sanitizeDownloadName(std::string_view suggested);

// The n-th candidate for a name: n = 0 is the name itself, then "base (n).ext". The
// extension is the part after the last dot, unless that dot starts the name.
std::string numberedName(std::string_view name, unsigned n);

enum class ClaimResult { kClaimed, kTaken, kFailed };

// Tries the candidates in order until `claim` takes one (it creates the file, so two
// downloads of the same name cannot pick the same one). Nothing when a claim fails
// for another reason or no candidate is free.
std::optional<std::string> claimFreeName(
    std::string_view name, const std::function<ClaimResult(const std::string&)>& claim,
    unsigned maxNumber = 9999);

}  // namespace orvane::host
