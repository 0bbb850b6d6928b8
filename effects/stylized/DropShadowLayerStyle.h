#pragma once
// "dropShadow/enabled": the layer's alpha blurred, in the shadow's colour,
// moved by the shadow's distance away from its angle, blended by its mode
// with what lies beneath the layer and put under the layer's picture.

#include "core/Affine.h"
#include "core/Color.h"
#include "effects/stylized/LayerStyleRows.h"
#include "engine/render/BlendMode.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

class AEBlendPass;
class AEBlendPass2;
class GaussianBlurEffect;
class GLRenderDestination;

class DropShadowLayerStyle : public RenderLayerStyle {
public:
    struct Data {
        BlendMode blendMode = BlendModeNormal;
        Color color{1, 1, 1, 1};
        float angle = 0;    // degrees
        float distance = 0; // full-size pixels
        float size = 0;     // blur, full-size pixels
    };

    explicit DropShadowLayerStyle(RenderAVLayer* layer);
    DropShadowLayerStyle(const DropShadowLayerStyle& other);
    DropShadowLayerStyle& operator=(const DropShadowLayerStyle&) = delete;
    ~DropShadowLayerStyle() override;

    void drawSelf(GLTexture input, const TimeUnit& time) override;
    // The blur and blend passes are the layer's: a new layer gets new ones.
    void setParent(RenderLayer* parent) override;
    void unprepare() override;
    // Its last pass covers the frame, blending off, once its passes are made.
    bool writesEveryPixel() const override { return mBlur != nullptr; }
    // The one pass reads the input at each pixel alone; whole-frame drawing
    // takes no filter.
    bool takesInputFilter() const override { return mBlur != nullptr; }
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override { return mRows.count() > 1; }
    std::string matchName() const override { return "dropShadow/enabled"; }

    const Data& current() const { return mCurrent; }
    // The shadow's move, in preview pixels with y upward.
    const Affine& offset() const { return mOffset; }
    GaussianBlurEffect* blur() const { return mBlur; }
    // The size the alpha was last blurred at: 1 full size, 2 half, 4 a
    // quarter, 8 an eighth.
    int lastReduction() const { return mLastReduction; }

    static constexpr unsigned kStyleOrder = 8;
    // The alpha is blurred at 1/f size while the blur keeps at least this
    // many preview pixels a reduced pixel (f up to 8): the reduced picture's
    // bilinear read back up then stays within about 2/255 of the full-size
    // blur. The renderer's whole-frame drawing keeps the full size and the
    // two blends.
    static constexpr float kReducedPixels = 2;

private:
    // The blur and the blend passes, made once the layer belongs to a
    // renderer; the blur takes one size per row, as the rows hold them.
    bool makePasses();
    void deletePasses();
    // The blurred alpha, tinted, in two blends: the shadow moved into a
    // cleared picture of its own, then the input over it.
    void drawInTwoBlends(GLTexture input, GLTexture shadow, const TimeUnit& time);
    // The alpha blurred at 1/factor size, or 0 when it cannot be drawn.
    uint32_t blurReduced(int factor);
    // The reduction factor for the current size at the current ratio.
    int reductionFor(float sigma) const;
    ShaderSource compositeSource() const;
    ShaderSource downSource() const;
    ShaderSource kernelSource() const;

    LayerStyleRows mRows;
    Data mCurrent;
    Affine mOffset;
    bool mOffsetMade = false;
    GaussianBlurEffect* mBlur = nullptr;
    AEBlendPass* mBlend = nullptr;
    AEBlendPass2* mShadowBlend = nullptr;
    int mLastReduction = 1;

    // The one pass that moves the blurred alpha, blends it with the picture
    // beneath and puts the input over it; built for the blend mode and for
    // whether there is a picture beneath.
    BlendMode mCompositeMode = BlendModeNormal;
    bool mCompositeBeneath = false;
    std::string mFilterBuilt;
    PassProgram mComposite{[this] { return compositeSource(); }};
    // The reduced blur: the f x f mean of the alpha, then a kernel across
    // and along, for the factor and the kernel it was built for.
    int mDownFactor = 0;
    PassProgram mDown{[this] { return downSource(); }};
    int64_t mKernelRadius = 0;
    float mKernelSigma = 0;
    PassProgram mKernel{[this] { return kernelSource(); }};
    GLRenderDestination* mReduced[2] = {nullptr, nullptr};
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine
