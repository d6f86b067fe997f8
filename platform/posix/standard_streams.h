#pragma once

// A launcher may start the program with standard input, output or error closed
// (`velmoraq /s >&- 2>&-`). The next file the program opens then takes that
// number: the window system's socket would receive every line written to
// stderr, a statistics line or a warning, in the middle of its protocol. Opens
// /dev/null on each of descriptors 0, 1 and 2 that is closed, so that nothing
// else can take them. Must run before anything opens a file or a socket.
void OpenClosedStandardStreams();
