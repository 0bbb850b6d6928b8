/*
 * Draws two pictures, an upright copy of the input and the horizontal bilateral pass over that
 * copy, and builds the GLSL that finishes the filter vertically. The half width ties the parts
 * together: it sets the taps written into both shaders and the length of their weight arrays, so
 * the weights given to draw() must match it. The pictures, the nearest sampler and the alignment
 * flag outlive a draw, and the accessors and the sampler binding work from whatever the last
 * successful draw() left.
 */
#include "effects/basic/SeparableBilateral.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace SeparableBilateral {

namespace {

// exp(-0.5 d^2 / 0.1^2), as exp2 of d^2 times -50 log2(e); the constant
// factors of the normal density cancel in the weighted mean. The taps are
// written out one by one (TAPS): past a few tens of iterations the
// compiler keeps a loop, and the loop's indexing cost the largest kernel
// more than its reads.
const char kAcross[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float texelWidth;
uniform float spatial[{{COUNT}}];
vec4 centre;
vec3 sum;
float Z;
void tap(float offset, float weight) {
    vec3 t = texture2D(texture, textureCoords + vec2(offset * texelWidth, 0.0)).rgb;
    vec3 d = t - centre.rgb;
    float f = exp2(-72.13475204 * dot(d, d)) * weight;
    Z += f;
    sum += f * t;
}
void main() {
    centre = texture2D(texture, textureCoords);
    sum = vec3(0.0);
    Z = 0.0;
{{TAPS}}    gl_FragColor = vec4(sum / Z, centre.a);
})";
const char kAcrossTap[] = "    tap({{OFFSET}}, spatial[{{INDEX}}]);\n";

// There is no main() here: the text is a function for a larger fragment shader. The colour weight
// is taken from the untouched copy, while the colour that is summed comes from the pass across.
const char kDown[] = R"(uniform sampler2D copied;
uniform sampler2D across;
uniform float texelHeight;
uniform float spatial[{{COUNT}}];
vec3 downSum;
float downZ;
void downTap(vec2 upright, vec3 centre, float offset, float weight) {
    vec2 at = upright + vec2(0.0, offset * texelHeight);
    vec3 d = texture2D(copied, at).rgb - centre;
    float f = exp2(-72.13475204 * dot(d, d)) * weight;
    downZ += f;
    downSum += f * texture2D(across, at).rgb;
}
vec3 bilateralDown(vec2 upright, vec3 centre) {
    downSum = vec3(0.0);
    downZ = 0.0;
{{TAPS}}    return downSum / downZ;
}
)";
const char kDownTap[] = "    downTap(upright, centre, {{OFFSET}}, spatial[{{INDEX}}]);\n";

// The taps of a row, centre in the middle, each from `tap`.
std::string taps(const char* tap, int half) {
    // The ".0" makes each offset a float literal, as GLSL ES does not convert int to float. For
    // half = 1 the offsets are -1.0, 0.0 and 1.0 with the indices 0, 1 and 2.
    std::string out;
    for (int i = -half; i <= half; ++i)
        out += ShaderTemplate::fill(tap, {{"OFFSET", std::to_string(i) + ".0"}, {"INDEX", std::to_string(i + half)}});
    return out;
}

const char kCopy[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

// Pushes a picture of `size`, kept from the last frame when it fits.
void pushPicture(GLFrameBufferManager& buffers, GLRenderDestination*& own, const Vec2i& size) {
    if (own && own->width() == size.x && own->height() == size.y) {
        buffers.pushDestination(own);
        return;
    }
    // The picture belongs to the caller's pointer, so the old one is freed before that pointer is
    // replaced; on the first frame it is null and the delete does nothing. Either way the picture
    // is left pushed and the caller has to pop it.
    delete own;
    own = buffers.pushDestination(size.x, size.y);
}

} // namespace

std::string acrossFragment(int half) {
    return ShaderTemplate::fill(kAcross, {{"COUNT", std::to_string(2 * half + 1)}, {"TAPS", taps(kAcrossTap, half)}});
}

std::string downFunction(int half) {
    return ShaderTemplate::fill(kDown, {{"COUNT", std::to_string(2 * half + 1)}, {"TAPS", taps(kDownTap, half)}});
}

// For half = 2 and sigma = 1 the weights are about 0.135, 0.607, 1, 0.607, 0.135. Sigma must not
// be zero, since its square is the divisor. The middle weight of 1 keeps the divisor of the pass
// across above zero, because the centre's colour distance is zero too.
std::vector<float> spatialWeights(int half, float sigma) {
    std::vector<float> weights(static_cast<size_t>(2 * half + 1));
    for (int i = -half; i <= half; ++i) {
        weights[static_cast<size_t>(i + half)] = std::exp(-0.5f * float(i) * float(i) / (sigma * sigma));
    }
    return weights;
}

