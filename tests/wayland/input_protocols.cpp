// The interfaces of the virtual keyboard and pointer protocols and of KWin's
// fake input, as wayland-scanner writes them in C. The client headers come
// first: they declare every interface extern "C", which the definitions below
// then keep, so that the headers' inline requests find them.
#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

// The generated code is taken in here on purpose, as the top says.
// NOLINTBEGIN(bugprone-suspicious-include)
#include "fake-input-protocol.c"
#include "virtual-keyboard-unstable-v1-protocol.c"
#include "wlr-virtual-pointer-unstable-v1-protocol.c"
// NOLINTEND(bugprone-suspicious-include)
