#pragma once

// Stands in for the desktop call of that name: false hides the mouse pointer,
// true shows it again. Like the original, calls are counted and the pointer is
// visible while the count is zero or more; the new count is returned. Hiding sets
// a blank override cursor for every window of the program, so it needs a
// QGuiApplication.
int ShowCursor(bool show);

// The count as it stands, for tests.
int PointerDisplayCount();
