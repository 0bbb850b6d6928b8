#include "effects/stylized/CCRadialBlur.h"

#include "core/Log.h"
#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// pos is the pixel in y-down pixels of the picture; samples outside it are
// transparent black, so blurs fade at the edges.
const char kFragment[] = R"(#define MAX_SAMPLES {{MAX_SAMPLES}}
varying vec2 textureCoords;
uniform sampler2D texture;
uniform lowp float flip;
uniform vec2 texSize;
uniform vec2 center;
uniform float blur;
uniform float quality;
vec4 readTexture(vec2 p) {
    vec2 uv = vec2(p.x / texSize.x, 1.0 - p.y / texSize.y);
    float inside = step(0.0, uv.x) * step(uv.x, 0.9999999) * step(0.0, uv.y) * step(uv.y, 0.9999999);
    return texture2D(texture, vec2(uv.x, flip < 0.0 ? 1.0 - uv.y : uv.y)) * inside;
}
vec2 rotate(vec2 v, float a) {
    return vec2(v.x * cos(a) - v.y * sin(a), v.x * sin(a) + v.y * cos(a));
}
{{PASSED}}
vec3 colour;
float alpha;
float samples;
float samplesA;
void add(vec4 s, float weight) {
    colour += s.rgb * s.a * weight;
    alpha += s.a * weight;
    samples += s.a * weight;
    samplesA += weight;
}
// The walk's first sample, the pixel itself; read only once the passes'
// mean is not the answer.
void begin(vec2 pos) {
    vec4 c0 = readTexture(pos);
    colour = c0.rgb * c0.a;
    alpha = c0.a;
    samples = c0.a;
    samplesA = 1.0;
}
void main() {
    vec2 pos = vec2(gl_FragCoord.x, texSize.y - gl_FragCoord.y);
    float stepLength = 1.0 / pow(quality, 1.5);
{{BODY}}
    gl_FragColor = vec4(samples > 0.0 ? colour / samples : vec3(0.0), alpha / samplesA);
})";

// Zoom: along the line from the pixel to the centre.
const char kZoom[] = R"(    float strength = abs(blur) / {{DIVISOR}};
    vec2 dir = pos - center;
    float len = length(dir) * strength;
    stepLength = max(min(stepLength, len), len / float(MAX_SAMPLES));
{{LONG}}    begin(pos);
    for (int k = 0; k < MAX_SAMPLES; ++k) {
        float i = 1.0 + float(k) * stepLength;
        if (i > len) break;
        {{SAMPLES}}
    })";

// Rotation: along the circle about the centre through the pixel.
const char kRotation[] = R"(    float radial = blur * 0.017453292519943;
    float curve = abs(distance(pos, center) * radial);
    stepLength = max(min(stepLength, curve), curve / float(MAX_SAMPLES));
{{LONG}}    begin(pos);
    for (int k = 0; k < MAX_SAMPLES; ++k) {
        float i = 1.0 + float(k) * stepLength;
        if (i {{LAST}} curve) break;
        {{SAMPLES}}
    })";

// The passes' reads: a picture whose top-left pixel corner sits at
// inOrigin in the layer's y-down pixels, inSize pixels large, transparent
// outside; and the mean of TAPS reads at center + [a -b; b a] (pos - center)
// for the uniform taps (a, b, weight), premultiplied as read, answered as
// straight colour so that an 8-bit intermediate keeps its colour where
// alpha is low.
const char kPassMean[] = R"(#define TAPS {{TAPS}}
uniform sampler2D passed;
uniform lowp float passedFlip;
uniform vec2 inOrigin;
uniform vec2 inSize;
uniform vec3 taps[TAPS];
vec4 readPassed(vec2 p) {
    vec2 uv = vec2((p.x - inOrigin.x) / inSize.x, 1.0 - (p.y - inOrigin.y) / inSize.y);
    float inside = step(0.0, uv.x) * step(uv.x, 0.9999999) * step(0.0, uv.y) * step(uv.y, 0.9999999);
    return texture2D(passed, vec2(uv.x, passedFlip < 0.0 ? 1.0 - uv.y : uv.y)) * inside;
}
vec4 passedMean(vec2 pos) {
    vec2 v = pos - center;
    vec3 sum = vec3(0.0);
    float a = 0.0;
    float weights = 0.0;
    for (int k = 0; k < TAPS; ++k) {
        vec3 t = taps[k];
        vec4 s = readPassed(center + vec2(t.x * v.x - t.y * v.y, t.y * v.x + t.x * v.y));
        sum += s.rgb * (s.a * t.z);
        a += s.a * t.z;
        weights += t.z;
    }
    return vec4(a > 0.0 ? sum / a : vec3(0.0), a / weights);
}
)";

