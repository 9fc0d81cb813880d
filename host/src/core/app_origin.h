#pragma once
// The one origin the page lives on. Every carried file is served under it, so the
// page's program, its workers and its WebAssembly load as same-origin resources.
namespace orvane::host {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppHost = "main";
inline constexpr const char* kEntryUri = "app://main/index.html";

}  // namespace orvane::host
