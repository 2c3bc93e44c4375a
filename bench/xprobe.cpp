// SPDX-License-Identifier: Zlib
// xprobe: the menu as a person sees it, measured from outside as an ordinary X client.
//   startup: how long from exec until its window is shown, its first picture pixels appear
//            and the picture has settled.
//   latency: how long from a pointer move (XTest) until the cursor's pixels are at the new
//            place in the window, and how often the cursor is missing from the screen meanwhile.
// Everything is read back from the X server (MIT-SHM, else XGetImage), so what the SDL window
// really shows is what is measured, with no help from inside the program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: xprobe startup [--settle-ms N] [--window NAME] -- PROGRAM [ARGS...]\n"
    "       xprobe latency [--moves N] [--window NAME] [--at X,Y]...\n"
    "Measures a program's window from outside, as an X client (Xlib + XTest).\n"
    "\n"
    "startup  runs PROGRAM, then polls the X server every millisecond and prints, in ms\n"
    "         from its exec:\n"
    "           window shown: its top-level window is viewable\n"
    "           first pixels: the window first shows a pixel that is not black\n"
    "           settled: the last change of the window's pixels before they stayed\n"
    "                    unchanged for --settle-ms (default 300)\n"
    "         then ends PROGRAM (SIGTERM) and waits for it.\n"
    "latency  with the menu already running at --scale 1 (a 640x480 window), moves the\n"
    "         pointer with XTest between the places given by --at (window pixels; default\n"
    "         100,330 and 400,340), --moves times (default 100), 100-150 ms apart, and\n"
    "         after each move polls the window until the 15x19 cursor's pixels are at the\n"
    "         new place. It first learns how the cursor and the picture look at each place.\n"
    "         Prints the median, p90 and max of the move-to-pixels time in ms, the number\n"
    "         of moves, the polls that saw the cursor at neither place (erased, not yet\n"
    "         drawn again), and the time one poll takes (the resolution of the figures).\n"
    "\n"
    "--window NAME  the window whose title contains NAME (default: kivmenu)\n"
    "Errors (no display, no window, the program ended, a cursor that does not appear\n"
    "within 1 s) are told on one line on stderr, with status 1; bad options give 2.\n";

constexpr double kStartupPollMs = 1.0;
constexpr double kWindowTimeoutMs = 10000;
constexpr double kFirstPixelsTimeoutMs = 10000;
constexpr double kSettleTimeoutMs = 30000;
// A latency poll reads the box around the places, one round trip of under 0.1 ms; with this
// pause, which leaves the server free for the menu's own frames, a poll comes every 0.3-0.6 ms
// (printed as the poll period). That is the resolution of the latency figures; the start-up
// figures, polled every kStartupPollMs, are within about 1.1 ms.
constexpr double kLatencyPollMs = 0.2;
constexpr double kMoveTimeoutMs = 1000;
constexpr double kCalibrateSettleMs = 300;
constexpr int kCursorWidth = 15;
constexpr int kCursorHeight = 19;
constexpr int kMenuWidth = 640;
constexpr int kMenuHeight = 480;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SleepMs(double ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

// Calls `done` every `period_ms` until it returns true; false when `timeout_ms` went by first.
template <typename Done>
bool PollUntil(double period_ms, double timeout_ms, Done done) {
  Clock::time_point start = Clock::now();
  while (!done()) {
    if (MsSince(start) > timeout_ms) return false;
    SleepMs(period_ms);
  }
  return true;
}

// What was seen last and when it last changed, to tell when it has stayed the same.
template <typename Seen>
class Stillness {
 public:
  explicit Stillness(Seen first) : last_(std::move(first)), changed_(Clock::now()) {}

  // Takes what is seen now; true once that has not changed for `ms`.
  bool StillFor(Seen now, double ms) {
    if (now != last_) {
      last_ = std::move(now);
      changed_ = Clock::now();
    }
    return MsSince(changed_) >= ms;
  }

  const Seen& last() const { return last_; }
  Clock::time_point changed() const { return changed_; }

 private:
  Seen last_;
  Clock::time_point changed_;
};

// The program started by `startup`, ended on every way out so that no run leaves it behind.
pid_t g_child = -1;

void EndChild() {
  if (g_child <= 0) return;
  // The whole group: a program run through a script ends with the script.
  kill(-g_child, SIGTERM);
  if (!PollUntil(1, 2000, [] { return waitpid(g_child, nullptr, WNOHANG) != 0; })) {
    kill(-g_child, SIGKILL);
    waitpid(g_child, nullptr, 0);
  }
  g_child = -1;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "xprobe: %s\n", message.c_str());
  EndChild();
  std::exit(1);
}

