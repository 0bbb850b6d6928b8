#pragma once
// "VE_Chroma_Key": removes a key colour (green by default). Each pixel's
// distance from the key in the (Cb, Cr) plane of BT.709 studio range,
// averaged with four neighbours, becomes alpha through a similarity
// threshold and a smoothness ramp, and spill is pulled toward grey; the
// matte can then be thinned (erosion) and feathered (alpha blur).
//
// Settings come from the template's indexed parameters (1 key colour,
// 2 similarity, 3 smoothness, 4 spill reduce, 5 edge thin, 6 edge feather;
// the three thresholds in thousandths) picked at the composition frame, or
// from the setters. Edge thin and feather are full-size pixels, scaled by
// the preview ratio when drawn.

#include "core/Color.h"
#include "core/Vec2.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "effects/basic/KeyEdgePasses.h"
#include "effects/basic/KeyEdgeRender.h"
#include "effects/basic/KeyFeatherRender.h"
#include "effects/basic/KeySettings.h"
#include "effects/stylized/GeneralEffectBase.h"

namespace ZKVideoEngine {
namespace Core {

class ChromaKeyEffect : public GeneralEffectBase {
public:
    using EdgeRender = KeyEdgeRender;
    using GaussianBlurRender = KeyFeatherRender;

    explicit ChromaKeyEffect(RenderLayer* layer);
    ChromaKeyEffect(RenderManager* renderer, bool useNewDestination);
    ChromaKeyEffect(const ChromaKeyEffect& other);
    ChromaKeyEffect& operator=(const ChromaKeyEffect&) = delete;
    ~ChromaKeyEffect() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    // The key pass, or the last edge or feather pass, covers the frame,
    // blending off, once there is an input.
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void unprepare() override;

    void loadParams();
    void setKeyColor(const Color& color);
    void setSimilarity(float value);
    void setSmoothness(float value);
    void setSpillReduce(float value);
    void setEdgeThin(float value);
    void setEdgeFeather(int value);

    const Color& keyColor() const { return mKeyColor; }
    const Vec2& keyCbCr() const { return mKeyCbCr; }
    float similarity() const { return mSettings.similarity; }
    float smoothness() const { return mSettings.smoothness; }
    float spillReduce() const { return mSettings.spillReduce; }
    float edgeThin() const { return mSettings.edgeThin; }
    float edgeFeather() const { return mSettings.edgeFeather; }
    const KeyEdgePasses& edgePasses() const { return mEdges; }

    // (Cb, Cr) of a colour's red, green and blue, BT.709 studio range.
    static Vec2 chromaOf(const Color& color);
    // The GLSL of that conversion, shared by the keyers' programs.
    static const char* chromaGLSL();

    // Largest edge thin and feather a template can ask, in pixels: both size
    // the passes' reads.
    static constexpr float kMaxTemplateEdge = 64;

private:
    PassProgram mKeyProgram;
    PassQuad mQuad{PassQuad::Fan};
    KeyEdgePasses mEdges;
    Vec2 mKeyCbCr;
    Color mKeyColor{0, 1, 0, 1};
    KeySettings mSettings;
    // This frame's edge sizes, in the pixels drawn at.
    float mFrameThin = 0;
    float mFrameFeather = 0;
    GeneralEffectParam1* mLinks[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    bool mRangeLogged = false;
};

} // namespace Core
} // namespace ZKVideoEngine
