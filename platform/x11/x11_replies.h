#pragma once

#include <xcb/xcb.h>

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
// with NextEvent or NextQueuedEvent.

// The reply to the request numbered `sequence` (its cookie's), for the caller
// to free. Null when the request failed, its error then in *error when error is
// given (dropped otherwise), or when the connection broke.
void* AwaitReply(xcb_connection_t* connection, unsigned int sequence, xcb_generic_error_t** error);

template <typename Reply, typename Cookie>
Reply* AwaitReply(xcb_connection_t* connection, Cookie cookie, xcb_generic_error_t** error = nullptr) {
  return static_cast<Reply*>(AwaitReply(connection, cookie.sequence, error));
}

// As xcb_request_check: the error of a checked request that has no reply, for
// the caller to free; null when it succeeded or the connection broke.
xcb_generic_error_t* AwaitCheck(xcb_connection_t* connection, xcb_void_cookie_t cookie);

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