[[noreturn]] void Usage(const std::string& message) {
  std::fprintf(stderr, "xprobe: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

// A window may vanish between finding it and asking about it: such requests just fail. The
// count tells a request that failed where a reply does not.
int g_x_errors = 0;

int CountXError(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

int XConnectionLost(Display*) { Fail("the connection to the X server was lost"); }

// Closed last, after everything that still talks to the server on its way out.
using Connection = std::unique_ptr<Display, int (*)(Display*)>;

Connection OpenDisplay() {
  Connection display(XOpenDisplay(nullptr), XCloseDisplay);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    Fail(name == nullptr || *name == '\0' ? "no X display (DISPLAY is not set)"
                                          : std::string("cannot open the X display ") + name);
  }
  XSetErrorHandler(CountXError);
  XSetIOErrorHandler(XConnectionLost);
  return display;
}

std::string WindowTitle(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &rest, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (title.empty() && XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The first viewable window whose title holds `name`, among the root's children and theirs
// (where a window manager has put each top-level window in a frame), or None.
Window FindWindow(Display* display, Window parent, const std::string& name, int depth) {
  Window root = None, up = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return None;
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    if (WindowTitle(display, children[i]).find(name) != std::string::npos &&
        Viewable(display, children[i])) {
      found = children[i];
    } else if (depth > 0) {
      found = FindWindow(display, children[i], name, depth - 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

Window FindWindow(Display* display, const std::string& name) {
  return FindWindow(display, DefaultRootWindow(display), name, 1);
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Pixels read back from the window, 0x00RRGGBB, row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> values;
  bool operator==(const Pixels&) const = default;
};

// Reads areas of one window back from the server. Through a shared-memory image (MIT-SHM) when
// the server offers it: a 640x480 read then costs about 0.1 ms instead of 2 ms through the
// socket, which would also keep the server from the menu's own frames.
class WindowReader {
 public:
  WindowReader(Display* display, Window window) : display_(display), window_(window) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shared_ = XShmQueryVersion(display, &major, &minor, &pixmaps) != 0;
  }
  ~WindowReader() { Release(); }
  WindowReader(const WindowReader&) = delete;
  WindowReader& operator=(const WindowReader&) = delete;

  // Reads `area`; false when the window cannot be read (unmapped, gone, or smaller).
  bool Read(const Rect& area, Pixels* out) {
    XImage* image = shared_ ? ReadShared(area) : ReadPlain(area);
    if (image == nullptr) return false;
    Copy(*image, area, out);
    if (!shared_) XDestroyImage(image);
    return true;
  }

 private:
  XImage* ReadPlain(const Rect& area) {
    return XGetImage(display_, window_, area.x, area.y, static_cast<unsigned>(area.width),
                     static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  }

  XImage* ReadShared(const Rect& area) {
    if (image_ == nullptr || image_->width != area.width || image_->height != area.height) {
      Release();
      if (!Attach(area)) return shared_ ? nullptr : ReadPlain(area);
    }
    return XShmGetImage(display_, window_, image_, area.x, area.y, AllPlanes) ? image_ : nullptr;
  }

  // A shared image of the area's size; false, with `shared_` cleared when the server cannot
  // attach the segment (as a server on another machine cannot).
  bool Attach(const Rect& area) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return false;
    image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &segment_, static_cast<unsigned>(area.width),
                             static_cast<unsigned>(area.height));
    if (image_ == nullptr) Fail("cannot make an image of the window");
    segment_.shmid =
        shmget(IPC_PRIVATE,
               static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height),
               IPC_CREAT | 0600);
    if (segment_.shmid < 0) Fail(std::string("shared memory: ") + std::strerror(errno));
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    int errors = g_x_errors;
    bool attached = XShmAttach(display_, &segment_) != 0;
    XSync(display_, False);
    // Gone from the system as soon as both sides have let go of it, however this program ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached || g_x_errors != errors) {
      Release();
      shared_ = false;
      return false;
    }
    return true;
  }

  void Release() {
    if (image_ == nullptr) return;
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;  // not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  static void Copy(const XImage& image, const Rect& area, Pixels* out) {
    if (image.bits_per_pixel != 32) {
      Fail("the screen is not 24- or 32-bit colour (run the X server at depth 24)");
    }
    uint32_t colour = static_cast<uint32_t>(image.red_mask | image.green_mask | image.blue_mask);
    out->width = area.width;
    out->height = area.height;
    out->values.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
    for (int row = 0; row < area.height; ++row) {
      uint32_t* line = out->values.data() + static_cast<ptrdiff_t>(row) * area.width;
      std::memcpy(line, image.data + static_cast<ptrdiff_t>(row) * image.bytes_per_line,
                  static_cast<size_t>(area.width) * 4);
      for (int x = 0; x < area.width; ++x) line[x] &= colour;
    }
  }

  Display* display_;
  Window window_;
  bool shared_ = false;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
};

Rect WindowArea(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) Fail("the window went away");
  return {0, 0, attributes.width, attributes.height};
}

Pixels Crop(const Pixels& from, const Rect& area) {
  Pixels out{area.width, area.height, {}};
  for (int row = 0; row < area.height; ++row) {
    auto line = from.values.begin() + static_cast<ptrdiff_t>(area.y + row) * from.width + area.x;
    out.values.insert(out.values.end(), line, line + area.width);
  }
  return out;
}

// Linear interpolation between the two nearest ranks of the sorted `values`.
double Quantile(const std::vector<double>& values, double q) {
  double rank = q * static_cast<double>(values.size() - 1);
  size_t below = static_cast<size_t>(std::floor(rank));
  size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (rank - static_cast<double>(below)) * (values[above] - values[below]);
}

int ParseCount(const std::string& option, const char* text, int least) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < least || value > 1000000) {
    Usage(option + " needs a whole number from " + std::to_string(least) + ", not \"" + text +
          "\"");
  }
  return static_cast<int>(value);
}

