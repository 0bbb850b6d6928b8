#pragma once
// "VE_Shape_Echo": cuts the layer with a shape (1 circle, 2 ring, 3
// diagonal cross, 4 triangle, 5 rectangle, 6 hexagon, 7 octagon, 8 plus, 9
// notched diamond) and draws up to ten echoes of the cut-out, each moved,
// scaled, rotated and faded a step further, with a soft shadow or a stroke
// along the shape's edge. The shape's distance function is spliced into the
// program, so a change of shape rebuilds it; a shape the effect does not
// know draws the picture as it is (logged once).

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Vec2.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class ShapeEcho : public GeneralFullScreenEffect {
public:
    explicit ShapeEcho(RenderLayer* layer);
    ShapeEcho(const ShapeEcho& other);
    ~ShapeEcho() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    // The distance function of shapes 1 .. 9; empty for any other value.
    static std::string shapeFunc(int shape);

    int shape() const { return mShape; }
    int instances() const { return mInstances; }
    float shadowOpacity() const { return mShadowOpacity; }

    // The echoes the matrix array holds.
    static constexpr int kMaxEchoes = 10;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void loadParams();

    static constexpr int kParamCount = 27;
    GeneralEffectParam1* mParams[kParamCount] = {};

    int mShape = 1;
    int mLoggedShape = 0;
    int mLoggedInstances = -1;
    float mSize1 = 300;
    float mSize2 = 50;
    Vec2 mCentre;
    float mRotation = 0;
    float mSign = 1;
    float mHide = 1;
    float mEdgeKind = 1;
    float mShadowSize = 100;
    Color mShadowColor;
    float mShadowOpacity = 0.4f;
    float mStrokeSize = 10;
    Color mStrokeColor;
    float mStrokeOpacity = 1;
    int mInstances = 5;
    float mSize1Step = 0;
    float mSize2Step = 0;
    Vec2 mPositionStep;
    Vec2 mScaleStep{0.1f, 0.1f};
    float mRotationStep = 0;
    float mOpacityStep = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
