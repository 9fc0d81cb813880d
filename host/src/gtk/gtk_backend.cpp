// The GTK 3 + WebKitGTK 4.1 window shell.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "gtk/asset_scheme.h"
#include "gtk/download_handler.h"
#include "gtk/drop_guard.h"
#include "gtk/navigation_guard.h"
#include "web_view_backend.h"
#ifdef ORVANE_AUTOMATION
#include "gtk/automation.h"
#endif

namespace orvane::host {
namespace {

// Appends orvane-office to a base folder; for example, a base of ~/.local/share gives
// ~/.local/share/orvane-office.
std::string userFolder(const char* base) {
  gchar* path = g_build_filename(base, "orvane-office", nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

// Web storage and caches live in the user's data and cache folders, so what the page
// stores survives restarts.
WebKitWebContext* createWebContext() {
  const std::string data = userFolder(g_get_user_data_dir());
  const std::string cache = userFolder(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  if (!manager) return nullptr;
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context was built from the manager, so this function drops only its own reference.
  g_object_unref(manager);
  return context;
}

void setWindowIcon(GtkWindow* window, const AppContext& app) {
  GList* pixbufs = nullptr;
  for (const auto& icon : app.icons) {
    GInputStream* stream = g_memory_input_stream_new_from_data(
        icon.png.data(), static_cast<gssize>(icon.png.size()), nullptr);
    // Images that don't decode are skipped; the stream is released either way.
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr)) {
      pixbufs = g_list_append(pixbufs, pixbuf);
    }
    g_object_unref(stream);
  }
  // Without an icon the window still opens.
  if (pixbufs) gtk_window_set_icon_list(window, pixbufs);
  // The window takes its own references to the icons, so the list and this function's references
  // are released.
  g_list_free_full(pixbufs, g_object_unref);
}

// Owns the single web context: open builds the toolkit, context, window and view in order, and run
// blocks in the GTK loop, then releases the context.
class GtkWebKitBackend final : public WebViewBackend {
 public:
  bool open(const AppContext& app, std::string& error) override {
    g_set_prgname(app.appId.c_str());
    g_set_application_name(app.productName.c_str());
    // No arguments: the toolkit reads no command line either.
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* display = g_getenv("DISPLAY");
      // With DISPLAY unset, the message reads "cannot open display (none)".
      error = std::string("cannot open display ") + (display ? display : "(none)");
      return false;
    }
    context_ = createWebContext();
    if (!context_) {
      error = "web context creation failed";
      return false;
    }
    // The scheme and the download handler go on the context before any view exists, so the first
    // load already uses them.
    registerAssetScheme(context_);
    handleDownloads(context_);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), app.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), app.window.width, app.window.height);
    GdkGeometry hints{};
    hints.min_width = app.window.minWidth;
    hints.min_height = app.window.minHeight;
    // Only a minimum size is enforced; the default size is just the starting size.
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_widget_set_name(window, app.window.label.c_str());
    setWindowIcon(GTK_WINDOW(window), app);
    // Closing the window ends gtk_main, which is what lets run() return.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    // The view is built with g_object_new because the web context and is-controlled-by-automation
    // must be given at construction.
    auto* view = static_cast<GtkWidget*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                      "is-controlled-by-automation", app.automation,
                                                      nullptr));
    if (!view) {
      error = "web view creation failed";
      gtk_widget_destroy(window);
      return false;
    }
    // Both guards are attached before any URI is loaded, so the first navigation and drag are
    // already judged.
    guardNavigation(WEBKIT_WEB_VIEW(view));
    blockOutsideDrops(view);
    gtk_container_add(GTK_CONTAINER(window), view);

#ifdef ORVANE_AUTOMATION
    // The driver navigates the view itself.
    allowAutomation(context_, WEBKIT_WEB_VIEW(view), window, app);
#else
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), app.entryUri.c_str());
#endif
    gtk_widget_show_all(window);
    // Focus goes to the view so keyboard input reaches the page without a first click.
    gtk_widget_grab_focus(view);
    return true;
  }

  int run() override {
    gtk_main();
    // The context reference from createWebContext is released only after the loop has ended and
    // the window is gone.
    if (context_) g_object_unref(context_);
    context_ = nullptr;
    return 0;
  }

 private:
  WebKitWebContext* context_ = nullptr;
};

}  // namespace

std::unique_ptr<WebViewBackend> createPlatformBackend() {
  return std::make_unique<GtkWebKitBackend>();
}

}  // namespace orvane::host
