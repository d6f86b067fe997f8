#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

// Every wait of the program for the X server's answer goes through here, never
// through xcb's own waits (xcb_*_reply, xcb_request_check, a first
// xcb_get_extension_data): those sleep in a poll of their own, so a server that
// stops answering (frozen, or stopped by a debugger) would keep a termination
// signal waiting for as long as it stays so. Here the connection and the signal
// pipe are waited on together, and a signal that comes is served at once (see
// TerminationSignals).
//
// xcb reads the socket only to hand out an event; events that come while a
// reply is awaited are held here, in order, until the event loop takes them
// with NextEvent or NextQueuedEvent. Before that, every event and error read
// is offered to the takers of its connection (see TakeEvents): what one of
// them keeps never reaches the event loop.

// The reply to the request numbered `sequence` (its cookie's), for the caller
// to free; its error in *error, for the caller to free as well. Both null when
// the connection broke. XReply is the one caller.
void* AwaitReply(xcb_connection_t* connection, unsigned int sequence, xcb_generic_error_t** error);

// What xcb hands out with malloc: replies, errors and events.
struct FreeFromXcb {
  void operator()(void* p) const { std::free(p); }
};
using XError = std::unique_ptr<xcb_generic_error_t, FreeFromXcb>;

// The answer to one request: the reply, or the error the server sent instead,
// both freed however the holder goes. Every reply is taken so, with its error:
// an error nobody takes would land in the event queue of the window's owner.
// Made from a cookie, it waits for the answer as AwaitReply does.
template <typename T>
class XReply {
 public:
  XReply() = default;
  template <typename Cookie>
  XReply(xcb_connection_t* connection, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    value_.reset(static_cast<T*>(AwaitReply(connection, cookie.sequence, &error)));
    error_.reset(error);
  }

  // Null when the request failed or the connection broke.
  explicit operator bool() const { return value_ != nullptr; }
  T* get() const { return value_.get(); }
  T* operator->() const { return value_.get(); }
  // The server's error when the request failed; null otherwise, or when the
  // connection broke.
  const xcb_generic_error_t* Error() const { return error_.get(); }

 private:
  std::unique_ptr<T, FreeFromXcb> value_;
  XError error_;
};

// As xcb_request_check: the error of a checked request that has no reply; null
// when it succeeded or the connection broke.
XError AwaitCheck(xcb_connection_t* connection, xcb_void_cookie_t cookie);

// A part of the program that learns of its own requests from events, not from
// replies: `take` sees every event and error read from the connection before
// the event loop does, and returns true for one it keeps, which goes no
// further. One taker per owner; the owner stops taking before it goes.
using EventTaker = std::function<bool(const xcb_generic_event_t& event)>;
void TakeEvents(xcb_connection_t* connection, const void* owner, EventTaker take);
void StopTakingEvents(xcb_connection_t* connection, const void* owner);
// Reads events until `done` holds, as AwaitReply waits: a taker's event is
// what makes it hold; the others are held for the event loop. Returns as
// well when the connection broke.
void AwaitEvents(xcb_connection_t* connection, const std::function<bool()>& done);

// As xcb_get_extension_data: what the server says of the extension; null when
// the connection broke.
const xcb_query_extension_reply_t* AwaitExtension(xcb_connection_t* connection, xcb_extension_t* extension);

// The next event or error, those held first; reads the socket when none is
// there yet. Null when none has come.
xcb_generic_event_t* NextEvent(xcb_connection_t* connection);
// The same without reading the socket: what has been read already.
xcb_generic_event_t* NextQueuedEvent(xcb_connection_t* connection);
// Frees what is held for a connection about to be closed.
void DropHeldEvents(xcb_connection_t* connection);
