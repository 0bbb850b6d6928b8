/*
 * Works out in float arithmetic the picture an effect should draw, with stateless functions that
 * leave their input alone and return a new Image. Effects that need only the pixel itself pass a
 * lambda to perPixel; those that look at neighbours read through clamped() by pixel position or
 * sample() by texture coordinates, whose v runs up from the bottom row. The two-pass filters call
 * quantised() between their passes, so the rounding of an 8-bit intermediate picture is part of
 * the expected result. Callers supply final parameter values, since no defaults are looked up and
 * no ranges are checked here.
 */
#pragma once
// CPU references of the effects, written from the effects' formulas rather
// than from their shaders, on straight RGBA floats (top row first). The
// tests compare rendered frames with these.

#include "EffectScene.h"

#include "effects/basic/GaussianKernel.h"

#include <cmath>
#include <functional>

namespace zktest {
namespace reference {

// The callback gets the input pixel and then the output pixel, four floats each, and has to write
// alpha as well as colour.
inline Image perPixel(const Image& in, const std::function<void(const float*, float*)>& f) {
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) f(in.at(x, y), out.at(x, y));
    return out;
}

// The weights add up to 1, so a grey keeps its value, while pure red gives 0.2125. The chroma key
// uses slightly different weights of its own.
inline float luminance(const float* c) {
    return 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
}

inline Image contrast(const Image& in, float k, float brightnessPercent) {
    return perPixel(in, [=](const float* c, float* o) {
        // Contrast pivots on 0.5 and brightness is added afterwards, so the gain does not scale
        // it: 0.75 with k 1.2 and 10 percent gives 0.3 + 0.5 + 0.1 = 0.9. Results may leave the
        // range 0 to 1, as nothing is clamped here.
        for (int i = 0; i < 3; ++i) o[i] = (c[i] - 0.5f) * k + 0.5f + brightnessPercent / 100.f;
        o[3] = c[3];
    });
}

inline Image gamma(const Image& in, float g) {
    return perPixel(in, [=](const float* c, float* o) {
        // The value is the exponent itself, not its inverse, so 2 darkens 0.5 to 0.25. At 0.001
        // the same 0.5 rises to about 0.999, while 0 stays 0.
        for (int i = 0; i < 3; ++i) o[i] = std::pow(c[i], g);
        o[3] = c[3];
    });
}

inline Image tint(const Image& in, const float black[3], const float white[3], float amount) {
    return perPixel(in, [=](const float* c, float* o) {
        const float L = luminance(c);
        for (int i = 0; i < 3; ++i) {
            // Luminance picks a point on the ramp from black to white, and amount then blends from
            // the pixel towards it: 0 keeps the input, 1 gives the ramp colour alone.
            const float t = black[i] + (white[i] - black[i]) * L;
            o[i] = c[i] + (t - c[i]) * amount;
        }
        o[3] = c[3];
    });
}

// The separable Gaussian, vertical then horizontal, with the 8-bit picture
// between the two passes; colour over the blurred alpha.
inline Image gaussian(const Image& in, float sigma, int64_t radius = -1) {
    using ZKVideoEngine::Core::GaussianKernel;
    // A negative radius asks the kernel for the one that suits sigma; any other value overrides
    // it, as when a caller needs sigma 2 with exactly 4 samples to each side.
    const GaussianKernel kernel(radius < 0 ? GaussianKernel::sampleRadius(sigma) : radius, sigma);
    const int r = static_cast<int>(kernel.radius());
    // The loops below add straight into this picture, which relies on a new Image starting at
    // zero.
    Image vertical(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int i = -r; i <= r; ++i)
                for (int c = 0; c < 4; ++c) vertical.at(x, y)[c] += kernel.weight(i) * in.clamped(x, y + i)[c];
    vertical = vertical.quantised();
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int i = -r; i <= r; ++i)
                for (int c = 0; c < 4; ++c) sum[c] += kernel.weight(i) * vertical.clamped(x + i, y)[c];
            float* o = out.at(x, y);
            // A blurred alpha of 0 gives black instead of a division by zero.
            for (int c = 0; c < 3; ++c) o[c] = sum[3] > 0 ? sum[c] / sum[3] : 0;
            o[3] = sum[3];
        }
    }
    return out;
}

