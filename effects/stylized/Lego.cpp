/*
 * Redraws the picture as a grid of studded bricks, each in a single colour. The brick size is read
 * for the frame in prepareForFrame, and setUniforms turns it into a whole number of columns and
 * rows for the shader.
 */
#include "effects/stylized/Lego.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderManager.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// One sample at the cell's corner colours the whole brick, and sub runs from -0.5 to 0.5 across
// it. Shade starts at 0.5 because the result is doubled, so untouched areas keep their colour; the
// stud's ring, its shadow and two brick edges move it up or down. ppg is pixels per cell and
// softens the edges by about a pixel.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 viewPort;
uniform vec2 gridRes;
void main() {
    vec2 scaledUv = textureCoords * gridRes;
    vec2 cell = floor(scaledUv);
    vec4 base = texture2D(texture, cell / gridRes);
    vec2 sub = scaledUv - cell - vec2(0.5);
    float rad = length(sub);
    float light = smoothstep(-0.3, 0.3, sub.y);
    float ppg = viewPort.x / gridRes.x;
    vec3 shade = vec3(0.5);
    if (abs(rad - 0.285) <= 0.015) shade = mix(shade, vec3(light), 0.5 * clamp(ppg * (0.015 - abs(rad - 0.285)), 0.0, 1.0));
    if (abs(sub.x) <= 0.3 - 1.0 / ppg && sub.y <= 0.0) {
        float yInt = -sin(acos(clamp(sub.x / 0.3, -1.0, 1.0))) * 0.3;
        float s = 0.5 * smoothstep(0.0, 0.2, (yInt - sub.y) * 1.5 * exp(-sub.x * sub.x));
        float cover = sub.y <= yInt ? 1.0 : clamp(1.0 - ppg * abs(rad - 0.3), 0.0, 1.0);
        shade = mix(shade, vec3(s), 0.5 * cover);
    }
    if (0.5 - sub.x <= 0.03) shade = mix(shade, vec3(0.3), 0.3);
    if (0.5 + sub.y <= 0.03) shade = mix(shade, vec3(0.3), 0.3);
    gl_FragColor = vec4(base.rgb * 2.0 * shade, base.a);
})";

} // namespace

Lego::Lego(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

Lego::Lego(const Lego& other) : GeneralFullScreenEffect(other), mBrickSize(other.mBrickSize) {
    // Fetched anew, because the pointer in other refers to a parameter of other.
    mSizeParam = paramForIndex(1);
}

Lego::~Lego() = default;

void Lego::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    mSizeParam = paramForIndex(1);
}

void Lego::prepareForFrame(const TimeUnit& time) {
    GeneralEffectParam1::LoadParamValueForFrame(mSizeParam, paramFrame(time), &mBrickSize, false);
    RenderEffect::prepareForFrame(time);
}

std::string Lego::fragmentShader() const {
    return kFragment;
}

void Lego::setUniforms(GLShader& shader, GLTexture) {
    const Vec2 view = viewSize();
    int s = manager() ? manager()->getSettings()->convertByResolutionRatio(mBrickSize) : mBrickSize;
    // The brick size divides the grid: a brick is at least one pixel.
    if (s < 1) {
        if (!mLogged) androidLogW("VE_Lego: brick size %d is below one pixel; one pixel is used", s);
        mLogged = true;
        s = 1;
    }
    // Whole division spreads the remainder over the bricks: a width of 1920 with size 50 gives 38
    // columns of about 50.5 pixels. A view smaller than one brick still gets one column and row.
    const int columns = std::max(static_cast<int>(view.x) / s, 1);
    const int rows = std::max(static_cast<int>(view.y) / s, 1);
    shader.setUniform2f("viewPort", view.x, view.y);
    shader.setUniform2f("gridRes", static_cast<float>(columns), static_cast<float>(rows));
}

} // namespace Core
} // namespace ZKVideoEngine
