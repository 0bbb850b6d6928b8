/*
 * Hands the key settings to a shader, each divided by 1000, so a similarity of 250 arrives as
 * 0.25.
 */
#include "effects/basic/KeySettings.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

void KeySettings::setUniforms(GLShader& shader) const {
    shader.setUniform1f("similarity", similarity / 1000.0f);
    shader.setUniform1f("smoothness", smoothness / 1000.0f);
    shader.setUniform1f("spill", spillReduce / 1000.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
