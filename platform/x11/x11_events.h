#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>

class X11Connection;

// Everything the program waits on while its windows are up: the events of the
// X connection, the pipe of the termination signals (see TerminationSignals),
// and one timer. Handlers run only inside DispatchPending and Wait, on the
// calling thread; a signal is served before, between and after the events.
// A connection that breaks ends the program there, with one line and status 1.
class X11Events {
 public:
  using Clock = std::chrono::steady_clock;
  using Handler = std::function<void(const xcb_generic_event_t& event)>;

  // The handler sees every event and every error the server sends.
  X11Events(X11Connection& connection, Handler handler);

  // `due` runs once, from the first dispatch at or after `when`; replaces the
  // timer set before.
  void SetTimer(Clock::time_point when, std::function<void()> due);
  // Runs at the end of every dispatch, once the events that came are handled:
  // work that a burst of events asks for is done there once.
  void AfterEachDispatch(std::function<void()> after) { after_ = std::move(after); }

  // Runs the handlers of everything that has come and returns; never waits.
  void DispatchPending();
  // Sleeps until an event, a signal or the timer comes, or `most` has passed
  // (no limit when empty), then dispatches whatever came.
  void Wait(std::optional<std::chrono::nanoseconds> most);

 private:
  void Handle(xcb_generic_event_t* event);
  void ServeSignals() const;
  // DispatchPending, reading the socket at most once, and only when told.
  void Dispatch(bool readSocket);

  X11Connection& connection_;
  Handler handler_;
  std::optional<Clock::time_point> timerAt_;
  std::function<void()> timerDue_;
  std::function<void()> after_;
};
