/*
 * Scales a picture down through a chain of copies, halving each side at most once per step. steps
 * plans the sizes, and shrink draws each one from the texture of the step before. The destinations
 * are kept between calls and remade when their size changes.
 */
#include "engine/render/ShrinkPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* kCopyFragmentShader = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main(){
   gl_FragColor = texture2D(texture, textureCoords);
})";

} // namespace

ShrinkPass::ShrinkPass(RenderLayer* parent)
    : RenderPass(parent, false, 0, 0),
      mProgram([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), kCopyFragmentShader}; }) {}

ShrinkPass::~ShrinkPass() {
    for (GLRenderDestination* step : mSteps) delete step;
}

void ShrinkPass::unprepare() {
    for (GLRenderDestination* step : mSteps) delete step;
    mSteps.clear();
    mProgram.release();
    RenderPass::unprepare();
}

std::vector<Vec2i> ShrinkPass::steps(Vec2i from, Vec2i to) {
    std::vector<Vec2i> out;
    // An empty target, or an input that already fits it on both sides, needs no steps.
    if (to.x < 1 || to.y < 1 || (from.x <= to.x && from.y <= to.y)) return out;
    Vec2i at = from;
    // Sides halve independently and round up, staying above the goal. From 1000x300 to 200x200 the
    // steps are 500x300, 250x300 and 200x200.
    auto halve = [](int size, int goal) { return size > 2 * goal ? (size + 1) / 2 : size; };
    while (at.x > 2 * to.x || at.y > 2 * to.y) {
        at = Vec2i(halve(at.x, to.x), halve(at.y, to.y));
        out.push_back(at);
    }
    if (out.empty() || out.back() != to) out.push_back(to);
    return out;
}

GLTexture ShrinkPass::shrink(GLTexture input, Vec2i from, Vec2i to) {
    GLFrameBufferManager* frameBuffers = mParent ? mParent->frameBufferManager() : nullptr;
    const std::vector<Vec2i> sizes = steps(from, to);
    // The caller may get its own input back, so the result is not necessarily a texture of this
    // pass.
    if (input.id == 0 || !frameBuffers || sizes.empty()) return input;
    // Surplus steps are deleted first, since resize would drop their raw pointers without freeing
    // them.
    for (size_t i = sizes.size(); i < mSteps.size(); ++i) delete mSteps[i];
    mSteps.resize(sizes.size(), nullptr);
    GLTexture picture = input;
    for (size_t i = 0; i < sizes.size(); ++i) {
        GLRenderDestination*& step = mSteps[i];
        if (step && (step->width() != sizes[i].x || step->height() != sizes[i].y)) {
            delete step;
            step = nullptr;
        }
        if (!step) step = new GLRenderDestination(sizes[i].x, sizes[i].y, -1, true, -1);
        frameBuffers->pushDestination(step);
        // Every pixel is written: no clear is needed.
        drawFullScreen(mProgram, mQuad, picture, false, nullptr);
        frameBuffers->popDestination(false);
        // The copy is drawn unflipped and keeps the row order, so the input's flipped flag still
        // holds for each step.
        picture = GLTexture(step->grabTextureForRead(false), input.flipped);
    }
    return picture;
}

} // namespace Core
} // namespace ZKVideoEngine
