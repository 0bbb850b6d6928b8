/*
 * Turns a sigma into a one-sided table of normalised weights, folds neighbouring weights into
 * single bilinear reads, and writes those reads out as GLSL text. The constructor does the
 * arithmetic once and the shader methods only format its results, so both stages of a program must
 * come from the same radius and sigma. One program serves both blur directions, since the axis
 * arrives in texelOffset at draw time. A radius of 0 leaves the tables empty and turns the
 * generated stages into a plain copy.
 */
#include "effects/basic/GaussianKernel.h"

#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kTwoPi = 6.2831855f;

// texelOffset picks the axis: (1, 0) over a viewSize of 1920 x 1080 steps 1/1920 across and
// nothing down.
const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform vec2 texelOffset;
uniform vec2 viewSize;
uniform lowp float flip;
varying vec2 textureCoords;
varying vec2 blurCoordinates[{{COUNT}}];
void main() {
    vec2 coords = {{COORDS}};
    vec2 texel = vec2(texelOffset.x / viewSize.x, texelOffset.y / viewSize.y);
    blurCoordinates[0] = coords;
{{TAPS}}    textureCoords = coords;
    gl_Position = vec4(position, 0.0, 1.0);
})";

// The uniforms shared with the vertex stage are highp here because GLSL ES wants the same
// precision in both stages, and highp is the vertex default.
const char kColourFragment[] = R"(uniform sampler2D texture;
uniform highp vec2 texelOffset;
uniform highp vec2 viewSize;
uniform vec4 color;
uniform float finalPass;
varying vec2 textureCoords;
varying vec2 blurCoordinates[{{COUNT}}];
void main() {
    vec4 sum = vec4(0.0);
{{SUM}}    gl_FragColor = finalPass > 0.5 ? {{OUTPUT}} : sum;
})";

// The blur reads premultiplied colour: filtering between a covered texel and
// an uncovered one then mixes no colour the uncovered one does not have.
const char kPremultiplyFragment[] = R"(uniform sampler2D texture;
varying vec2 textureCoords;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    gl_FragColor = vec4(c.rgb * c.a, c.a);
})";

// With finalPass 0 the blurred alpha fills all four channels, and the next pass picks it up from
// .a. srcTexture is sampled in both passes, so both need it bound.
const char kAlphaFragment[] = R"(uniform sampler2D texture;
uniform sampler2D srcTexture;
uniform highp vec2 texelOffset;
uniform highp vec2 viewSize;
uniform float finalPass;
varying vec2 textureCoords;
varying vec2 blurCoordinates[{{COUNT}}];
void main() {
    float sum = 0.0;
{{SUM}}    vec4 srcColor = texture2D(srcTexture, textureCoords);
    gl_FragColor = mix(vec4(sum), vec4(srcColor.rgb, sum), finalPass);
})";

// Radius 0: the input as it is (or the tint over its alpha).
const char kCopyFragment[] = R"(uniform sampler2D texture;
uniform vec4 color;
uniform float tinted;
varying vec2 textureCoords;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    gl_FragColor = mix(c, vec4(color.rgb, c.a), tinted);
})";

// A flip of 1 keeps y, and -1 gives 1 - y. Zero would collapse y to 1 for the whole quad, so flip
// has to be set.
const char kFlipVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 textureCoords;
uniform lowp float flip;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));
})";

} // namespace

// Solves the Gaussian for the distance at which its raw weight equals 1/256. Sigma 2 gives an
// argument of about 31.5, a root of 5.6, floored to 5 and made even as 6, so that the taps pair up
// without a remainder.
int64_t GaussianKernel::sampleRadius(float sigma) {
    // Written as a negation so that NaN also ends up at 0.
    if (!(sigma >= 1)) return 0;
    const float argument = -2 * sigma * sigma * std::log(std::sqrt(kTwoPi * sigma * sigma) / 256.0f);
    // Above a sigma of about 102 even the peak lies below 1/256 and the argument turns negative,
    // which gives no blur at all; sigma therefore has to be capped before it comes here.
    if (!(argument >= 0)) return 0;
    int64_t r = static_cast<int64_t>(std::floor(std::sqrt(argument)));
    if (r % 2 != 0) ++r;
    return r;
}

GaussianKernel::GaussianKernel(int64_t radius, float sigma) : mRadius(std::max<int64_t>(radius, 0)), mSigma(sigma) {
    if (mRadius == 0 || !(sigma > 0)) {
        mRadius = 0;
        return;
    }
    mWeights.resize(static_cast<size_t>(mRadius) + 1);
    float sum = 0;
    for (int64_t i = 0; i <= mRadius; ++i) {
        const float w = (1.0f / std::sqrt(kTwoPi * sigma * sigma)) * std::exp(-(float(i) * float(i)) / (2 * sigma * sigma));
        mWeights[static_cast<size_t>(i)] = w;
        // Taps other than the centre occur on both sides, so they count twice; dividing by this
        // sum keeps a flat area at its own value.
        sum += i == 0 ? w : 2 * w;
    }
    for (float& w : mWeights) w /= sum;
    mCentre = mWeights[0];
    const int64_t pairs = mRadius / 2 + mRadius % 2;
    // A linear filter read between two texels returns their weighted mean, so one read at the
    // weighted offset replaces two. Radius 4 with sigma 2 has weights 0.180 and 0.124 at taps 1
    // and 2, which become 0.304 at offset 1.407. With an odd radius the last tap stands alone, at
    // its own whole offset. This relies on linear filtering of the texture read.
    for (int64_t k = 0; k < pairs; ++k) {
        const size_t first = static_cast<size_t>(2 * k + 1);
        const float a = mWeights[first];
        const float b = first + 1 < mWeights.size() ? mWeights[first + 1] : 0.0f;
        mPairWeights.push_back(a + b);
        mPairOffsets.push_back((a * float(2 * k + 1) + b * float(2 * k + 2)) / (a + b));
    }
}

