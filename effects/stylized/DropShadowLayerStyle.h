#pragma once
// "dropShadow/enabled": the layer's alpha blurred, in the shadow's colour,
// moved by the shadow's distance away from its angle, blended by its mode
// with what lies beneath the layer and put under the layer's picture.

#include "core/Affine.h"
#include "core/Color.h"
#include "effects/stylized/LayerStyleRows.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

class AEBlendPass;
class AEBlendPass2;
class GaussianBlurEffect;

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
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override { return mRows.count() > 1; }
    std::string matchName() const override { return "dropShadow/enabled"; }

    const Data& current() const { return mCurrent; }
    // The shadow's move, in preview pixels with y upward.
    const Affine& offset() const { return mOffset; }
    GaussianBlurEffect* blur() const { return mBlur; }
    // The blur drawn last: the half-size one for large blurs.
    GaussianBlurEffect* lastBlur() const { return mLastBlur; }

    static constexpr unsigned kStyleOrder = 8;
    // From this blur on (preview pixels) the alpha is blurred at half size
    // with half the blur, which only a large blur hides; the renderer's
    // whole-frame drawing keeps the full size.
    static constexpr float kHalfSizeBlur = 8;

private:
    // The blur and the blend passes, made once the layer belongs to a
    // renderer; the blur takes one size per row, as the rows hold them.
    bool makePasses();
    void deletePasses();

    LayerStyleRows mRows;
    Data mCurrent;
    Affine mOffset;
    bool mOffsetMade = false;
    GaussianBlurEffect* mBlur = nullptr;
    GaussianBlurEffect* mHalfBlur = nullptr;
    GaussianBlurEffect* mLastBlur = nullptr;
    AEBlendPass* mBlend = nullptr;
    AEBlendPass2* mShadowBlend = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
