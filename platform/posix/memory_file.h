#pragma once

#include <cstddef>
#include <string>

// A file of `bytes` zero bytes that lives in memory only, for pixels that
// another process (the X server, the compositor) maps as well: it has no name
// in any folder and goes away with the last descriptor and mapping of it, so
// however this process ends, nothing of it is left behind. Returns its
// descriptor, close-on-exec; -1 with a one-line reason in error when it cannot
// be had, a file-size limit (ulimit -f) below `bytes` among the reasons.
int MakeMemoryFile(const char* name, std::size_t bytes, std::string& error);