// ---------------------------------------------------------------- startup

struct StartupOptions {
  int settle_ms = 300;
  std::string window = "kivmenu";
  std::vector<char*> program;  // with the terminating null
};

// Forks and execs the program in a process group of its own; a close-on-exec pipe tells an exec
// that failed from one that ran.
void Spawn(std::vector<char*>& argv) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) Fail(std::string("pipe: ") + std::strerror(errno));
  pid_t pid = fork();
  if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    setpgid(0, 0);
    close(pipe_fds[0]);
    execvp(argv[0], argv.data());
    int error = errno;
    ssize_t written = write(pipe_fds[1], &error, sizeof error);
    _exit(written == sizeof error ? 127 : 126);
  }
  g_child = pid;
  close(pipe_fds[1]);
  int error = 0;
  ssize_t got = read(pipe_fds[0], &error, sizeof error);
  close(pipe_fds[0]);
  if (got == sizeof error) {
    waitpid(pid, nullptr, 0);
    g_child = -1;
    Fail(std::string("cannot run ") + argv[0] + ": " + std::strerror(error));
  }
}

void FailIfChildEnded(const char* program, const char* awaited) {
  int status = 0;
  if (waitpid(g_child, &status, WNOHANG) != g_child) return;
  g_child = -1;
  std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                      : "was ended by signal " + std::to_string(WTERMSIG(status));
  Fail(std::string(program) + " " + how + " while waiting for " + awaited);
}

