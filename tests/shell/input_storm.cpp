// Floods the X server with fake input, as fast as one client can: pointer
// motions to ever-changing places, presses and releases of the key 'a' and of
// button 1, all written without waiting for the server, which then gets one
// round trip at the end. xdotool waits on the server for every event, so it
// cannot make a storm that reaches a program within a fraction of a second.
//
// With --observe, it also counts the input events the server hands to the
// client that owns the given window (such as the saver's full-screen window),
// until that window is unmapped or destroyed, that client disconnects, or 10 s
// pass. Selecting input on the window from here would show nothing: the saver
// grabs the keyboard and pointer, and a grab sends every event to the grabbing
// client alone. The RECORD extension sees what the server writes to that
// client, but only core events: a program that took its pointer events through
// XInput 2 would show only its key events.
//
// Prints one line: sent=N ms=T, and with --observe keys=K pointer=P
// until=client-gone|window-gone|timeout.
// Usage: input_storm [--observe WINDOWID] COUNT
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// Longer than the tests give the saver to end, even on a busy machine, and short
// enough that a saver which ignores the storm does not hold up the test.
constexpr auto kObserveFor = std::chrono::seconds(10);
// The events of the storm repeat in this order; a press is always followed by
// its release, so no key or button is left down.
enum class Step { kMotion, kKeyPress, kKeyRelease, kMotionAgain, kButtonPress, kButtonRelease };
constexpr int kSteps = 6;

void Usage() { std::fputs("usage: input_storm [--observe WINDOWID] COUNT\n", stderr); }

// Decimal as xdotool prints ids, or 0x... as xwininfo does.
std::optional<unsigned long> ParseNumber(const char* text, unsigned long max) {
  if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 0);
  if (errno != 0 || *end != '\0' || value == 0 || value > max) return std::nullopt;
  return value;
}

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, CloseDisplay>;

// A bad window id shows up as an X error on the next round trip, which Xlib's
// default handler would answer by ending the program without a word of ours.
bool xError = false;
int NoteError(Display*, XErrorEvent*) {
  xError = true;
  return 0;
}

struct Observed {
  bool started = false;
  bool clientGone = false;
  bool ended = false;
  long keys = 0;
  long pointer = 0;
};

void OnRecorded(XPointer closure, XRecordInterceptData* data) {
  auto& observed = *reinterpret_cast<Observed*>(closure);
  switch (data->category) {
    case XRecordStartOfData:
      observed.started = true;
      break;
    case XRecordClientDied:
      observed.clientGone = true;
      break;
    case XRecordEndOfData:
      observed.ended = true;
      break;
    case XRecordFromServer:
      if (data->data_len > 0) {
        const int type = data->data[0] & 0x7f;
        if (type == KeyPress || type == KeyRelease) ++observed.keys;
        if (type == ButtonPress || type == ButtonRelease || type == MotionNotify) ++observed.pointer;
      }
      break;
    default:
      break;
  }
  XRecordFreeData(data);
}

