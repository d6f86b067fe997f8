#pragma once

#include <functional>
#include <string_view>

// Ends the process at once with status 0: no statement after the call and no
// window handler runs. Output, and the requests queued for the window system
// (see FlushBeforeEnd), go out first.
[[noreturn]] void EndProgram();

// Ends the process at once with one line "velmoraq: message" on stderr and this
// status, for a failure that leaves nothing to restore.
[[noreturn]] void EndWithMessage(std::string_view message, int status);

// What EndProgram runs just before the end: the window-system connection sends
// what it has queued, so that a last ungrab or repaint is not lost. It must only
// send: one that read and dispatched events would run handlers after all.
// Replaces an earlier one; an empty function for none.
void FlushBeforeEnd(std::function<void()> flush);
