#pragma once
#include <gtk/gtk.h>

namespace orvane::host {

// Files or links dropped onto the window from outside open nothing and change
// nothing; drags that start inside the page still work.
void blockOutsideDrops(GtkWidget* view);

}  // namespace orvane::host
