/*
 * Multiplies the alpha of a layer's picture by a factor read from a matte picture, which the
 * render manager holds as a source under a generated key. The setters only record a change;
 * prepareForFrame then makes or replaces the source and brings it to the matte's time, and
 * drawSelf blends both textures in one quad. The matte type is written into the shader text, so
 * changing it costs a new program but leaves the source alone.
 */
#include "effects/stylized/TrackMatteEffect.h"

#include "core/Log.h"
#include "core/Unique.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"
#include "media/AVSource.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 textureCoords;
void main() {
    textureCoords = inCoords;
    gl_Position = vec4(position, 0.0, 1.0);
})";

// A flip uniform of -1 turns y into 1 - y (0.25 reads at 0.75), and +1 leaves it as it is. The two
// pictures carry separate flags because either may be stored upside down.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform sampler2D matteTexture;
uniform lowp float flip_t;
uniform lowp float flip_m;
void main() {
    vec2 t = textureCoords;
    vec4 m = texture2D(matteTexture, vec2(t.x, t.y * sign(flip_m) + step(flip_m, 0.0)));
    float alpha_s = {{FACTOR}};
    vec4 c = texture2D(texture, vec2(t.x, t.y * sign(flip_t) + step(flip_t, 0.0)));
    gl_FragColor = vec4(c.rgb, c.a * alpha_s);
})";

// An opaque red matte pixel gives 0.299 for Luma and 0.701 for LumaInverted. Where the matte is
// transparent, both inverted types give 1 and keep the layer whole. An unknown type leaves the
// alpha unchanged.
const char* factorOf(int type) {
    switch (type) {
    case TrackMatteEffect::Luma: return "dot(m.rgb, vec3(0.299, 0.587, 0.114)) * m.a";
    case TrackMatteEffect::LumaInverted: return "1.0 - dot(m.rgb, vec3(0.299, 0.587, 0.114)) * m.a";
    case TrackMatteEffect::Alpha: return "m.a";
    case TrackMatteEffect::AlphaInverted: return "1.0 - m.a";
    default: return "1.0";
    }
}

} // namespace

TrackMatteEffect::TrackMatteEffect(RenderLayer* layer) : RenderEffect(layer) {}

TrackMatteEffect::TrackMatteEffect(RenderManager* manager, bool useNewDestination)
    : RenderEffect(manager, useNewDestination) {}

// The source key is not taken over: with a shared key, the destructor of either effect would
// remove the source the other still reads.
TrackMatteEffect::TrackMatteEffect(const TrackMatteEffect& other)
    : RenderEffect(other), mMatteFile(other.mMatteFile), mMatteType(other.mMatteType) {}

TrackMatteEffect::~TrackMatteEffect() {
    removeMatteSource();
}

RenderAVLayer* TrackMatteEffect::avLayer() const {
    return dynamic_cast<RenderAVLayer*>(mParent);
}

AVSource* TrackMatteEffect::matteSource() const {
    return mManager && !mSourceKey.empty() ? mManager->source(mSourceKey) : nullptr;
}

void TrackMatteEffect::removeMatteSource() {
    if (mManager && !mSourceKey.empty()) mManager->removeSource(mSourceKey, true);
    mSourceKey.clear();
}

// The path is compared with that of the live source, so after a failed load the same path sets
// mReload again and gets another try.
void TrackMatteEffect::setMatteFile(const std::string& path) {
    AVSource* source = matteSource();
    if (source && source->mainFile() == path) return;
    mMatteFile = path;
    mReload = true;
}

void TrackMatteEffect::setMatteType(int type) {
    if (type == mMatteType) return;
    mMatteType = type;
    mProgram.markStale();
}

std::string TrackMatteEffect::getFragmentFunction() const {
    return ShaderTemplate::fill(kFragment, {{"FACTOR", factorOf(mMatteType)}});
}

ShaderSource TrackMatteEffect::shaderSource() const {
    return {kVertex, getFragmentFunction()};
}

void TrackMatteEffect::prepareForFrame(const TimeUnit& time) {
    // Drawn into the caller's destination as a rule; one of its own, when
    // asked for, follows the layer's size.
    if (mUseNewDestination) RenderEffect::prepareForFrame(time);
    // mUnmatted keeps a file that failed from being tried again on each frame.
    if (mReload || (mSourceKey.empty() && !mUnmatted)) {
        // The old source has to go before the key is overwritten, since the key is the only handle
        // on it.
        removeMatteSource();
        mReload = false;
        mUnmatted = false;
        if (mManager) mSourceKey = mManager->createAVFileSource(mMatteFile, Unique::GenerateID(), 0.0, "");
        AVSource* source = matteSource();
        if (source) {
            source->useThisSource(avLayer());
        } else {
            mSourceKey.clear();
            mUnmatted = true;
            androidLogE("Track matte: no source could be made for %s; the matte is transparent",
                        mMatteFile.c_str());
        }
    }
    mQuad.make(PassQuad::fullScreenFan());
    if (AVSource* source = matteSource()) source->update(avLayer(), matteTime(time), true);
}

TimeUnit TrackMatteEffect::matteTime(const TimeUnit& time) const {
    // The matte plays with the layer's content: its start, stretch and
    // remapping apply to it as to the layer's own source.
    RenderAVLayer* layer = avLayer();
    return layer ? layer->parentTimeToSourceTime(time) : time;
}

void TrackMatteEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    // The quad is made in prepareForFrame and released in unprepare, so a draw outside that span
    // does nothing.
    if (texture.id == 0 || !mQuad.made()) return;
    AVSource* source = matteSource();
    GLTexture matte;
    if (source && source->valid) {
        matte = source->glTexture();
    } else if (mManager) {
        // A matte that cannot be read is transparent.
        matte = mManager->defaultTexture();
        matte.flipped = false;
    }
    drawQuad(mProgram, mQuad, {{"texture", texture.id}, {"matteTexture", matte.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip_t", texture.flipped ? -1.0f : 1.0f);
        shader.setUniform1f("flip_m", matte.flipped ? -1.0f : 1.0f);
    });
}

// The source is unloaded but its key is kept, so the next prepareForFrame goes on with the same
// source instead of making another.
void TrackMatteEffect::unprepare() {
    mQuad.release();
    mProgram.release();
    if (AVSource* source = matteSource()) source->unload(avLayer());
    RenderEffect::unprepare();
}

void TrackMatteEffect::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    AVSource* source = matteSource();
    // This is the same matteTime that prepareForFrame passes to update, so the times reported
    // match the frames shown.
    if (source && source->valid) source->generateSourceTime(avLayer(), matteTime(time), times);
}

} // namespace Core
} // namespace ZKVideoEngine