// A pass into an intermediate picture whose top-left sits at outOrigin.
const char kPass[] = R"(varying vec2 textureCoords;
uniform vec2 center;
{{MEAN}}
uniform vec2 outOrigin;
uniform vec2 outSize;
void main() {
    gl_FragColor = passedMean(vec2(gl_FragCoord.x, outSize.y - gl_FragCoord.y) + outOrigin);
})";

// Paths of fewer samples than this are walked: on them the walk's own
// steps (one a pixel) show, which the passes' even spread does not have.
const int kShortPath = 64;

std::string body(int type, const std::string& longer) {
    switch (type) {
    case 1:
        return ShaderTemplate::fill(kZoom, {{"LONG", longer}, {"DIVISOR", "200.0"}, {"SAMPLES", "add(readTexture(pos - (i / len) * dir * strength), 1.0);"}});
    case 2:
        return ShaderTemplate::fill(
            kZoom, {{"LONG", longer}, {"DIVISOR", "200.0"}, {"SAMPLES", "add(readTexture(pos - (i / len) * dir * strength), 1.0 - i / len);"}});
    case 3:
        return ShaderTemplate::fill(kZoom, {{"LONG", longer}, {"DIVISOR", "400.0"},
                                            {"SAMPLES", "add(readTexture(pos - (i / len) * dir * strength), 1.0);\n"
                                                        "        add(readTexture(pos + (i / len) * dir * strength), 1.0);"}});
    case 5:
        return ShaderTemplate::fill(
            kRotation, {{"LONG", longer}, {"LAST", ">="}, {"SAMPLES", "add(readTexture(center + rotate(pos - center, radial * i / curve)), 1.0);"}});
    case 6:
        return ShaderTemplate::fill(kRotation,
                                    {{"LONG", longer}, {"LAST", ">"},
                                     {"SAMPLES", "add(readTexture(center + rotate(pos - center, radial * i / curve)), 1.0);\n"
                                                 "        add(readTexture(center + rotate(pos - center, -radial * i / curve)), 1.0);"}});
    case 7:
        return ShaderTemplate::fill(
            kRotation,
            {{"LONG", longer}, {"LAST", ">="}, {"SAMPLES", "add(readTexture(center + rotate(pos - center, radial * i / curve)), 1.0 - i / curve);"}});
    default:
        return "    begin(pos);";
    }
}

} // namespace

CCRadialBlur::CCRadialBlur(RenderLayer* layer) : GeneralFullScreenEffect(layer), mPass(passSource()) {}

CCRadialBlur::CCRadialBlur(const CCRadialBlur& other)
    : GeneralFullScreenEffect(other),
      mPass(passSource()),
      mType(other.mType),
      mAmount(other.mAmount),
      mQuality(other.mQuality),
      mCentre(other.mCentre) {
    loadParams();
}

CCRadialBlur::~CCRadialBlur() {
    for (GLRenderDestination* d : mPassPictures) delete d;
}

std::function<ShaderSource()> CCRadialBlur::passSource() {
    return [] {
        return ShaderSource{ShaderTemplate::fullScreenVertex(),
                            ShaderTemplate::fill(kPass, {{"MEAN", ShaderTemplate::fill(kPassMean, {{"TAPS", std::to_string(kPassTaps)}})}})};
    };
}

void CCRadialBlur::unprepare() {
    mPass.release();
    for (GLRenderDestination*& d : mPassPictures) {
        delete d;
        d = nullptr;
    }
    GeneralFullScreenEffect::unprepare();
}

int CCRadialBlur::passTapCount(int type, int pass) {
    return type >= 5 && pass == kPasses - 1 ? kTurnLastPassTaps : kPassTaps;
}

std::vector<std::vector<float>> CCRadialBlur::passTaps() const {
    std::vector<std::vector<float>> passes;
    const bool zoom = mType >= 1 && mType <= 3;
    // A fading turn keeps the walk: its fade in steps of the last pass
    // missed the walk's picture on noise at half size.
    const bool rotation = mType == 5 || mType == 6;
    // Low qualities sample the path sparsely: their picture is copies of the
    // layer, which no smooth blur draws, so they keep the walk.
    if (!(zoom || rotation) || mQuality < kPassQuality || mAmount == 0) return passes;
    const float blur = -mAmount;
    float lo = 0, hi = 0, strength = 0;
    if (zoom) {
        // Scales of the picture about the centre, walked in equal steps of
        // their logarithm (zooms compose by multiplying) and weighted by
        // the scale, which makes the steps equal in the scale itself.
        strength = std::fabs(blur) / (mType == 3 ? 400.0f : 200.0f);
        // Past a scale of 0.1 the path runs into the centre.
        if (!(1 - strength >= 0.1f)) return passes;
        lo = std::log(1 - strength);
        hi = mType == 3 ? std::log(1 + strength) : 0;
    } else {
        // Angles about the centre; turns compose by adding.
        const float radial = blur * 0.017453292519943f;
        lo = mType == 6 ? -radial : 0;
        hi = radial;
    }
    const bool fading = mType == 2;
    int cells = 1;
    for (int p = 0; p < kPasses; ++p) cells *= passTapCount(mType, p);
    // The pass that carries lo: see below.
    const int carrier = zoom ? kPasses - 1 : 0;
    for (int p = 0; p < kPasses; ++p) {
        // A turn's intermediate pictures cover what the passes after them
        // turn back onto the layer, so its widest steps come first, leaving
        // the later passes small turns and the pictures little larger than
        // the layer. A zoom's stay the layer's size either way.
        int stride = 1;
        for (int q = zoom ? 0 : p + 1; q < (zoom ? p : kPasses); ++q) stride *= passTapCount(mType, q);
        const int count = passTapCount(mType, p);
        std::vector<float> taps;
        for (int k = 0; k < count; ++k) {
            // The passes' offsets add up to the midpoints of `cells` equal
            // steps from lo to hi. For a zoom the last pass drawn, whose
            // reads are the first zoom of the pixel's own position, carries
            // lo, so that every position read on the way lies on the path
            // itself (a read off the picture counts as transparent, as the
            // walk's). Every turn stays on the circle, and the first pass
            // carries lo with the widest steps.
            const float x = (float(k) * stride + (p == 0 ? 0.5f : 0.0f)) / float(cells);
            const float at = (p == carrier ? lo : 0) + (hi - lo) * x;
            float weight = 1;
            if (fading && p == kPasses - 1) {
                // The fade along the path, one step per tap of the last pass.
                const float mid = (float(k) + 0.5f) / float(count);
                weight = 1 - (1 - std::exp(lo + (hi - lo) * mid)) / strength;
            }
            if (zoom) {
                const float scale = std::exp(at);
                taps.insert(taps.end(), {scale, 0.0f, scale * weight});
            } else {
                taps.insert(taps.end(), {std::cos(at), std::sin(at), weight});
            }
        }
        passes.push_back(taps);
    }
    return passes;
}