float GaussianKernel::weight(int64_t i) const {
    i = i < 0 ? -i : i;
    if (mRadius == 0) return i == 0 ? 1.0f : 0.0f;
    return i <= mRadius ? mWeights[static_cast<size_t>(i)] : 0.0f;
}

// A 2 comes out as 2.00000, because GLSL ES does not convert an integer literal to float in a
// product.
std::string GaussianKernel::number(float value) {
    std::ostringstream out;
    out << std::showpoint << value;
    return out.str();
}

std::string GaussianKernel::vertexShader(bool flip) const {
    if (mRadius == 0) return kFlipVertex;
    // The array size follows from this number, and the fragment methods derive theirs the same
    // way; the two must agree or the program does not link. Radius 4 has 2 pairs and 5
    // coordinates, radius 62 has 31 pairs but stops at 15.
    const int varying = std::min<int>(static_cast<int>(mPairWeights.size()), kVaryingPairs);
    std::string taps;
    for (int k = 0; k < varying; ++k) {
        const std::string offset = number(mPairOffsets[static_cast<size_t>(k)]);
        taps += "    blurCoordinates[" + std::to_string(2 * k + 1) + "] = coords + texel * " + offset + ";\n";
        taps += "    blurCoordinates[" + std::to_string(2 * k + 2) + "] = coords - texel * " + offset + ";\n";
    }
    return ShaderTemplate::fill(kVertex, {{"COUNT", std::to_string(2 * varying + 1)},
                                          {"COORDS", flip ? "vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0))"
                                                          : "inCoords"},
                                          {"TAPS", taps}});
}

std::string GaussianKernel::sumLines(bool alphaOnly) const {
    const std::string channel = alphaOnly ? ".a" : "";
    std::string lines = "    sum += texture2D(texture, blurCoordinates[0])" + channel + " * " + number(mCentre) + ";\n";
    const int pairs = static_cast<int>(mPairWeights.size());
    const int varying = std::min(pairs, kVaryingPairs);
    for (int k = 0; k < varying; ++k) {
        lines += "    sum += (texture2D(texture, blurCoordinates[" + std::to_string(2 * k + 1) + "])" + channel +
                 " + texture2D(texture, blurCoordinates[" + std::to_string(2 * k + 2) + "])" + channel + ") * " +
                 number(mPairWeights[static_cast<size_t>(k)]) + ";\n";
    }
    // Pairs beyond the varyings work out their coordinates per pixel from the same offsets. At
    // radius 62 that is 24 of the 31 pairs, in a total of 63 reads.
    if (pairs > varying) {
        lines += "    highp vec2 texel = vec2(texelOffset.x / viewSize.x, texelOffset.y / viewSize.y);\n";
        lines += "    highp vec2 centre = blurCoordinates[0];\n";
        for (int k = varying; k < pairs; ++k) {
            const std::string offset = number(mPairOffsets[static_cast<size_t>(k)]);
            lines += "    sum += (texture2D(texture, centre + texel * " + offset + ")" + channel +
                     " + texture2D(texture, centre - texel * " + offset + ")" + channel + ") * " +
                     number(mPairWeights[static_cast<size_t>(k)]) + ";\n";
        }
    }
    return lines;
}

// The tint is written into the source, so switching it on or off needs a new program, while its
// colour is a uniform. At radius 0 the argument is ignored and the uniform "tinted" decides.
std::string GaussianKernel::colourFragment(bool tint) const {
    if (mRadius == 0) return kCopyFragment;
    const int varying = std::min<int>(static_cast<int>(mPairWeights.size()), kVaryingPairs);
    // Where nothing is covered the colour carries nothing: transparent black.
    const char* output = tint ? "vec4(color.rgb, sum.a)" : "(sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a) : vec4(0.0))";
    return ShaderTemplate::fill(kColourFragment,
                                {{"COUNT", std::to_string(2 * varying + 1)}, {"SUM", sumLines(false)}, {"OUTPUT", output}});
}

const char* GaussianKernel::flipVertexShader() {
    return kFlipVertex;
}

const char* GaussianKernel::premultiplyFragment() {
    return kPremultiplyFragment;
}

std::string GaussianKernel::alphaFragment() const {
    if (mRadius == 0) return kCopyFragment;
    const int varying = std::min<int>(static_cast<int>(mPairWeights.size()), kVaryingPairs);
    return ShaderTemplate::fill(kAlphaFragment, {{"COUNT", std::to_string(2 * varying + 1)}, {"SUM", sumLines(true)}});
}

} // namespace Core
} // namespace ZKVideoEngine