// (Cb, Cr), BT.709 studio range.
inline void chroma(const float* c, float out[2]) {
    // The three colour factors in each row cancel out, so every grey lands on 0.501961 in both
    // outputs and only colour moves a pixel away from it. Pure green gives about (0.163, 0.103).
    out[0] = -0.100644f * c[0] - 0.338572f * c[1] + 0.439216f * c[2] + 0.501961f;
    out[1] = 0.439216f * c[0] - 0.398942f * c[1] - 0.040274f * c[2] + 0.501961f;
}

// The key with its five-tap distance average; thresholds as fractions.
inline Image chromaKey(const Image& in, const float key[3], float similarity, float smoothness, float spill) {
    float keyChroma[2];
    chroma(key, keyChroma);
    auto distance = [&](const float* c) {
        float k[2];
        chroma(c, k);
        return std::hypot(k[0] - keyChroma[0], k[1] - keyChroma[1]);
    };
    Image out(in.width, in.height);
    const float px = 1.0f / in.width, py = 1.0f / in.height;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            // Pixel centres, with v flipped because rows count from the top here: the first of 24
            // rows has v = 1 - 0.5 / 24, about 0.979.
            const float u = (x + 0.5f) / in.width, v = 1.0f - (y + 0.5f) / in.height;
            const float* c = in.at(x, y);
            float s[4][4];
            // Each of the four taps lies a whole pixel away on one axis and half a pixel on the
            // other, forming a slightly turned cross around the centre.
            in.sample(u - px, v - py / 2, s[0]);
            in.sample(u + px, v + py / 2, s[1]);
            in.sample(u - px / 2, v + py, s[2]);
            in.sample(u + px / 2, v - py, s[3]);
            // The taps count twice and the centre once, hence the 9. Four taps at 0.4 around a
            // centre at 0.1 give 3.3 / 9, about 0.367.
            const float d =
                (2 * (distance(s[0]) + distance(s[1]) + distance(s[2]) + distance(s[3])) + distance(c)) / 9;
            // Negative within the similarity, which makes both ramps below 0. With similarity
            // 0.15, smoothness 0.07 and spill 0.3, a distance of 0.22 leaves 0.07: the mask is
            // already 1, but spillValue is only about 0.11, so the pixel is opaque and still
            // mostly grey.
            const float base = d - similarity;
            const float mask = std::pow(std::min(std::max(base / smoothness, 0.f), 1.f), 1.5f);
            const float spillValue = std::pow(std::min(std::max(base / spill, 0.f), 1.f), 1.5f);
            const float luma = std::min(std::max(0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2], 0.f), 1.f);
            float* o = out.at(x, y);
            for (int i = 0; i < 3; ++i) o[i] = luma * (1 - spillValue) + c[i] * spillValue;
            o[3] = c[3] * mask;
        }
    }
    return out;
}

