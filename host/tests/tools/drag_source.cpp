// Test tool: a small window at a given place that offers one file for dragging, so a
// test can drop a file from outside onto the host with xdotool.
//
//   host_drag_source X Y FILE_URI
#include <gtk/gtk.h>

#include <cstdlib>

namespace {

void offerFile(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri) {
  const gchar* uris[] = {static_cast<const gchar*>(uri), nullptr};
  gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || !gtk_init_check(nullptr, nullptr)) {
    g_printerr("usage: host_drag_source X Y FILE_URI (needs a display)\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(box);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(offerFile), argv[3]);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
