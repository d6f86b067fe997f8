#include "platform/x11/x11_replies.h"

#include <poll.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/posix/termination_signals.h"
#include "platform/posix/wait_for_input.h"

namespace {

struct Taker {
  const void* owner;
  EventTaker take;
};

struct Held {
  xcb_connection_t* connection;
  std::deque<xcb_generic_event_t*> events;
  std::vector<Taker> takers;
};

// One entry per connection that has had events held or takers; the program
// has one.
std::vector<Held>& AllHeld() {
  static std::vector<Held> held;
  return held;
}

Held* HeldFor(xcb_connection_t* connection) {
  std::vector<Held>& all = AllHeld();
  const auto it = std::find_if(all.begin(), all.end(), [&](const Held& h) { return h.connection == connection; });
  return it != all.end() ? &*it : nullptr;
}

Held& HeldMadeFor(xcb_connection_t* connection) {
  if (Held* held = HeldFor(connection)) return *held;
  return AllHeld().emplace_back(Held{connection, {}, {}});
}

void Hold(xcb_connection_t* connection, xcb_generic_event_t* event) { HeldMadeFor(connection).events.push_back(event); }

xcb_generic_event_t* TakeHeld(xcb_connection_t* connection) {
  Held* held = HeldFor(connection);
  if (held == nullptr || held->events.empty()) return nullptr;
  xcb_generic_event_t* event = held->events.front();
  held->events.pop_front();
  return event;
}

// Whether a taker kept the event, which is then freed here.
bool Taken(xcb_connection_t* connection, xcb_generic_event_t* event) {
  const Held* held = HeldFor(connection);
  if (held == nullptr) return false;
  for (const Taker& taker : held->takers) {
    if (taker.take(*event)) {
      std::free(event);
      return true;
    }
  }
  return false;
}

// Sleeps until the server sends something, serving a termination signal that
// comes meanwhile.
void AwaitInput(xcb_connection_t* connection) {
  TerminationSignals* signals = TerminationSignals::Current();
  WaitForInput(xcb_get_file_descriptor(connection), POLLIN, signals, std::nullopt);
  if (signals != nullptr) signals->Drain();
}

}  // namespace

void* AwaitReply(xcb_connection_t* connection, unsigned int sequence, xcb_generic_error_t** error) {
  *error = nullptr;
  // The request may still sit in xcb's buffer, where no answer can come to it.
  xcb_flush(connection);
  for (;;) {
    void* reply = nullptr;
    // A broken connection counts as answered, with nothing.
    if (xcb_poll_for_reply(connection, sequence, &reply, error) != 0) return reply;
    // Reading the socket is what brings the reply in; events read on the way
    // are kept for the event loop.
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if (!Taken(connection, event)) Hold(connection, event);
      continue;
    }
    if (xcb_poll_for_reply(connection, sequence, &reply, error) != 0) return reply;
    AwaitInput(connection);
  }
}

void TakeEvents(xcb_connection_t* connection, const void* owner, EventTaker take) {
  StopTakingEvents(connection, owner);
  HeldMadeFor(connection).takers.push_back({owner, std::move(take)});
}

void StopTakingEvents(xcb_connection_t* connection, const void* owner) {
  if (Held* held = HeldFor(connection)) {
    std::erase_if(held->takers, [owner](const Taker& taker) { return taker.owner == owner; });
  }
}

void AwaitEvents(xcb_connection_t* connection, const std::function<bool()>& done) {
  // What would answer may still sit in xcb's buffer.
  xcb_flush(connection);
  while (!done() && xcb_connection_has_error(connection) == 0) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      if (!Taken(connection, event)) Hold(connection, event);
      continue;
    }
    if (done() || xcb_connection_has_error(connection) != 0) return;
    AwaitInput(connection);
  }
}

XError AwaitCheck(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  // Once the answer to a later request is in, xcb knows the outcome of this
  // one and checks it without asking the server.
  const XReply<xcb_get_input_focus_reply_t> fence(connection, xcb_get_input_focus(connection));
  return XError(xcb_request_check(connection, cookie));
}

const xcb_query_extension_reply_t* AwaitExtension(xcb_connection_t* connection, xcb_extension_t* extension) {
  // The same: asked, then fenced, so that xcb finds the answer already read.
  xcb_prefetch_extension_data(connection, extension);
  const XReply<xcb_get_input_focus_reply_t> fence(connection, xcb_get_input_focus(connection));
  if (xcb_connection_has_error(connection) != 0) return nullptr;
  return xcb_get_extension_data(connection, extension);
}

xcb_generic_event_t* NextEvent(xcb_connection_t* connection) {
  if (xcb_generic_event_t* event = TakeHeld(connection)) return event;
  // The socket is read once: what a taker kept may have been all it held.
  xcb_generic_event_t* event = xcb_poll_for_event(connection);
  while (event != nullptr && Taken(connection, event)) event = xcb_poll_for_queued_event(connection);
  return event;
}

xcb_generic_event_t* NextQueuedEvent(xcb_connection_t* connection) {
  if (xcb_generic_event_t* event = TakeHeld(connection)) return event;
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection)) {
    if (!Taken(connection, event)) return event;
  }
  return nullptr;
}

void DropHeldEvents(xcb_connection_t* connection) {
  std::vector<Held>& all = AllHeld();
  const auto it = std::find_if(all.begin(), all.end(), [&](const Held& h) { return h.connection == connection; });
  if (it == all.end()) return;
  for (xcb_generic_event_t* event : it->events) std::free(event);
  all.erase(it);
}
