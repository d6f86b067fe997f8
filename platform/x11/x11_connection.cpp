#include "platform/x11/x11_connection.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/posix/descriptor_shortage.h"
#include "platform/posix/end_program.h"
#include "platform/x11/x11_replies.h"
#include "shell/shown_text.h"

namespace {

// An X server answers the connection set-up in milliseconds; one that takes
// this long has accepted the connection without serving it (hung, a tunnel
// whose far end is gone, not an X server at all) and counts as absent.
constexpr std::chrono::seconds kSetUpLimit{10};

// The display as a line shows it: whatever the environment holds, cut and
// made harmless for a terminal.
std::string ShownDisplay() {
  const char* name = std::getenv("DISPLAY");
  return Quoted(name != nullptr ? name : "");
}

std::string WhyNoConnection(int error, int screenNumber) {
  const char* name = std::getenv("DISPLAY");
  const std::string display = ShownDisplay();
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return name == nullptr || *name == '\0' ? "no X display to show on: DISPLAY is not set"
                                              : "DISPLAY names no X display: " + display;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the X display " + display + " has no screen " + std::to_string(screenNumber);
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
    case XCB_CONN_CLOSED_FDPASSING_FAILED:
      return "cannot talk to the X display " + display + " (xcb error " + std::to_string(error) + ")";
    default:
      // A server that is not there and one that refuses us look alike to xcb.
      return "cannot open the X display " + display + ": no server there, or it refused the connection";
  }
}

// libxcb writes the reason a server gives for refusing the connection ("Maximum
// number of clients reached", "Authorization required...") straight to
// descriptor 2, without a line end, beside the program's own line. While it
// connects, descriptor 2 is a pipe instead, and the reason goes into the
// program's line. Nothing else writes meanwhile: the program only waits for the
// connection. The capture takes three descriptors for a moment; under a tight
// limit (ulimit -n) they are left to xcb, which needs one for the socket and one
// to read the authorisation file, and nothing is taken.
class StderrCapture {
 public:
  StderrCapture() {
    constexpr rlim_t kTightLimit = 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < kTightLimit) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
      if (saved_ >= 0) close(saved_);
      close(ends[0]);
      close(ends[1]);
      saved_ = -1;
      return;
    }
    close(ends[1]);
    read_ = ends[0];
  }
  ~StderrCapture() { Finish(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts descriptor 2 back; what was written to it meanwhile, as one line may
  // show it.
  std::string Finish() {
    if (read_ < 0) return "";
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(read_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(read_);
    read_ = -1;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.')) text.pop_back();
    constexpr std::size_t kLongestShown = 160;
    return ShownText(text, kLongestShown);
  }

 private:
  int saved_ = -1;
  int read_ = -1;
};

// One try at xcb_connect, shared with the thread that makes it: that thread
// outlives the wait when the server never answers.
struct Attempt {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  xcb_connection_t* connection = nullptr;
  int screenNumber = 0;
  int error = 0;  // errno where the connection failed
};

void Connect(Attempt& attempt) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  const int error = errno;
  const std::lock_guard lock(attempt.mutex);
  attempt.connection = c;
  attempt.screenNumber = screenNumber;
  attempt.error = error;
  attempt.done = true;
  attempt.finished.notify_one();
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::Open(std::string& error) {
  // xcb_connect waits without a limit for the server's answer to the set-up, so
  // it runs on a thread of its own and this one waits for it, up to a limit.
  // Should the server never answer, the thread stays blocked until the program
  // ends, which a failure here does. A termination signal still ends the
  // process at once meanwhile: nothing is shown yet, so its handler ends it
  // itself (see TerminationSignals).
  const auto attempt = std::make_shared<Attempt>();
  StderrCapture capture;
  std::thread worker;
  try {
    worker = std::thread([attempt] { Connect(*attempt); });
  } catch (const std::system_error&) {
    // No thread to be had: connected here, without the limit.
    Connect(*attempt);
  }
  std::unique_lock lock(attempt->mutex);
  if (!attempt->finished.wait_for(lock, kSetUpLimit, [&] { return attempt->done; })) {
    lock.unlock();
    worker.detach();
    capture.Finish();
    error = "cannot open the X display " + ShownDisplay() + ": it took the connection but did not answer within " +
            std::to_string(kSetUpLimit.count()) + " s";
    return nullptr;
  }
  lock.unlock();
  if (worker.joinable()) worker.join();
  const std::string refusal = capture.Finish();
  xcb_connection_t* c = attempt->connection;
  const int screenNumber = attempt->screenNumber;
  if (const int failure = xcb_connection_has_error(c); failure != 0) {
    if (failure == XCB_CONN_ERROR && IsDescriptorShortage(attempt->error)) {
      error = "cannot open the X display " + ShownDisplay() + ": " + DescriptorShortage(attempt->error);
    } else if (failure == XCB_CONN_ERROR && !refusal.empty()) {
      error = "the X display " + ShownDisplay() + " refused the connection: " + refusal;
    } else {
      error = WhyNoConnection(failure, screenNumber);
    }
    xcb_disconnect(c);
    return nullptr;
  }

  // xcb writes with plain writev: once the server is gone, a write would end
  // the process by SIGPIPE before the connection could report what happened.
  // main ignores it from its first statement; tests that connect rely on this.
  std::signal(SIGPIPE, SIG_IGN);

  // Debian's xcb already refuses a screen the server lacks; an xcb that does
  // not would otherwise leave us past the end of the screen list.
  const xcb_screen_t* screen = ScreenOfNumber(*xcb_get_setup(c), screenNumber);
  if (screen == nullptr) {
    error = WhyNoConnection(XCB_CONN_CLOSED_INVALID_SCREEN, screenNumber);
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<X11Connection> connection(new X11Connection);
  connection->connection_ = c;
  connection->screen_ = screen;
  return connection;
}

X11Connection::~X11Connection() {
  DropHeldEvents(connection_);
  xcb_disconnect(connection_);
}

xcb_atom_t X11Connection::Atom(const char* name) const {
  const XReply<xcb_intern_atom_reply_t> reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
  if (!reply) {
    EndIfBroken();
    return XCB_ATOM_NONE;
  }
  return reply->atom;
}

bool X11Connection::IsXwayland() const {
  constexpr char kName[] = "XWAYLAND";
  const XReply<xcb_query_extension_reply_t> reply(connection_,
                                                  xcb_query_extension(connection_, sizeof kName - 1, kName));
  if (!reply) EndIfBroken();
  return reply && reply->present != 0;
}

void X11Connection::EndIfBroken() const {
  if (xcb_connection_has_error(connection_) != 0) EndOnLostConnection();
}

const xcb_screen_t* ScreenOfNumber(const xcb_setup_t& setup, int number) {
  if (number < 0) return nullptr;
  auto it = xcb_setup_roots_iterator(&setup);
  for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
  return it.rem > 0 ? it.data : nullptr;
}

void EndOnLostConnection() { EndWithMessage("the connection to the X server broke", 1); }
