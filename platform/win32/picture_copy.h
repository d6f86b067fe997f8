#pragma once

#include <windows.h>

class PixelSurface;

// Copies the device pixels of area (a window's, which are the picture's) from
// the picture onto target. Only what lies inside drawn (the device pixels of
// what was painted since the last clear) is read from the picture: the rest of
// the area is black in any case, and reading it would make the memory of the
// black screen resident. Whatever of the area the picture does not cover, as
// when the screen grew and the next game has not taken its size yet, is black
// too, never what the window held before.
void CopyPicture(HDC target, const RECT& area, const PixelSurface& picture, const RECT& drawn);
