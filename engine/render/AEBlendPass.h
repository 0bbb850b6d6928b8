#pragma once

#include "core/Affine.h"
#include "core/Mat4.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderPass.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// Draws a layer texture, placed with a 2D affine transform in composition
// pixels, over the picture beneath with a blend mode, in one shader pass: the
// blend happens in the shader against the previous texture, with GL blending
// off. It draws into whatever destination is bound.
class AEBlendPass : public RenderPass {
public:
    explicit AEBlendPass(RenderLayer* parent);
    // Settings only; the copy makes its own GL objects, and its projection
    // follows its view size.
    AEBlendPass(const AEBlendPass& other);
    AEBlendPass& operator=(const AEBlendPass&) = delete;
    ~AEBlendPass() override;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;

    void setViewSize(int width, int height);
    void setPreviousTexture(GLTexture previous);
    void setBlendMode(BlendMode mode);
    void setSourceTextureSize(int width, int height);
    void setTransForm(const Affine& transform) { mTransform = transform; }
    void setProjection(const Mat4& projection) { mProjection = projection; }
    void setAlpha(float alpha) { mAlpha = alpha; }

    BlendMode blendMode() const { return mBlendMode; }
    GLTexture previousTexture() const { return mPreviousTexture; }
    const Mat4& projection() const { return mProjection; }
    // Whether the next draw builds a new program.
    bool shaderStale() const { return mProgram.stale(); }

private:
    ShaderSource shaderSource() const;

    PassProgram mProgram{[this] { return shaderSource(); }};
    PassQuad mQuad{PassQuad::Strip};
    GLTexture mPreviousTexture;
    BlendMode mBlendMode = BlendModeNormal;
    float mAlpha = 1.0f;
    Affine mTransform;
    Mat4 mProjection;
    int mSourceSize[2] = {1, 1};
    int mViewSize[2] = {1, 1};
};

} // namespace Core
} // namespace ZKVideoEngine
