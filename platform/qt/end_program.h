#pragma once

// Ends the process at once: no statement after the call and no window handler
// runs. Output and the requests queued for the window system go out first.
[[noreturn]] void EndProgram();

// From here on, a broken connection to the X server ends the process at once
// with one line on stderr and status 1. Call before the application connects.
void EndWhenDisplayLost();