// The bilateral mean over a (2k + 1)^2 window.
inline Image bilateral(const Image& in, int window, float spatialSigma) {
    // An odd window is covered exactly; an even one loses a pixel, so 4 gives k = 1 and a 3 x 3
    // window.
    const int k = (window - 1) / 2;
    // The constant factor and the division by s are the same for every sample and cancel out when
    // the sum is divided by Z.
    auto pdf = [](float x, float s) { return 0.39894f * std::exp(-0.5f * x * x / (s * s)) / s; };
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float* centre = in.at(x, y);
            float sum[3] = {0, 0, 0};
            float Z = 0;
            for (int i = -k; i <= k; ++i) {
                for (int j = -k; j <= k; ++j) {
                    // i across, j up the texture: down the picture.
                    const float* cc = in.clamped(x + i, y - j);
                    const float d2 = (cc[0] - centre[0]) * (cc[0] - centre[0]) +
                                     (cc[1] - centre[1]) * (cc[1] - centre[1]) +
                                     (cc[2] - centre[2]) * (cc[2] - centre[2]);
                    // The colour term equals exp(-50 * d2), the one bilateralSeparable uses. A
                    // difference of 0.1 in one channel weighs about 0.61, one of 0.5 next to
                    // nothing, which is what preserves edges.
                    const float f = std::exp(-0.5f * d2 / 0.01f) * pdf(float(i), spatialSigma) * pdf(float(j), spatialSigma);
                    Z += f;
                    for (int c = 0; c < 3; ++c) sum[c] += f * cc[c];
                }
            }
            float* o = out.at(x, y);
            for (int c = 0; c < 3; ++c) o[c] = sum[c] / Z;
            o[3] = centre[3];
        }
    }
    return out;
}

// The bilateral window in its separable form as the effects draw it: the
// mean across (8-bit, as the intermediate picture holds it), then down it,
// each row's mean weighed by its original centre pixel against the original
// centre.
inline Image bilateralSeparable(const Image& in, int window, float spatialSigma) {
    const int k = (window - 1) / 2;
    // Left unnormalised, since dividing by Z removes any common factor.
    auto spatial = [&](int i) { return std::exp(-0.5f * float(i * i) / (spatialSigma * spatialSigma)); };
    auto colour = [](const float* a, const float* b) {
        float d2 = 0;
        for (int c = 0; c < 3; ++c) d2 += (a[c] - b[c]) * (a[c] - b[c]);
        return std::exp(-50 * d2);
    };
    // Only colour is written here. The alpha of this picture is never used, as the second pass
    // copies it from the input.
    Image across(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float sum[3] = {0, 0, 0}, Z = 0;
            for (int i = -k; i <= k; ++i) {
                const float* t = in.clamped(x + i, y);
                const float f = colour(t, in.at(x, y)) * spatial(i);
                Z += f;
                for (int c = 0; c < 3; ++c) sum[c] += f * t[c];
            }
            for (int c = 0; c < 3; ++c) across.at(x, y)[c] = sum[c] / Z;
        }
    }
    across = across.quantised();
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float sum[3] = {0, 0, 0}, Z = 0;
            for (int j = -k; j <= k; ++j) {
                const float f = colour(in.clamped(x, y + j), in.at(x, y)) * spatial(j);
                Z += f;
                for (int c = 0; c < 3; ++c) sum[c] += f * across.clamped(x, y + j)[c];
            }
            for (int c = 0; c < 3; ++c) out.at(x, y)[c] = sum[c] / Z;
            out.at(x, y)[3] = in.at(x, y)[3];
        }
    }
    return out;
}

