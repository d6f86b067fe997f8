#pragma once

// A launcher may start the program with standard input, output or error closed
// (`velmoraq /s >&- 2>&-`). The next file the program opens then takes that
// number: the window system's socket would receive every line written to
// stderr, a statistics line or a warning, in the middle of its protocol. Opens
// /dev/null on each of descriptors 0, 1 and 2 that is closed, so that nothing
// else can take them. Must run before anything opens a file or a socket.
void OpenClosedStandardStreams();

// A launcher may hand on a pipe whose reader has gone (`velmoraq /s 2>&1 |
// head -0`). A line written there would end the process by SIGPIPE, status
// 141, instead of the status the line comes with. SIGPIPE is ignored for the
// whole life of the process, so a write only fails (EPIPE): a broken stderr
// costs the line, never the status. Also what keeps xcb's and libwayland's
// plain writes to a server that has gone from ending the process before the
// connection can report it. The first statement of every main.
void IgnoreBrokenPipes();
