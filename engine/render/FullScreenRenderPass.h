#pragma once

#include "core/Color.h"
#include "engine/render/RenderPass.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// Redraws a whole texture with a quad covering the viewport, into the bound
// destination or into a custom output (a texture, or a frame buffer such as
// 0, the window surface), optionally over a background colour and flipped.
class FullScreenRenderPass : public RenderPass {
public:
    // flipVertically is the reference orientation: a texture whose flip flag
    // differs from it is drawn flipped. customOutputFramebuffer < 0 means none.
    FullScreenRenderPass(RenderLayer* parent, bool flipVertically, unsigned customOutputTexture,
                         int customOutputFramebuffer);
    ~FullScreenRenderPass() override;
    FullScreenRenderPass(const FullScreenRenderPass&) = delete;
    FullScreenRenderPass& operator=(const FullScreenRenderPass&) = delete;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    GLRenderDestination* getDestination() override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;
    GLTexture getOutputTexture() override;

    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }
    void setJustCopy(bool justCopy);
    bool justCopy() const { return mJustCopy; }
    void setCustomOutput(unsigned texture);
    bool useCustomOutputDestination() const;
    bool flipsVertically() const { return mFlipVertically; }
    void setFlipVertically(bool flip) { mFlipVertically = flip; }

    // When set, a pass with a custom output draws into the caller's
    // destination instead (a composition sets it around one draw).
    bool drawToBoundDestination = false;

private:
    void makeCustomDestination();
    ShaderSource shaderSource() const;

    Color mBackgroundColor{0, 0, 0, 0};
    PassProgram mProgram{[this] { return shaderSource(); }};
    GLRenderDestination* mCustomDestination = nullptr;
    PassQuad mQuad{PassQuad::Fan};
    unsigned mCustomOutputTexture;
    int mCustomOutputFramebuffer;
    bool mFlipVertically;
    bool mJustCopy = false;
};

} // namespace Core
} // namespace ZKVideoEngine