// Polls `done` every kStartupPollMs while the program runs; the ms from `start` when it is.
template <typename Done>
double PollStartup(Clock::time_point start, double timeout_ms, const char* program,
                   const char* awaited, Done done) {
  if (!PollUntil(kStartupPollMs, timeout_ms, [&] {
        FailIfChildEnded(program, awaited);
        return done();
      })) {
    Fail("gave up after " + std::to_string(static_cast<int>(timeout_ms / 1000)) +
         " s of waiting for " + awaited);
  }
  return MsSince(start);
}

bool AnyColour(const Pixels& pixels) {
  return std::any_of(pixels.values.begin(), pixels.values.end(), [](uint32_t v) { return v != 0; });
}

int RunStartup(StartupOptions options) {
  Connection connection = OpenDisplay();
  Display* display = connection.get();
  const char* program = options.program[0];
  // An older window of that name would be taken for the new one.
  if (FindWindow(display, options.window) != None) {
    Fail("a window named \"" + options.window + "\" is already shown: close it first");
  }
  Clock::time_point start = Clock::now();
  Spawn(options.program);

  Window window = None;
  double shown = PollStartup(start, kWindowTimeoutMs, program, "its window to be shown", [&] {
    window = FindWindow(display, options.window);
    return window != None;
  });

  // The window is black until the first frame of the picture has been presented.
  WindowReader reader(display, window);
  Pixels pixels;
  double first = PollStartup(start, kFirstPixelsTimeoutMs, program, "its first pixels", [&] {
    return reader.Read(WindowArea(display, window), &pixels) && AnyColour(pixels);
  });

  Stillness<Pixels> picture(pixels);
  PollStartup(start, kSettleTimeoutMs, program, "a settled picture", [&] {
    return reader.Read(WindowArea(display, window), &pixels) &&
           picture.StillFor(pixels, options.settle_ms);
  });
  double settled = std::chrono::duration<double, std::milli>(picture.changed() - start).count();

  std::printf("window shown: %.1f ms\nfirst pixels: %.1f ms\nsettled: %.1f ms\n", shown, first,
              settled);
  std::fflush(stdout);
  EndChild();
  return 0;
}

// ---------------------------------------------------------------- latency

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct LatencyOptions {
  int moves = 100;
  std::string window = "kivmenu";
  std::vector<Point> places;
};

// One place the pointer is moved to: the cursor-sized area there, as it looks with the cursor
// on it and without.
struct Place {
  Point at;
  Rect area;  // within the box that is read on each poll
  Pixels with_cursor, without_cursor;
};

class LatencyProbe {
 public:
  LatencyProbe(Display* display, Window window, const std::vector<Point>& points)
      : display_(display), window_(window), reader_(display, window) {
    Rect area = WindowArea(display, window);
    if (area.width != kMenuWidth || area.height != kMenuHeight) {
      Fail("the window is " + std::to_string(area.width) + "x" + std::to_string(area.height) +
           ", not 640x480: run the menu with --scale 1");
    }
    int left = kMenuWidth, top = kMenuHeight, right = 0, bottom = 0;
    for (const Point& p : points) {
      left = std::min(left, p.x);
      top = std::min(top, p.y);
      right = std::max(right, p.x + kCursorWidth);
      bottom = std::max(bottom, p.y + kCursorHeight);
    }
    box_ = {left, top, right - left, bottom - top};
    for (const Point& p : points) {
      places_.push_back({p, {p.x - left, p.y - top, kCursorWidth, kCursorHeight}, {}, {}});
    }
  }

