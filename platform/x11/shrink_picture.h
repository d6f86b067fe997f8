#pragma once

#include <cstdint>
#include <vector>

// The whole picture shrunk to toWidth x toHeight, for a window smaller than
// the layout region (a settings program's preview). Each source column and row
// belongs to exactly one of the result's, and a result pixel is the mean of its
// block, so a one-pixel grid line fades but never vanishes. Rows of `width`
// pixels; toWidth and toHeight from 1 up to the source's own size.
std::vector<std::uint32_t> ShrinkPicture(const std::uint32_t* pixels, int width, int height, int toWidth, int toHeight);
