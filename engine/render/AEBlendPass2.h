#pragma once

#include "core/Affine.h"
#include "core/Mat4.h"
#include "core/Vec2.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderPass.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// The blend pass for layers placed with 4 x 4 matrices: a layer texture over
// the picture beneath with a blend mode, blended in the shader with GL
// blending off, into whatever destination is bound.
class AEBlendPass2 : public RenderPass {
public:
    explicit AEBlendPass2(RenderLayer* parent);
    AEBlendPass2(const AEBlendPass2& other);
    AEBlendPass2& operator=(const AEBlendPass2&) = delete;
    ~AEBlendPass2() override;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;

    void setPreviousTexture(GLTexture previous);
    void setBlendMode(BlendMode mode);
    void setSourceTextureSize(const Vec2& size) { mSourceSize = size; }
    void setTransForm(const Affine& transform) { mTransform.setWithAffine(transform); }
    void setProjection(const Mat4& projection) { mProjection = projection; }
    // alphaToOutput: the output alpha takes the opacity into account.
    void setAlpha(float alpha, bool alphaToOutput);

    BlendMode blendMode() const { return mBlendMode; }
    GLTexture previousTexture() const { return mPreviousTexture; }
    bool shaderStale() const { return mProgram.stale(); }

private:
    ShaderSource shaderSource() const;

    PassProgram mProgram{[this] { return shaderSource(); }};
    PassQuad mQuad{PassQuad::Strip};
    GLTexture mPreviousTexture;
    BlendMode mBlendMode = BlendModeNormal;
    bool mAlphaToOutput = true;
    float mAlpha = 1.0f;
    Mat4 mTransform;
    Mat4 mProjection;
    Vec2 mSourceSize{2, 2};
};

} // namespace Core
} // namespace ZKVideoEngine
