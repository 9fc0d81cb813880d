#include "gtk/drop_guard.h"

namespace orvane::host {
namespace {

bool fromOutside(GtkWidget* view, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) != view;
}

// Connected before the view's own handlers, so returning TRUE keeps them from seeing
// the drag at all.
gboolean refuseMotion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!fromOutside(view, context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean refuseDrop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!fromOutside(view, context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

}  // namespace

void blockOutsideDrops(GtkWidget* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(refuseMotion), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(refuseDrop), nullptr);
}

}  // namespace orvane::host
