#pragma once
// The preview-scale comparison of the effect tests: a picture with soft
// stripes, a square and a transparent frame, and the difference of a frame
// drawn at a preview ratio of 50 % from the 2 x 2 means of the full-size one.

#include "EffectScene.h"

#include <algorithm>
#include <cmath>

namespace zktest {
namespace {

const int kSize = 64;

// Soft stripes both ways, a green square in the middle and a transparent
// frame of 8 pixels round it all.
inline Image scalePicture() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            const bool frame = x < 8 || y < 8 || x >= kSize - 8 || y >= kSize - 8;
            const bool square = x >= 24 && x < 40 && y >= 24 && y < 40;
            p[0] = square ? 0 : 0.5f + 0.25f * std::sin(6.2831853f * x / 16);
            p[1] = square ? 1 : 0.5f + 0.25f * std::cos(6.2831853f * y / 16);
            p[2] = square ? 0 : 0.5f;
            p[3] = frame ? 0 : 1;
        }
    }
    return img;
}

// The difference of a half-size pixel from the 2 x 2 mean of the full-size
// block (bx, by): colours weighted by alpha, colour compared only where
// both are mostly opaque.
inline int blockDifference(const Pixels& full, int bx, int by, Rgba8 h) {
    bx = std::min(std::max(bx, 0), full.width / 2 - 1);
    by = std::min(std::max(by, 0), full.height / 2 - 1);
    float sum[4] = {0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const Rgba8 p = full.at(2 * bx + dx, 2 * by + dy);
            sum[0] += p.r * p.a;
            sum[1] += p.g * p.a;
            sum[2] += p.b * p.a;
            sum[3] += p.a;
        }
    }
    int worst = std::abs(int(std::lround(sum[3] / 4)) - h.a);
    if (sum[3] / 4 < 200 || h.a < 200) return worst;
    const int got[3] = {h.r, h.g, h.b};
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(std::lround(sum[c] / sum[3])) - got[c]));
    return worst;
}

// The largest difference over the half-size frame. With slack, a pixel may
// match any neighbouring block: a hard threshold (a key's matte edge) can
// move by one preview pixel when the picture is resampled.
inline int scaledDifference(const Pixels& full, const Pixels& half, int slack) {
    int worst = 0;
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            int best = 255;
            for (int dy = -slack; dy <= slack; ++dy)
                for (int dx = -slack; dx <= slack; ++dx)
                    best = std::min(best, blockDifference(full, x + dx, y + dy, half.at(x, y)));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

// The mean difference over the half-size frame, in 1/255.
inline double meanDifference(const Pixels& full, const Pixels& half) {
    double sum = 0;
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) sum += blockDifference(full, x, y, half.at(x, y));
    return sum / (half.width * half.height);
}

} // namespace
} // namespace zktest