// "CC Radial Blur" as the walk along each pixel's path draws it: y-down
// pixel positions, reads outside the picture transparent, at most
// maxSamples steps a pixel. The frame is width x height pixels (the
// picture's own size unless given: a preview reads the full-size picture).
inline Image radial(const Image& in, int type, float amount, float quality, float cx, float cy, int maxSamples = 256,
                    int width = 0, int height = 0) {
    if (width <= 0) width = in.width;
    if (height <= 0) height = in.height;
    auto readAt = [&](float px, float py, float out[4]) {
        // Positions are divided by the frame's size, not the picture's, so a smaller frame still
        // spans the whole picture: in a 12-pixel frame over a 24-pixel picture, position 0.5 reads
        // picture position 1.0.
        const float u = px / width, v = 1 - py / height;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        in.sample(u, v, out);
    };
    Image out(width, height);
    // The zoom types use only the size of this value; for the turning types its sign sets the
    // direction.
    const float blur = -amount;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float c0[4];
            readAt(px, py, c0);
            float colour[3] = {c0[0] * c0[3], c0[1] * c0[3], c0[2] * c0[3]};
            // Colour is summed times alpha, samples sums alpha and samplesA sums the bare weights.
            // One opaque and one fully transparent sample of equal weight thus give the opaque
            // one's colour at alpha 0.5.
            float samples = c0[3], samplesA = 1;
            auto add = [&](float sx, float sy, float w) {
                float s[4];
                readAt(sx, sy, s);
                for (int k = 0; k < 3; ++k) colour[k] += s[k] * s[3] * w;
                samples += s[3] * w;
                samplesA += w;
            };
            // The spacing of samples in pixels: 1 at quality 100, 8 at quality 25.
            float step = 1 / std::pow(quality / 100, 1.5f);
            const float dx = px - cx, dy = py - cy;
            // Types outside 1 to 3 and 5 to 7 take no further samples, so the pixel keeps the
            // colour and alpha read at its own position.
            if (type >= 1 && type <= 3) {
                // Type 3 walks both ways from the pixel, so each side gets half the strength. For
                // type 1, an amount of 50 at distance 40 gives strength 0.25 and a path of 10
                // pixels, ending a quarter of the way to the centre.
                const float strength = std::fabs(blur) / (type == 3 ? 400.f : 200.f);
                const float len = std::hypot(dx, dy) * strength;
                // The lower bound stretches the step on long paths so that maxSamples still span
                // them: a path of 1024 pixels with 256 samples is walked in steps of 4.
                step = std::max(std::min(step, len), len / maxSamples);
                for (int k = 0; k < maxSamples; ++k) {
                    const float i = 1 + k * step;
                    // The walk starts one pixel out, so a path shorter than that adds nothing, and
                    // a length of 0 at the centre is never divided by.
                    if (i > len) break;
                    const float t = i / len * strength;
                    add(px - t * dx, py - t * dy, type == 2 ? 1 - i / len : 1);
                    if (type == 3) add(px + t * dx, py + t * dy, 1);
                }
            } else if (type >= 5 && type <= 7) {
                const float r = blur * 0.017453292519943f;
                // Arc length in pixels, the radius times the angle: 90 degrees at distance 20 is
                // about 31.4, so outer pixels take more samples than inner ones.
                const float curve = std::fabs(std::hypot(dx, dy) * r);
                step = std::max(std::min(step, curve), curve / maxSamples);
                auto turned = [&](float a, float w) {
                    // Rotates the pixel's offset about the centre. With y pointing down, a
                    // positive angle turns clockwise on screen.
                    add(cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a), w);
                };
                for (int k = 0; k < maxSamples; ++k) {
                    const float i = 1 + k * step;
                    // Type 6 includes the very end of its arc; types 5 and 7 stop short of it.
                    if (type == 6 ? i > curve : i >= curve) break;
                    turned(r * i / curve, type == 7 ? 1 - i / curve : 1);
                    if (type == 6) turned(-r * i / curve, 1);
                }
            }
            float* o = out.at(x, y);
            for (int k = 0; k < 3; ++k) o[k] = samples > 0 ? colour[k] / samples : 0;
            o[3] = samples / samplesA;
        }
    }
    return out;
}

// A 512 x 512 identity look-up image of type 1: tile (column, row) holds
// blue level row * 8 + column, red across a tile, green down it.
inline Image identityLookUp() {
    Image img(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            float* p = img.at(x, y);
            p[0] = float(x % 64) / 63;
            p[1] = float(y % 64) / 63;
            // Dividing by 63 makes the last of the 64 levels exactly 1. Pixel (130, 70) is in
            // column 2 of row 1, so blue is 10 / 63, with red 2 / 63 and green 6 / 63 from its
            // place within the tile.
            p[2] = float((y / 64) * 8 + x / 64) / 63;
            p[3] = 1;
        }
    }
    return img;
}

} // namespace reference
} // namespace zktest
