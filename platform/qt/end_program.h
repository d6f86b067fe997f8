#pragma once

// Ends the process at once: no statement after the call and no window handler
// runs. Output and the requests queued for the window system go out first.
[[noreturn]] void EndProgram();
