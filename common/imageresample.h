#pragma once

#include <QImage>

// Smaller copies of 24-bit bitmaps, computed on the scan lines. Both routines read the source as
// Format_RGB888 (a source in another format is converted once, as a whole) and write into the
// target that the caller has already sized; a target in another format is converted to Format_RGB888
// and keeps its size. The three channels are treated alike, so the byte order of the channels does not
// matter. When a routine returns false the target is exactly as it was.
namespace lumora {

// Area average. With a W x H source and a w x h target, ex = (w + 1) / W and ey = (h + 1) / H; target
// column x averages source columns trunc(x / ex) to trunc((x + 1) / ex - 1), and rows likewise. The
// "+ 1" makes the groups a little smaller than W / w, so the last source columns and rows fall into
// no group (1024 x 768 onto 128 x 96: groups of 7 or 8, the last 8 columns and rows left out), and a
// target of the source's own size is the source moved one pixel right and down, not a copy. Each
// channel is the exact group mean rounded to the nearest integer, halves upwards.
// False when the target is wider or taller than the source.
bool ReduceImage(const QImage& source, QImage& target);

// Fast filters for the live thumbnail preview: each target pixel reads at most nine source pixels
// around the source pixel (sx, sy) nearest to its scaled position, kept one pixel inside the border.
constexpr int kResampleMean3x3 = 1; // mean of the 3 x 3 pixels around (sx, sy), fraction dropped
constexpr int kResampleMean2x2 = 2; // mean of (sx, sy) to (sx + 1, sy + 1), fraction dropped
constexpr int kResampleNearest = 3; // the pixel (sx, sy)

// False for a mode other than the three above, for a target wider or taller than the source and for
// a source narrower or lower than 3 pixels (the filters need a pixel on each side of the centre).
// A null target (0 x 0) becomes 1 x 1.
bool ResampleFast(int mode, const QImage& source, QImage& target);

} // namespace lumora
