#pragma once
// Effects for the drawing tests. MarkEffect copies its input and paints a
// green square over the top-left quarter of its picture, so a test sees both
// that the effect ran and what it was given.

#include "engine/gl/Driver.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderLayer.h"

#include <string>

namespace zktest {

class MarkEffect : public ZKVideoEngine::Core::RenderEffect {
public:
    explicit MarkEffect(ZKVideoEngine::Core::RenderLayer* layer) : RenderEffect(layer) {}
    ~MarkEffect() override { delete mCopy; }
    std::string matchName() const override { return "test.mark"; }

    void drawSelf(ZKVideoEngine::Core::GLTexture texture, const ZKVideoEngine::Core::TimeUnit& time) override {
        using namespace ZKVideoEngine::Core;
        if (!mCopy) {
            mCopy = new FullScreenRenderPass(parent(), false, 0, -1);
            mCopy->setJustCopy(true);
        }
        if (texture.id != 0) mCopy->draw(texture, time);
        OpenGLSuite* gl = Driver::GL();
        const int w = width(true);
        const int h = height(true);
        gl->glEnable(GL_SCISSOR_TEST);
        // GL rows count from the bottom: the top-left quarter of the picture.
        gl->glScissor(0, h - h / 2, w / 2, h / 2);
        gl->glClearColor(0, 1, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // The contract: the clear colour goes back to transparent black.
        gl->glClearColor(0, 0, 0, 0);
        gl->glDisable(GL_SCISSOR_TEST);
    }
    void unprepare() override {
        if (mCopy) mCopy->unprepare();
        RenderEffect::unprepare();
    }

private:
    ZKVideoEngine::Core::FullScreenRenderPass* mCopy = nullptr;
};

} // namespace zktest
