/*
 * Picks where each download of the web context is saved. On decide-destination it cleans the
 * suggested name, makes sure the download folder exists, and reserves a free name by creating an
 * empty file with O_EXCL, trying numbered names until one is new. The reserved path is stored on
 * the download object, so an empty placeholder can be deleted if the download fails. When no name
 * can be reserved, the download is cancelled.
 */
#include "gtk/download_handler.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/download_names.h"

namespace orvane::host {
namespace {

constexpr const char* kClaimedPathKey = "orvane-claimed-path";

std::string downloadFolder() {
  // Falls back to a Downloads folder in the home directory when GLib reports no download folder or
  // an empty one.
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (dir && *dir) return dir;
  gchar* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  std::string path = fallback;
  g_free(fallback);
  return path;
}

// Creates the file so that a second download of the same name sees it taken.
ClaimResult claimFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return ClaimResult::kClaimed;
  }
  // Only EEXIST means the name is in use and the next number should be tried; any other error,
  // such as missing permission, stops the search.
  return errno == EEXIST ? ClaimResult::kTaken : ClaimResult::kFailed;
}

void forgetEmptyClaim(WebKitDownload* download, GError*, gpointer) {
  const auto* path =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kClaimedPathKey));
  GStatBuf info;
  // Deletes the placeholder only while it is still empty, so a file that already received data is
  // left in place.
  if (path && g_stat(path, &info) == 0 && info.st_size == 0) g_unlink(path);
}

gboolean decideDestination(WebKitDownload* download, const gchar* suggested, gpointer) {
  const std::string folder = downloadFolder();
  g_mkdir_with_parents(folder.c_str(), 0755);
  const std::string name = sanitizeDownloadName(suggested ? suggested : "");
  const auto claimed = claimFreeName(
      name, [&](const std::string& candidate) { return claimFile(folder + "/" + candidate); });
  if (!claimed) {
    g_warning("cannot save the download \"%s\" in %s", name.c_str(), folder.c_str());
    webkit_download_cancel(download);
    // TRUE tells WebKit the destination question is settled, here by cancelling.
    return TRUE;
  }
  const std::string path = folder + "/" + *claimed;
  // The path string is freed together with the download object.
  g_object_set_data_full(G_OBJECT(download), kClaimedPathKey, g_strdup(path.c_str()), g_free);
  g_signal_connect(download, "failed", G_CALLBACK(forgetEmptyClaim), nullptr);
  // The empty file just created is ours to replace.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void downloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), nullptr);
}

}  // namespace

void handleDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(downloadStarted), nullptr);
}

}  // namespace orvane::host
