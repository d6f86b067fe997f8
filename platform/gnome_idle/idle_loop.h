#pragma once

// The starter's one loop: Mutter's watches and the session manager's
// inhibitors on the session bus, and the saver's end, all on one sd-event loop,
// with the decisions left to IdleStarter. Returns the program's exit status
// once the idle monitor or the bus is gone (1), or at once when the session
// has none (1, with one line naming what to use instead).
int RunIdleStarter(int idleSeconds);
