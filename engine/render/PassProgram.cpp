/*
 * Builds a pass's shader program when it is first needed and counts the uses that found it
 * unbuilt.
 */
#include "engine/render/PassProgram.h"

#include "engine/gl/GLShader.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// GL objects are the GL thread's: a count per thread.
thread_local unsigned tFailedUses = 0;

} // namespace

PassProgram::PassProgram(std::function<ShaderSource()> source) : mSource(std::move(source)) {}

unsigned PassProgram::failedUses() {
    return tFailedUses;
}

PassProgram::~PassProgram() {
    delete mShader;
}

bool PassProgram::use() {
    // After this block mShader is non-null. A program that failed to build is kept and not
    // compiled again until markStale() or release().
    if (stale()) {
        delete mShader;
        const ShaderSource source = mSource();
        mShader = new GLShader(source.vertex, source.fragment);
        mShader->addAttributeBinding("position", 0);
        mShader->addAttributeBinding("inCoords", 1);
        mStale = false;
    }
    mShader->useProgram();
    if (mShader->isBuilt()) return true;
    ++tFailedUses;
    return false;
}

void PassProgram::release() {
    // The null pointer alone already makes stale() true.
    delete mShader;
    mShader = nullptr;
    mStale = true;
}

} // namespace Core
} // namespace ZKVideoEngine
