/*
 * Assembles the AppContext from build-time identity constants, the entry URI and the window icons,
 * after checking that the carried page has a decodable /index.html and a non-empty content
 * security policy. The work runs on its own thread with a larger stack; the caller blocks until it
 * ends, then takes either the context or the reason it failed.
 */
#include "app_context.h"

#include <pthread.h>

#include "app_identity.h"
#include "assets/asset_table.h"
#include "core/app_origin.h"
#include "window_icons.h"

namespace orvane::host {
namespace {

// 8 << 20 bytes is 8 MiB.
constexpr std::size_t kContextThreadStack = 8u << 20;

// Shared by the caller and the worker; the join before the caller reads it orders the accesses.
struct Job {
  std::optional<AppContext> context;
  std::string error;
};

void build(Job& job) {
  const auto* entry = assets::findAsset("/index.html");
  // The page is decompressed only to prove that it decodes; the bytes are dropped.
  if (!entry || !assets::decompress(*entry)) {
    job.error = "the carried page has no readable /index.html";
    return;
  }
  if (assets::contentSecurityPolicy().empty()) {
    job.error = "the carried page has no content security policy";
    return;
  }
  AppContext ctx;
  ctx.productName = identity::kProductName;
  ctx.version = identity::kVersion;
  ctx.appId = identity::kAppId;
  ctx.window = {"main",
                identity::kWindowTitle,
                identity::kWindowWidth,
                identity::kWindowHeight,
                identity::kWindowMinWidth,
                identity::kWindowMinHeight};
  ctx.entryUri = kEntryUri;
  ctx.icons = loadWindowIcons();
#ifdef ORVANE_AUTOMATION
  ctx.automation = true;
#endif
  // context is only set on success, so an empty context means error holds the reason.
  job.context = std::move(ctx);
}

}  // namespace

std::optional<AppContext> buildAppContext(std::string& error) {
  Job job;
  pthread_attr_t attr;
  pthread_t thread;
  // The && chain stops at the first failing step, and thread is only valid when started is true.
  const bool started = pthread_attr_init(&attr) == 0 &&
                       pthread_attr_setstacksize(&attr, kContextThreadStack) == 0 &&
                       pthread_create(
                           &thread, &attr,
                           [](void* arg) -> void* {
                             build(*static_cast<Job*>(arg));
                             return nullptr;
                           },
                           &job) == 0;
  // Destroying the attributes after creation does not affect the running thread.
  pthread_attr_destroy(&attr);
  if (!started) {
    error = "cannot start the context thread";
    return std::nullopt;
  }
  // Joining keeps job alive while the worker uses its address.
  pthread_join(thread, nullptr);
  if (!job.context) error = job.error;
  return std::move(job.context);
}

}  // namespace orvane::host
