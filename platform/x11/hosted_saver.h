#pragma once

#include "shell/host_request.h"

// Hosted mode's window-system part, which the shared start-up loads for a
// request it read (Module1::ProgramStart, StartPlatform::LoadHostedSaver).
// Runs the match inside a window that another program made (see HostRequest):
// no window of its own, no grab, no pointer change, input left to the host.
// A termination signal ends it at once with status 0, and so does a host
// window that goes away, with a line that says so; a display that cannot be
// reached, an id that names no window, or a connection that breaks end it
// with one line and status 1. Never returns.
[[noreturn]] void RunHostedSaver(const HostRequest& request);
