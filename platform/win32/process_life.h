#pragma once

// The process's life on the desktop: one Velmoraq per signed-in session, and an
// end that takes no detour through the code that called it.

// True when another Velmoraq already runs in this session. The first call claims
// a named mutex in the session's namespace and holds it until the process dies,
// when the system lets it go, however the process ends.
bool AnotherInstanceRunning();

// Ends the process with status 0, whatever runs. Callers destroy their windows
// first, so the desktop gets the screen back before the process goes.
[[noreturn]] void EndProgram();
