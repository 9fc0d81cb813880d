// Start-up timer: starts a program and reports the milliseconds until a visible
// top-level window whose title contains a given text shows a painted page: at least a
// given number of distinct colours in the middle of the window, where the welcome
// view's texts sit and where no toolbar of a browser reaches.
//
//   paint_timer TITLE MIN_COLOURS TIMEOUT_MS PROGRAM [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>

namespace {

// Returns the _NET_WM_NAME property requested as UTF8_STRING, at most 1024 32-bit units of it, or
// an empty string when the call fails or the window has no such property.
std::string windowTitle(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    // The property is taken as 8-bit data, so count is the title's length in bytes.
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// Depth-first search below parent for a viewable window at least 400 pixels wide whose title
// contains text; returns 0 when none is found or the tree cannot be queried.
Window findWindow(Display* display, Window parent, const std::string& text) {
  Window root, ignored, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return 0;
  Window found = 0;
  // XQueryTree lists children bottom to top in stacking order, and the loop stops at the first
  // hit.
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs;
    // A window that is not viewable is skipped along with its whole subtree.
    if (!XGetWindowAttributes(display, children[i], &attrs) || attrs.map_state != IsViewable) {
      continue;
    }
    if (attrs.width >= 400 && windowTitle(display, children[i]).find(text) != std::string::npos) {
      found = children[i];
    } else {
      // A viewable window that does not match is searched in turn, so a matching window nested
      // inside a wrapper window is still found.
      found = findWindow(display, children[i], text);
    }
  }
  if (children) XFree(children);
  return found;
}

// Samples every second pixel, in both directions, of the window's middle: x from 30% to 90% of the
// width and y from 30% to 70% of the height; a 1000×800 window gives a 600×320 region at (300,
// 240). Scanning stops after the row on which enough colours are reached, so the count may exceed
// enough; 0 means the window or image could not be read.
std::size_t distinctColours(Display* display, Window window, std::size_t enough) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs)) return 0;
  const int x = attrs.width * 3 / 10, y = attrs.height * 3 / 10;
  XImage* image = XGetImage(display, window, x, y, attrs.width * 6 / 10, attrs.height * 4 / 10,
                            AllPlanes, ZPixmap);
  if (!image) return 0;
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < image->height && colours.size() < enough; y += 2) {
    for (int x = 0; x < image->width; x += 2) colours.insert(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return colours.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: paint_timer TITLE MIN_COLOURS TIMEOUT_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string title = argv[1];
  const std::size_t minColours = std::strtoul(argv[2], nullptr, 10);
  const auto timeout = std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10));
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "paint_timer: cannot open display\n");
    return 1;
  }
  // Ignoring X errors keeps a window that vanishes between the tree query and reading it from
  // ending the process; the failing call then just returns failure.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go

  // The clock starts before the fork, so the result includes starting the program.
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Both child and parent set the child's process group, so the group exists whichever of them
    // runs first and kill(-child) reaches everything the program starts.
    setpgid(0, 0);
    execvp(argv[4], argv + 4);
    // 127 is the shell's status for a command that could not be run; _exit skips the stdio buffers
    // and exit handlers copied from the parent.
    _exit(127);
  }
  setpgid(child, child);

  int status = 1;
  // Polls the window tree every 5 ms until the timeout.
  while (std::chrono::steady_clock::now() - start < timeout) {
    const Window window = findWindow(display, DefaultRootWindow(display), title);
    if (window && distinctColours(display, window, minColours) >= minColours) {
      const auto ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
      std::printf("%.0f\n", ms.count());
      status = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (status != 0) std::fprintf(stderr, "paint_timer: nothing painted within the timeout\n");

  // End the program and everything it started (its own process group).
  kill(-child, SIGTERM);
  // Gives the group up to 100 × 30 ms = 3 s to end after SIGTERM, then kills it and reaps the
  // child.
  for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return status;
}
