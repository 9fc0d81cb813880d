#pragma once
// The seam between the host and the platform's window shell with its web view. The
// GTK/WebKitGTK backend lives in gtk/; another platform's backend sits beside it.
#include <memory>
#include <string>

#include "app_context.h"

namespace orvane::host {

class WebViewBackend {
 public:
  virtual ~WebViewBackend() = default;

  // Starts the toolkit, creates the window with its web view and loads the entry
  // page. False, with the shell's own reason in `error`, when any of it fails.
  virtual bool open(const AppContext& context, std::string& error) = 0;

  // Runs the event loop until the window is closed; the process exit status.
  virtual int run() = 0;
};

std::unique_ptr<WebViewBackend> createPlatformBackend();

}  // namespace orvane::host