void CCRadialBlur::planPasses() {
    mPlan = passTaps();
    GLFrameBufferManager* buffers =
        parent() ? parent()->frameBufferManager() : (manager() ? manager()->frameBufferManager() : nullptr);
    const Vec2 view = viewSize();
    const Vec2 centre = scaled(contentOffset() + mCentre);
    const bool inside = centre.x >= 0 && centre.y >= 0 && centre.x <= view.x && centre.y <= view.y;
    // Both ways from a centre off the picture, a zoom's path may enter it
    // after a read on the way fell outside.
    if (!buffers || view.x < 1 || view.y < 1 || (mType == 3 && !inside)) mPlan.clear();
    mRegions.assign(mPlan.empty() ? 0 : kPasses - 1, Region());
    for (int k = 0; k + 1 < static_cast<int>(mPlan.size()); ++k) {
        // What the passes after pass k read of its picture: the layer's
        // corners under every composed tap of those passes. Zooms toward
        // the centre stay on the picture, and reads leaving it outward
        // never come back; turns may leave it and come back.
        Region& region = mRegions[static_cast<size_t>(k)];
        float x0 = 0, y0 = 0, x1 = view.x, y1 = view.y;
        if (mType >= 5) {
            std::vector<std::pair<float, float>> turns{{1.0f, 0.0f}};
            for (int p = k + 1; p < kPasses; ++p) {
                std::vector<std::pair<float, float>> next;
                for (const auto& t : turns) {
                    for (int i = 0; i < passTapCount(mType, p); ++i) {
                        const float a = mPlan[static_cast<size_t>(p)][static_cast<size_t>(3 * i)];
                        const float b = mPlan[static_cast<size_t>(p)][static_cast<size_t>(3 * i + 1)];
                        next.emplace_back(t.first * a - t.second * b, t.first * b + t.second * a);
                    }
                }
                turns.swap(next);
            }
            for (const auto& t : turns) {
                for (const Vec2& corner : {Vec2(0, 0), Vec2(view.x, 0), Vec2(0, view.y), Vec2(view.x, view.y)}) {
                    const float vx = corner.x - centre.x, vy = corner.y - centre.y;
                    const float x = centre.x + t.first * vx - t.second * vy;
                    const float y = centre.y + t.second * vx + t.first * vy;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        // Turns about a centre far off the layer reach past any picture.
        if (!(x1 - x0 <= 65536 && y1 - y0 <= 65536)) {
            mPlan.clear();
            break;
        }
        // A pixel more for the bilinear reads at its edge.
        region.origin = Vec2(std::floor(x0) - 1, std::floor(y0) - 1);
        region.size = Vec2i(static_cast<int>(std::ceil(x1) + 1 - region.origin.x),
                            static_cast<int>(std::ceil(y1) + 1 - region.origin.y));
        if (mType <= 3) {
            region.origin = Vec2();
            region.size = Vec2i(static_cast<int>(view.x), static_cast<int>(view.y));
        }
        const Vec2i granted = fitTemporary(region.size, 1);
        // Past the bounds of temporary pictures the walk draws.
        if (granted.x != region.size.x || granted.y != region.size.y || granted.x <= 0 || granted.y <= 0) mPlan.clear();
    }
    const bool passed = !mPlan.empty();
    if (passed != mPassed) {
        mPassed = passed;
        markShaderStale();
    }
}

void CCRadialBlur::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id) planPasses();
    GeneralFullScreenEffect::drawSelf(texture, time);
}

PassTextures CCRadialBlur::extraTextures(GLTexture texture, const TimeUnit&) {
    if (!mPassed || mPlan.empty()) return {};
    GLFrameBufferManager* buffers =
        parent() ? parent()->frameBufferManager() : (manager() ? manager()->frameBufferManager() : nullptr);
    const Vec2 view = viewSize();
    const Vec2 centre = scaled(contentOffset() + mCentre);
    mPassQuad.make(PassQuad::fullScreenFan());
    uint32_t input = texture.id;
    float flip = texture.flipped ? -1.0f : 1.0f;
    Vec2 inOrigin;
    Vec2 inSize = view;
    for (int p = 0; p + 1 < kPasses; ++p) {
        const Region& region = mRegions[static_cast<size_t>(p)];
        GLRenderDestination*& own = mPassPictures[p % 2];
        if (own && own->width() == region.size.x && own->height() == region.size.y) {
            buffers->pushDestination(own);
        } else {
            delete own;
            own = buffers->pushDestination(region.size.x, region.size.y);
        }
        // Blending is off and every pass covers every pixel: no clears.
        drawQuad(mPass, mPassQuad, {{"passed", input}}, [&](GLShader& shader) {
            shader.setUniform1f("flip", 1);
            shader.setUniform1f("passedFlip", flip);
            shader.setUniform2f("inOrigin", inOrigin.x, inOrigin.y);
            shader.setUniform2f("inSize", inSize.x, inSize.y);
            shader.setUniform2f("outOrigin", region.origin.x, region.origin.y);
            shader.setUniform2f("outSize", float(region.size.x), float(region.size.y));
            shader.setUniform2f("center", centre.x, centre.y);
            shader.setUniform3fv("taps", mPlan[static_cast<size_t>(p)].data(), passTapCount(mType, p));
        });
        buffers->popDestination(false);
        input = own->grabTextureForRead(false);
        flip = 1;
        inOrigin = region.origin;
        inSize = Vec2(float(region.size.x), float(region.size.y));
    }
    mPassedOrigin = inOrigin;
    mPassedSize = inSize;
    return {{"passed", input}};
}

void CCRadialBlur::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void CCRadialBlur::loadParams() {
    for (int i = 0; i < 4; ++i) mParams[i] = paramForIndex(i + 1);
}

void CCRadialBlur::prepareForFrame(const TimeUnit& time) {
    const long frame = paramFrame(time);
    if (mParams[0]) {
        int type = mType;
        GeneralEffectParam1::LoadParamValueForFrame(mParams[0], frame, &type, false);
        if (type != mType) {
            mType = type;
            markShaderStale();
        }
    }
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], frame, &mAmount, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[2], frame, &mQuality, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[3], frame, &mCentre);
    // The quality sets the sample spacing: beyond its range the loop would
    // follow the template instead of the picture.
    if (!(mQuality >= kMinQuality && mQuality <= kMaxQuality)) {
        if (mLoggedQuality != mQuality)
            androidLogW("CC Radial Blur: quality %g is outside %g .. %g; clamped", mQuality, kMinQuality, kMaxQuality);
        mLoggedQuality = mQuality;
        mQuality = std::isnan(mQuality) ? kMinQuality : std::min(std::max(mQuality, kMinQuality), kMaxQuality);
    }
    if (!std::isfinite(mAmount)) mAmount = 0;
    RenderEffect::prepareForFrame(time);
}

