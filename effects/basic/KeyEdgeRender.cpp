/*
 * Thins a matte in one full-screen pass, reading the keyed texture and writing its colour
 * unchanged with a reduced alpha. The texture read must not belong to the destination drawn into.
 */
#include "effects/basic/KeyEdgeRender.h"

#include "engine/render/PassQuad.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The circle is stepped in pixels, 22.5 degrees apart, and divided back by viewPort, so it stays
// round on a frame that is not square. The minimum starts from the pixel's own alpha: a flat area
// of 1 stays 1, while one of 0.5 falls to 0.25. Clamping makes samples past the frame repeat its
// border.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D videoTexture;
uniform vec2 viewPort;
uniform float edgeWidth;
void main() {
    vec4 c = texture2D(videoTexture, textureCoords);
    float m = c.a;
    for (int k = 0; k < 16; ++k) {
        float angle = float(k) * 3.14159265359 / 8.0;
        vec2 p = clamp((textureCoords * viewPort + edgeWidth * vec2(cos(angle), sin(angle))) / viewPort, 0.0, 1.0);
        m = min(m, texture2D(videoTexture, p).a);
    }
    gl_FragColor = vec4(c.rgb, c.a * m);
})";

} // namespace

KeyEdgeRender::KeyEdgeRender()
    : RenderPass(nullptr, false, 0, 0), mProgram([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), kFragment}; }) {}

void KeyEdgeRender::draw(PassQuad& quad, Vec2i viewPort, float edgeWidth, unsigned texture,
                         GLRenderDestination* destination, GLFrameBufferManager* manager) {
    if (destination && manager) manager->pushDestination(destination);
    drawQuad(mProgram, quad, {{"videoTexture", texture}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", 1);
        shader.setUniform2f("viewPort", float(viewPort.x), float(viewPort.y));
        shader.setUniform1f("edgeWidth", edgeWidth);
    });
    if (destination && manager) manager->popDestination(false);
}

} // namespace Core
} // namespace ZKVideoEngine
