/*
 * Builds a shader program on first use and owns it. The source callback runs at each build, not at
 * construction, and a released program is built again on demand.
 */
#include "effects/basic/EffectProgram.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// A flip of 1 leaves v alone; -1 turns it into 1 - v, so 0.25 becomes 0.75.
const char kFullScreenVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 textureCoords;
uniform lowp float flip;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));
})";

} // namespace

EffectProgram::EffectProgram(std::function<EffectShaderText()> source) : mSource(std::move(source)) {}

EffectProgram::~EffectProgram() {
    release();
}

const char* EffectProgram::fullScreenVertex() {
    return kFullScreenVertex;
}

// The pointer stays owned here and is invalid after release() or a rebuild.
GLShader* EffectProgram::shader() {
    if (stale()) {
        release();
        EffectShaderText text = mSource();
        mShader = new GLShader(text.vertex, text.fragment);
        mShader->addAttributeBinding("position", 0);
        mShader->addAttributeBinding("inCoords", 1);
        mStale = false;
    }
    return mShader;
}

void EffectProgram::release() {
    delete mShader;
    mShader = nullptr;
    mStale = true;
}

} // namespace Core
} // namespace ZKVideoEngine
