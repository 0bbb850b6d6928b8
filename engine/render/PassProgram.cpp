#include "engine/render/PassProgram.h"

#include "engine/gl/GLShader.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

PassProgram::PassProgram(std::function<ShaderSource()> source) : mSource(std::move(source)) {}

PassProgram::~PassProgram() {
    delete mShader;
}

bool PassProgram::use() {
    if (stale()) {
        delete mShader;
        const ShaderSource source = mSource();
        mShader = new GLShader(source.vertex, source.fragment);
        mShader->addAttributeBinding("position", 0);
        mShader->addAttributeBinding("inCoords", 1);
        mStale = false;
    }
    mShader->useProgram();
    return mShader->isBuilt();
}

void PassProgram::release() {
    delete mShader;
    mShader = nullptr;
    mStale = true;
}

} // namespace Core
} // namespace ZKVideoEngine