  // Puts the cursor on each place in turn and keeps how every place looks then; the cursor has
  // to change the pixels of each place, or its arrival could not be seen there.
  void Learn() {
    // A move to where the pointer already is reaches no window, and the menu learns where the
    // pointer is from moves alone: from the last place, each move below is a real one.
    MovePointer(OnScreen(places_.back().at));
    WaitUntilStill();
    std::vector<Pixels> seen;
    for (const Place& place : places_) {
      MovePointer(OnScreen(place.at));
      seen.push_back(WaitUntilStill());
    }
    for (size_t i = 0; i < places_.size(); ++i) {
      Place& place = places_[i];
      place.with_cursor = Crop(seen[i], place.area);
      place.without_cursor = Crop(seen[(i + 1) % seen.size()], place.area);
      if (place.with_cursor == place.without_cursor) {
        Fail("the cursor does not change the pixels at " + Name(place) +
             ": choose other places with --at");
      }
    }
  }

  struct Move {
    double ms = 0;
    int polls = 0;
    int missing = 0;  // polls that saw the cursor at neither place
  };

  // Moves the pointer from place `from` to place `to` and polls until the cursor is there.
  Move MoveBetween(const Place& from, const Place& to, size_t number) {
    WaitFor(from, to, "before move " + std::to_string(number));
    Move move;
    Point target = OnScreen(to.at);
    Clock::time_point start = Clock::now();
    MovePointer(target);
    bool arrived = PollUntil(kLatencyPollMs, kMoveTimeoutMs, [&] {
      Pixels box = GrabBox();
      move.ms = MsSince(start);  // the reply is in: the picture was there by now
      ++move.polls;
      if (Crop(box, to.area) == to.with_cursor) return true;
      if (Crop(box, from.area) != from.with_cursor) ++move.missing;
      return false;
    });
    if (!arrived) {
      Fail("move " + std::to_string(number) + ": the cursor was not at " + Name(to) +
           " within 1 s");
    }
    return move;
  }

  const std::vector<Place>& places() const { return places_; }

 private:
  static std::string Name(const Place& place) {
    char name[32];
    std::snprintf(name, sizeof name, "(%d, %d)", place.at.x, place.at.y);
    return name;
  }

  // Asked again before each move: the window may be placed after it has been shown.
  Point OnScreen(Point at) {
    Point root;
    Window child = None;
    if (!XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), at.x, at.y, &root.x,
                               &root.y, &child)) {
      Fail("the window is not on the pointer's screen");
    }
    return root;
  }

  void MovePointer(Point root) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), root.x, root.y, CurrentTime);
    XFlush(display_);
  }

  Pixels GrabBox() {
    Pixels box;
    if (!reader_.Read(box_, &box)) Fail("the window can no longer be read");
    return box;
  }

  // The box once neither it nor the window's place has changed for kCalibrateSettleMs: the menu
  // may still be fading in, and the window be placed after it was shown.
  Pixels WaitUntilStill() {
    Stillness<std::pair<Pixels, Point>> window({GrabBox(), OnScreen({0, 0})});
    if (!PollUntil(kStartupPollMs, kSettleTimeoutMs, [&] {
          return window.StillFor({GrabBox(), OnScreen({0, 0})}, kCalibrateSettleMs);
        })) {
      Fail("the window never stayed still for 300 ms");
    }
    return window.last().first;
  }

  // Waits until the cursor is at `from` alone, so that every move starts from a settled screen.
  void WaitFor(const Place& from, const Place& to, const std::string& when) {
    if (!PollUntil(kLatencyPollMs, kMoveTimeoutMs, [&] {
          Pixels box = GrabBox();
          return Crop(box, from.area) == from.with_cursor &&
                 Crop(box, to.area) == to.without_cursor;
        })) {
      Fail(when + ", the screen did not show the cursor at " + Name(from) + " alone");
    }
  }

  Display* display_;
  Window window_;
  WindowReader reader_;
  Rect box_;
  std::vector<Place> places_;
};