// Hands what RECORD has sent to OnRecorded until done() or the deadline.
template <typename Done>
void ProcessRecord(Display* data, Clock::time_point deadline, Done done) {
  pollfd fd{ConnectionNumber(data), POLLIN, 0};
  while (!done()) {
    XRecordProcessReplies(data);
    if (done()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    poll(&fd, 1, static_cast<int>(std::min<long long>(left, 20)));
  }
}

// Whether a StructureNotify on the watch connection says the window is no
// longer on the screen.
bool WindowGone(Display* watch, Window window) {
  while (XPending(watch) > 0) {
    XEvent event;
    XNextEvent(watch, &event);
    if ((event.type == DestroyNotify && event.xdestroywindow.window == window) ||
        (event.type == UnmapNotify && event.xunmap.window == window)) {
      return true;
    }
  }
  return false;
}

class Observer {
 public:
  // Null when the window does not exist or RECORD is missing; says why.
  static std::unique_ptr<Observer> Start(const char* name, Display* control, Window window) {
    auto observer = std::unique_ptr<Observer>(new Observer(control, window));
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
      std::fputs("input_storm: the X server has no RECORD extension\n", stderr);
      return nullptr;
    }
    observer->watch_.reset(XOpenDisplay(name));
    observer->data_.reset(XOpenDisplay(name));
    if (!observer->watch_ || !observer->data_) {
      std::fputs("input_storm: cannot open a second connection to the display\n", stderr);
      return nullptr;
    }
    xError = false;
    XSelectInput(observer->watch_.get(), window, StructureNotifyMask);
    XSync(observer->watch_.get(), False);
    if (xError) {
      std::fprintf(stderr, "input_storm: no window 0x%lx\n", window);
      return nullptr;
    }
    XRecordRange* range = XRecordAllocRange();
    range->delivered_events.first = KeyPress;
    range->delivered_events.last = MotionNotify;
    range->client_died = True;
    // A resource id stands for the client that made it.
    unsigned long client = window;
    observer->context_ = XRecordCreateContext(control, 0, &client, 1, &range, 1);
    XSync(control, False);
    XFree(range);
    if (observer->context_ == 0 || xError) {
      std::fprintf(stderr, "input_storm: cannot record the client of window 0x%lx\n", window);
      return nullptr;
    }
    if (!XRecordEnableContextAsync(observer->data_.get(), observer->context_, OnRecorded,
                                   reinterpret_cast<XPointer>(&observer->observed_))) {
      std::fputs("input_storm: cannot start recording\n", stderr);
      return nullptr;
    }
    // Not a single event of the storm may go by before the recording is on.
    Observed& observed = observer->observed_;
    ProcessRecord(observer->data_.get(), Clock::now() + std::chrono::seconds(2),
                  [&observed] { return observed.started; });
    if (!observed.started) {
      std::fputs("input_storm: the recording did not start\n", stderr);
      return nullptr;
    }
    return observer;
  }

  ~Observer() {
    if (context_ != 0) XRecordFreeContext(control_, context_);
  }

  // Counts until the window or its client is gone, or kObserveFor has passed.
  void Finish() {
    const auto deadline = Clock::now() + kObserveFor;
    Observed& observed = observed_;
    ProcessRecord(data_.get(), deadline, [&] {
      if (!windowGone_) windowGone_ = WindowGone(watch_.get(), window_);
      return observed.clientGone || windowGone_;
    });
    // What the server intercepted before stopping reaches us ahead of its end.
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    ProcessRecord(data_.get(), Clock::now() + std::chrono::seconds(1), [&observed] { return observed.ended; });
  }

  void Print() const {
    const Observed& o = observed_;
    std::printf(" keys=%ld pointer=%ld until=%s", o.keys, o.pointer,
                o.clientGone  ? "client-gone"
                : windowGone_ ? "window-gone"
                              : "timeout");
  }

 private:
  Observer(Display* control, Window window) : control_(control), window_(window) {}

  Display* control_;
  Window window_;
  Connection watch_;
  Connection data_;
  XRecordContext context_ = 0;
  Observed observed_;
  bool windowGone_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<unsigned long> window;
  int next = 1;
  if (argc == 4 && std::string_view(argv[1]) == "--observe") {
    window = ParseNumber(argv[2], 0x1fffffff);
    if (!window) {
      Usage();
      return 2;
    }
    next = 3;
  } else if (argc != 2) {
    Usage();
    return 2;
  }
  const std::optional<unsigned long> count = ParseNumber(argv[next], 100'000'000);
  if (!count) {
    Usage();
    return 2;
  }

  const char* name = std::getenv("DISPLAY");
  Connection display(XOpenDisplay(name));
  if (!display) {
    std::fprintf(stderr, "input_storm: cannot open display '%s'\n", name != nullptr ? name : "");
    return 1;
  }
  XSetErrorHandler(NoteError);
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
    std::fputs("input_storm: the X server has no XTEST extension\n", stderr);
    return 1;
  }
  std::unique_ptr<Observer> observer;
  if (window) {
    observer = Observer::Start(name, display.get(), *window);
    if (!observer) return 1;
  }

  Display* d = display.get();
  const Screen* screen = DefaultScreenOfDisplay(d);
  const int width = WidthOfScreen(screen);
  const int height = HeightOfScreen(screen);
  const auto key = static_cast<unsigned>(XKeysymToKeycode(d, XK_a));
  const auto start = Clock::now();
  for (unsigned long i = 0; i < *count; ++i) {
    auto step = static_cast<Step>(i % kSteps);
    // The last event of the storm is never a press, whose release would not follow.
    if (i + 1 == *count && (step == Step::kKeyPress || step == Step::kButtonPress)) step = Step::kMotion;
    // Steps far apart, so that no motion goes to where the pointer already is,
    // which the server need not report.
    const int x = static_cast<int>((i * 7919) % static_cast<unsigned long>(width));
    const int y = static_cast<int>((i * 104729) % static_cast<unsigned long>(height));
    switch (step) {
      case Step::kMotion:
      case Step::kMotionAgain:
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        break;
      case Step::kKeyPress:
        XTestFakeKeyEvent(d, key, True, CurrentTime);
        break;
      case Step::kKeyRelease:
        XTestFakeKeyEvent(d, key, False, CurrentTime);
        break;
      case Step::kButtonPress:
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        break;
      case Step::kButtonRelease:
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        break;
    }
  }
  XFlush(d);
  XSync(d, False);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (xError) {
    std::fputs("input_storm: the X server refused an event\n", stderr);
    return 1;
  }

  std::printf("sent=%lu ms=%lld", *count, static_cast<long long>(ms));
  if (observer) {
    observer->Finish();
    observer->Print();
  }
  std::printf("\n");
  return 0;
}
