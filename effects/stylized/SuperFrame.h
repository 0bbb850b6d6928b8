#pragma once
// "VE_Super_Frame": the layer's picture replaced by two layers of its
// composition: a frame picture drawn as a nine-slice border over the layer
// (corners at their pixel size, edges and centre stretched or repeated) and
// a content picture filled, fitted or stretched into the frame's hole.
// "data" is 13 values inline (frame scale kind, frame layer id, content
// layer id, margin top, bottom, left, right, content scale kind, inset top,
// bottom, left, right, content order) or a data file of per-frame tables.

#include "core/Mat4.h"
#include "core/Rect.h"
#include "core/Vec2i.h"
#include "core/Vec4.h"
#include "effects/basic/AreaProjection.h"
#include "effects/basic/KeyedTrack.h"
#include "engine/render/PassProgram.h"
#include "engine/render/RenderEffect.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class RenderAVLayer;

// Vertex `index` of a six-float list: position x, y, 1, texture u, v, 1.
void DeSet2DBufferVertex(std::vector<float>& vertices, size_t index, const Vec2& position, const Vec2& uv);

class SuperFrame : public RenderEffect {
public:
    // Repeats along one side beyond this draw the frame stretched instead.
    static constexpr float kMaxRepeats = 256;
    // Margins and insets, in pixels.
    static constexpr int kMaxMargin = 16384;

    explicit SuperFrame(RenderLayer* layer);
    SuperFrame(const SuperFrame& other);
    ~SuperFrame() override;

    std::string matchName() const override { return "VE_Super_Frame"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool hasAnimation() override { return mAnimated; }
    bool isValid() override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    // The frame's triangle strip over rect for a frame picture of frameSize.
    void calculateVertexAndTextureCoords(const Rect& rect, const Vec2i& frameSize, std::vector<float>& out) const;
    // Id of the layer whose picture fills the frame's hole ("" for none).
    const std::string& contentId() const { return mContentId; }
    // Sets the current margins (top, bottom, left, right) and kind directly.
    void setLayout(int frameScaleKind, const int margin[4]);

private:
    RenderAVLayer* layerById(const std::string& id) const;
    void drawFrame(GLTexture texture, const Vec2i& layerSize, const Rect& frameRect, const Vec2i& frameSize);
    void drawContent(GLTexture texture, const Vec2i& layerSize, const Vec2i& contentSize);
    void drawList(GLTexture texture, std::vector<float>& vertices, const Vec2i& layerSize);
    void clampCurrent();

    bool mAnimated = false;
    std::string mFrameId;
    std::string mContentId;
    KeyedTrack<int> mFrameScaleKinds, mContentScaleKinds, mContentOrders;
    KeyedTrack<Vec4> mMargins, mInsets;
    int mMargin[4] = {0, 0, 0, 0}; // top, bottom, left, right
    int mInset[4] = {0, 0, 0, 0};
    int mFrameScaleKind = 3;
    int mContentOrder = 1;
    int mContentScaleKind = 1;

    PassProgram mProgram;
    uint32_t mVertexBuffer = 0;
    AreaProjection mProjection;
    Vec2i mViewport;
};

} // namespace Core
} // namespace ZKVideoEngine