// The second source reads mHalf through this when it is asked for, not now: mHalf is declared
// after mAcross and has no value yet at this point.
Pictures::Pictures()
    : mCopy([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), kCopy}; }),
      mAcross([this] { return ShaderSource{ShaderTemplate::fullScreenVertex(), acrossFragment(mHalf)}; }) {}

Pictures::~Pictures() {
    delete mCopied;
    delete mAcrossPicture;
    if (mNearest) Driver::GL()->glDeleteSamplers(1, &mNearest);
}

// Unlike the destructor this leaves the object usable: with the pointers and the sampler name
// cleared, the next draw() makes them again.
void Pictures::release() {
    mCopy.release();
    mAcross.release();
    mQuad.release();
    delete mCopied;
    delete mAcrossPicture;
    mCopied = mAcrossPicture = nullptr;
    if (mNearest) Driver::GL()->glDeleteSamplers(1, &mNearest);
    mNearest = 0;
}

// Gives 0 before the first draw and after release().
uint32_t Pictures::copied() {
    return mCopied ? mCopied->grabTextureForRead(false) : 0;
}

uint32_t Pictures::across() {
    return mAcrossPicture ? mAcrossPicture->grabTextureForRead(false) : 0;
}

// A false return comes before anything is changed, so the pictures of an earlier draw are still
// what copied() and across() give.
bool Pictures::draw(const DrawQuad& drawQuad, GLFrameBufferManager* buffers, GLTexture input, const Vec2i& size,
                    const Vec2& view, int half, const std::vector<float>& spatial) {
    if (!buffers || input.id == 0 || size.x <= 0 || size.y <= 0) return false;
    // The tap count is part of the shader's text, so a new half width needs a new program, while
    // new weights of the same count are only a uniform. The initial -1 makes the first draw take
    // this branch.
    if (half != mHalf) {
        mHalf = half;
        mAcross.markStale();
    }
    // Taps one picture pixel apart from pixel centres land on texel centres.
    mAligned = float(size.x) == view.x && float(size.y) == view.y;
    OpenGLSuite* gl = Driver::GL();
    if (mAligned && !mNearest) {
        gl->glGenSamplers(1, &mNearest);
        gl->glSamplerParameteri(mNearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glSamplerParameteri(mNearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glSamplerParameteri(mNearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glSamplerParameteri(mNearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    mQuad.make(PassQuad::fullScreenFan());
    // Blending is off and both passes cover every pixel: no clears.
    pushPicture(*buffers, mCopied, size);
    drawQuad(mCopy, mQuad, {{"texture", input.id}},
             [&](GLShader& shader) { shader.setUniform1f("flip", input.flipped ? -1.0f : 1.0f); });
    // The copy has to stop being the render target before the next pass samples it; GL leaves
    // reading a picture while drawing into it undefined.
    buffers->popDestination(false);
    pushPicture(*buffers, mAcrossPicture, size);
    if (mAligned) gl->glBindSampler(0, mNearest);
    drawQuad(mAcross, mQuad, {{"texture", mCopied->grabTextureForRead(false)}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", 1);
        // The step is one pixel of the view, whatever the picture's size: with a view 1080 wide
        // and a picture 540 wide, taps fall half a picture pixel apart, and linear filtering is
        // needed.
        shader.setUniform1f("texelWidth", 1.0f / view.x);
        shader.setUniform1fv("spatial", spatial.data(), static_cast<int>(spatial.size()));
    });
    // A sampler stays bound to the unit, not to the texture, and would override the filtering of
    // whatever is drawn from unit 0 next.
    if (mAligned) gl->glBindSampler(0, 0);
    buffers->popDestination(false);
    return true;
}

// Tests the same state as unbindSampling(), so no draw() or release() may come between the two
// calls, or a sampler could stay bound.
void Pictures::bindSampling(unsigned copiedUnit, unsigned acrossUnit) const {
    if (!mAligned || !mNearest) return;
    Driver::GL()->glBindSampler(copiedUnit, mNearest);
    Driver::GL()->glBindSampler(acrossUnit, mNearest);
}

void Pictures::unbindSampling(unsigned copiedUnit, unsigned acrossUnit) const {
    if (!mAligned || !mNearest) return;
    Driver::GL()->glBindSampler(copiedUnit, 0);
    Driver::GL()->glBindSampler(acrossUnit, 0);
}

} // namespace SeparableBilateral

} // namespace Core
} // namespace ZKVideoEngine
