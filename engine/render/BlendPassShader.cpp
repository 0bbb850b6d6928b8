#include "engine/render/BlendPassShader.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendModes.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

std::string BlendPassShader::blendCall(BlendMode mode) {
    std::string name = BlendModes::GetBlendName(mode);
    return name.empty() ? "UnknownBlendMode" : name;
}

GLShader* BlendPassShader::create(const char* vertexTemplate, const char* fragmentTemplate,
                                  const std::string& defines, BlendMode mode) {
    GLShader* shader = new GLShader(ShaderTemplate::fill(vertexTemplate, {{"DEFINES", defines}}),
                                    ShaderTemplate::fill(fragmentTemplate,
                                                         {{"DEFINES", defines},
                                                          {"BLEND_FUNCTIONS", BlendModes::GetBlendDefineStr(mode)},
                                                          {"BLEND", blendCall(mode)}}));
    shader->addAttributeBinding("position", 0);
    shader->addAttributeBinding("inCoords", 1);
    return shader;
}

void BlendPassShader::setTextures(GLShader* shader, GLTexture texture, GLTexture previous) {
    shader->setUniform1f("flip_source", texture.flipped ? -1.0f : 1.0f);
    shader->setUniformTexture("texture", GL_TEXTURE_2D, static_cast<int>(texture.id), 0);
    if (previous.id == 0) return;
    shader->setUniform1f("flip_previous", previous.flipped ? -1.0f : 1.0f);
    shader->setUniformTexture("previousTexture", GL_TEXTURE_2D, static_cast<int>(previous.id), 1);
}

} // namespace Core
} // namespace ZKVideoEngine