int RunLatency(LatencyOptions options) {
  if (options.places.empty()) options.places = {{100, 330}, {400, 340}};
  Connection connection = OpenDisplay();
  Display* display = connection.get();
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    Fail("the X server has no XTEST extension");
  }
  Window window = None;
  if (!PollUntil(kStartupPollMs, kWindowTimeoutMs, [&] {
        window = FindWindow(display, options.window);
        return window != None;
      })) {
    Fail("no window named \"" + options.window + "\" is shown");
  }
  LatencyProbe probe(display, window, options.places);
  probe.Learn();

  std::mt19937 random(std::random_device{}());
  // 100-150 ms apart, at random, so that the moves do not keep one phase of the frame clock.
  std::uniform_real_distribution<double> pause(100, 150);
  const std::vector<Place>& places = probe.places();
  std::vector<double> times;
  int polls = 0, missing = 0, moves_missing = 0;
  double polling_ms = 0;
  size_t count = places.size();
  for (size_t i = 0; i < static_cast<size_t>(options.moves); ++i) {
    SleepMs(pause(random));
    LatencyProbe::Move move =
        probe.MoveBetween(places[(i + count - 1) % count], places[i % count], i + 1);
    times.push_back(move.ms);
    polls += move.polls;
    polling_ms += move.ms;
    missing += move.missing;
    moves_missing += move.missing > 0 ? 1 : 0;
  }

  std::sort(times.begin(), times.end());
  std::printf("moves: %zu\n", times.size());
  std::printf("latency median: %.1f ms\n", Quantile(times, 0.5));
  std::printf("latency p90: %.1f ms\n", Quantile(times, 0.9));
  std::printf("latency max: %.1f ms\n", times.back());
  std::printf("cursor missing: %d polls, in %d moves\n", missing, moves_missing);
  std::printf("poll period: %.2f ms\n", polling_ms / polls);
  return 0;
}

// ---------------------------------------------------------------- options

Point ParsePoint(const char* text) {
  int x = -1, y = -1;
  char extra = 0;
  if (std::sscanf(text, "%d,%d%c", &x, &y, &extra) != 2 || x < 0 || y < 0 ||
      x > kMenuWidth - kCursorWidth || y > kMenuHeight - kCursorHeight) {
    Usage(std::string("--at needs X,Y with the whole cursor inside 640x480, not \"") + text + "\"");
  }
  return {x, y};
}

bool Overlapping(const std::vector<Point>& places) {
  for (size_t i = 0; i < places.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (std::abs(places[i].x - places[j].x) < kCursorWidth &&
          std::abs(places[i].y - places[j].y) < kCursorHeight) {
        return true;
      }
    }
  }
  return false;
}

int StartupMain(int argc, char** argv) {
  StartupOptions options;
  int i = 0;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) Usage("startup: " + option + " needs a value, or a missing --");
    if (option == "--settle-ms") {
      options.settle_ms = ParseCount(option, argv[++i], 1);
    } else if (option == "--window") {
      options.window = argv[++i];
    } else {
      Usage("startup: unknown option " + option);
    }
  }
  if (i + 1 >= argc) Usage("startup needs -- PROGRAM [ARGS...]");
  options.program.assign(argv + i + 1, argv + argc);
  options.program.push_back(nullptr);
  return RunStartup(std::move(options));
}

int LatencyMain(int argc, char** argv) {
  LatencyOptions options;
  for (int i = 0; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) Usage("latency: unknown option or missing value: " + option);
    if (option == "--moves") {
      options.moves = ParseCount(option, argv[++i], 1);
    } else if (option == "--window") {
      options.window = argv[++i];
    } else if (option == "--at") {
      options.places.push_back(ParsePoint(argv[++i]));
    } else {
      Usage("latency: unknown option " + option);
    }
  }
  if (options.places.size() == 1) Usage("latency needs two or more --at places");
  if (Overlapping(options.places)) {
    Usage("the cursor at two of the --at places would overlap: keep them 15x19 apart");
  }
  return RunLatency(std::move(options));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2) Usage("a command is needed");
  std::string command = argv[1];
  if (command == "startup") return StartupMain(argc - 2, argv + 2);
  if (command == "latency") return LatencyMain(argc - 2, argv + 2);
  Usage("unknown command " + command);
}
