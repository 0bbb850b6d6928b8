#pragma once
// The bilateral mean of a square window drawn as two passes of one row of
// taps each: across into an intermediate picture, then down it. The second
// pass weighs each row's mean by the colour distance of the original pixel
// it was centred on to the original centre, which keeps edges that the
// first pass already softened. Far cheaper than the square (2n reads a
// pixel instead of n^2) and within a small tolerance of it except on
// strong noise, where the square's per-tap weights are no product of rows.
//
// Colour weights are exp(-d^2 / (2 * 0.1^2)) of the RGB distance; the
// spatial weights are a Gaussian of the given sigma, one per offset.

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

namespace SeparableBilateral {

// The first pass: reads "texture" at "textureCoords", "texelWidth" one
// pixel across, "spatial" the 2 * half + 1 weights; keeps the centre's alpha.
std::string acrossFragment(int half);
// GLSL of `vec3 bilateralDown(vec2 upright, vec3 centre)`: the second pass at
// the pixel `upright` (bottom row first), reading the first pass from
// "across" there and the original from "texture" through "inputFlip" (-1
// when the original is stored the other way up), "texelHeight" one pixel
// down, "spatial" the same weights.
std::string downFunction(int half);
// The 2 * half + 1 spatial weights, centre in the middle.
std::vector<float> spatialWeights(int half, float sigma);

} // namespace SeparableBilateral

} // namespace Core
} // namespace ZKVideoEngine
