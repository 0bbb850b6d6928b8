/*
 * Thins a layer's alpha in one full-screen pass. Pixels in the clip margins become transparent;
 * elsewhere the pixel's alpha is multiplied by the least alpha found on a circle around it, so 0.8
 * with a least value of 0.5 gives 0.4. The 64 samples are 5.625 degrees apart and make one full
 * turn. Width and clip are kept in members and reach the shader through setUniforms.
 */
#include "effects/basic/EdgeChokerEffect.h"

#include "core/RenderSettings.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The factor starts from 1: the pixel's own alpha is applied once.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 iResolution;
uniform float WIDTH;
uniform vec4 rect;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    vec2 uv = textureCoords;
    float factor = 1.0;
    if (uv.x < rect.z || uv.x > 1.0 - rect.w || uv.y < rect.x || uv.y > 1.0 - rect.y) {
        factor = 0.0;
    } else if (WIDTH > 0.0) {
        for (int k = 1; k <= 64; ++k) {
            float angle = float(k) * 3.14159265359 / 32.0;
            vec2 p = clamp((uv * iResolution + WIDTH * vec2(cos(angle), sin(angle))) / iResolution, 0.0, 1.0);
            factor = min(factor, texture2D(texture, p).a);
        }
    }
    gl_FragColor = vec4(c.rgb, c.a * factor);
})";

} // namespace

EdgeChokerEffect::EdgeChokerEffect(RenderLayer* layer) : FullScreenEffect(layer) {}

EdgeChokerEffect::~EdgeChokerEffect() = default;

void EdgeChokerEffect::setEdgeWidth(float width) {
    mEdgeWidth = std::min(std::max(width, 0.0f), kMaxEdgeWidth);
}

// The order must match the shader's rect, where x and y are the margins in v, and z and w those in
// u.
void EdgeChokerEffect::setClip(float bottom, float top, float left, float right) {
    mClip[0] = bottom;
    mClip[1] = top;
    mClip[2] = left;
    mClip[3] = right;
}

std::string EdgeChokerEffect::fragmentShader() const {
    return kFragment;
}

void EdgeChokerEffect::setUniforms(GLShader& shader, GLTexture) {
    Vec2i size = parent() ? parent()->layerSizeExtendData().size : Vec2i(width(false), height(false));
    if (manager()) size = manager()->getSettings()->convertByResolutionRatio(size);
    // The shader divides by this size, so neither side may be 0.
    shader.setUniform2f("iResolution", float(std::max(size.x, 1)), float(std::max(size.y, 1)));
    // The width is scaled like the resolution, so the circle covers the same part of the picture
    // at any preview ratio.
    shader.setUniform1f("WIDTH", scaled(mEdgeWidth));
    shader.setUniform4f("rect", mClip[0], mClip[1], mClip[2], mClip[3]);
}

} // namespace Core
} // namespace ZKVideoEngine
