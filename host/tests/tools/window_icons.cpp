// Test tool: prints the sizes of the icon images a window offers to the desktop (its
// _NET_WM_ICON property), one "WxH" per line.
//
//   host_window_icons WINDOW_ID
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: host_window_icons WINDOW_ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "host_window_icons: cannot open display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (XGetWindowProperty(display, window, icon, 0, 1L << 24, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    // Each image: width, height, then width × height pixels (as longs, by Xlib's rule).
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
      const unsigned long w = values[i], h = values[i + 1];
      std::printf("%lux%lu\n", w, h);
      i += 2 + w * h;
    }
    XFree(data);
  }
  XCloseDisplay(display);
  return 0;
}
