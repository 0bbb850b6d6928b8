/*
 * Builds the shader text shared by the passes that blend a layer over the picture beneath, and
 * hands the built program its inputs. source() turns the variant bits into defines and fills both
 * templates with them, adding the caller's placement and the mode's blend function. textures() and
 * setFlips() have to be given a previous texture exactly when the variant has HasPrevious, since
 * the second sampler and its flip exist only under that define. No state is kept between calls.
 */
#include "engine/render/BlendPassShader.h"

#include "engine/gl/GLShader.h"
#include "engine/render/BlendModes.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The placement text declares its uniforms and vec4 place(vec2 position),
// the clip position of a corner of the quad.
const char* kVertexTemplate = R"(
{{DEFINES}}
attribute vec2 position;
attribute vec2 inCoords;
uniform float flip_source;
varying vec2 textureCoords;
#ifdef HAS_PREVIOUS
varying vec4 location;
#endif
{{PLACEMENT}}
void main() {
    gl_Position = place(position);
#ifdef HAS_PREVIOUS
    location = gl_Position;
#endif
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip_source) + step(flip_source, 0.0));
}
)";

// Straight colours throughout.
const char* kFragmentTemplate = R"(
{{DEFINES}}
varying vec2 textureCoords;
uniform sampler2D texture;
uniform float alpha;
#ifdef HAS_PREVIOUS
varying vec4 location;
uniform sampler2D previousTexture;
uniform float flip_previous;
{{OVER}}
{{BLEND_FUNCTIONS}}
#endif
void main() {
    vec4 source = texture2D(texture, textureCoords);
    float sourceAlpha = source.a;
    source.a = source.a * alpha;
#ifndef HAS_PREVIOUS
    gl_FragColor = source;
#else
#ifdef KEEP_TRANSPARENT_LAYER
    if (isTransparent(source.a)) {
        gl_FragColor = source;
        return;
    }
#endif
    vec2 screen = location.xy / location.w / 2.0 + 0.5;
    screen.y = screen.y * sign(flip_previous) + step(flip_previous, 0.0);
    vec4 previous = texture2D(previousTexture, screen);
    vec4 mixed = over(source, {{BLEND}}(previous.rgb, source.rgb), previous, source.a);
#if defined(LAYER_ALPHA_OUT)
    gl_FragColor = vec4(mixed.rgb, source.a);
#elif defined(SOURCE_ALPHA_OUT)
    gl_FragColor = vec4(mixed.rgb, sourceAlpha);
#else
    gl_FragColor = mixed;
#endif
#endif
}
)";

// A variant of 0x5 gives the HAS_PREVIOUS and LAYER_ALPHA_OUT lines, and 0 gives an empty text.
// The other three switches act only together with HasPrevious, because the template tests them
// inside that branch. With both alpha switches set, LAYER_ALPHA_OUT is tested first and wins.
std::string definesFor(int variant) {
    static const struct {
        int bit;
        const char* line;
    } kDefines[] = {
        {BlendPassShader::HasPrevious, "#define HAS_PREVIOUS 1\n"},
        {BlendPassShader::KeepTransparentLayer, "#define KEEP_TRANSPARENT_LAYER 1\n"},
        {BlendPassShader::LayerAlphaOut, "#define LAYER_ALPHA_OUT 1\n"},
        {BlendPassShader::SourceAlphaOut, "#define SOURCE_ALPHA_OUT 1\n"},
    };
    std::string defines;
    for (const auto& d : kDefines) {
        if (variant & d.bit) defines += d.line;
    }
    return defines;
}

} // namespace

std::string BlendPassShader::blendCall(BlendMode mode) {
    std::string name = BlendModes::GetBlendName(mode);
    return name.empty() ? "UnknownBlendMode" : name;
}

ShaderSource BlendPassShader::source(const char* placement, int variant, BlendMode mode) {
    // Both stages get the same defines, because the varying location must be declared on both
    // sides or on neither.
    const std::string defines = definesFor(variant);
    return {ShaderTemplate::fill(kVertexTemplate, {{"DEFINES", defines}, {"PLACEMENT", placement}}),
            ShaderTemplate::fill(kFragmentTemplate, {{"DEFINES", defines},
                                                     {"BLEND_FUNCTIONS", BlendModes::GetBlendDefineStr(mode)},
                                                     {"BLEND", blendCall(mode)}})};
}

PassTextures BlendPassShader::textures(GLTexture texture, GLTexture previous) {
    // An id of 0 means there is nothing beneath. The layer stays first in the list so that it
    // keeps unit 0.
    if (previous.id == 0) return {{"texture", texture.id}};
    return {{"texture", texture.id}, {"previousTexture", previous.id}};
}

// The stages compute y * sign(f) + step(f, 0): with f = -1, y = 0.25 becomes -0.25 + 1 = 0.75, and
// with f = 1 it stays 0.25.
void BlendPassShader::setFlips(GLShader& shader, GLTexture texture, GLTexture previous) {
    shader.setUniform1f("flip_source", texture.flipped ? -1.0f : 1.0f);
    if (previous.id != 0) shader.setUniform1f("flip_previous", previous.flipped ? -1.0f : 1.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