std::string CCRadialBlur::fragmentShader() const {
    std::string passed, longer;
    if (mPassed) {
        passed = ShaderTemplate::fill(kPassMean, {{"TAPS", std::to_string(passTapCount(mType, kPasses - 1))}});
        // The walk's sample count, (path - 1) / step + 1, against the short cap.
        longer = "    if (" + std::string(mType <= 3 ? "len" : "curve") + " - 1.0 >= " + std::to_string(kShortPath) +
                 ".0 * stepLength) {\n        gl_FragColor = passedMean(pos);\n        return;\n    }\n";
    }
    return ShaderTemplate::fill(kFragment, {{"MAX_SAMPLES", std::to_string(kMaxSamples)},
                                            {"PASSED", passed},
                                            {"BODY", body(mType, longer)}});
}

void CCRadialBlur::setUniforms(GLShader& shader, GLTexture) {
    const Vec2 size = viewSize();
    if (mPassed && !mPlan.empty()) {
        shader.setUniform1f("passedFlip", 1);
        shader.setUniform2f("inOrigin", mPassedOrigin.x, mPassedOrigin.y);
        shader.setUniform2f("inSize", mPassedSize.x, mPassedSize.y);
        shader.setUniform3fv("taps", mPlan.back().data(), passTapCount(mType, kPasses - 1));
    }
    const Vec2 centre = scaled(contentOffset() + mCentre);
    shader.setUniform2f("texSize", size.x, size.y);
    shader.setUniform2f("center", centre.x, centre.y);
    shader.setUniform1f("blur", -mAmount);
    shader.setUniform1f("quality", mQuality / 100.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
