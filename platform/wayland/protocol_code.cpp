// The interfaces of the protocols the front end speaks, as wayland-scanner
// writes them in C. The client headers come first: they declare every
// interface extern "C", which the definitions below then keep, so that the
// headers' inline requests find them.
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// The generated code is taken in here on purpose, as the top says.
// NOLINTBEGIN(bugprone-suspicious-include)
#include "viewporter-protocol.c"
#include "wlr-layer-shell-unstable-v1-protocol.c"
#include "xdg-decoration-unstable-v1-protocol.c"
#include "xdg-output-unstable-v1-protocol.c"
#include "xdg-shell-protocol.c"
// NOLINTEND(bugprone-suspicious-include)
