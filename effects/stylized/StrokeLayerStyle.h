#pragma once
// "frameFX/enabled": a stroke along the edge of the layer's alpha, outside,
// inside or centred on it, blended by its mode with what lies beneath the
// layer. It samples the layer's alpha in 32 directions at the stroke's
// width where the pixel's own alpha leaves the answer open; a reach map of
// the layer's alpha in tiles shows where that reading can change the
// answer, and only those tiles read it. Outside the stroke its input passes
// unchanged.

#include "core/Color.h"
#include "effects/stylized/LayerStyleRows.h"
#include "engine/render/BlendMode.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

class GLRenderDestination;

class StrokeLayerStyle : public RenderLayerStyle {
public:
    enum Position { Outside = 1, Inside = 2, Centre = 3 };
    struct Data {
        BlendMode blendMode = BlendModeNormal;
        Color color{0, 0, 0, 1};
        float size = 5; // full-size pixels
        int position = Outside;
    };

    explicit StrokeLayerStyle(RenderAVLayer* layer);
    StrokeLayerStyle(const StrokeLayerStyle& other);
    StrokeLayerStyle& operator=(const StrokeLayerStyle&) = delete;
    ~StrokeLayerStyle() override;

    void drawSelf(GLTexture input, const TimeUnit& time) override;
    void unprepare() override;
    // A full-screen pass with blending off, once there is a layer picture.
    bool writesEveryPixel() const override { return mLayerTexture.id != 0; }
    // The input is read at each pixel alone.
    bool takesInputFilter() const override { return mLayerTexture.id != 0; }
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override { return mRows.count() > 1; }
    std::string matchName() const override { return "frameFX/enabled"; }

    const Data& current() const { return mCurrent; }
    // The width drawn, at preview size.
    float scaledSize() const { return mScaledSize; }
    // Whether the last draw had the reach map.
    bool lastReached() const { return mLastReached; }

    static constexpr unsigned kStyleOrder = 9;
    // The reach map's tiles, in preview pixels, and the most tiles a ring
    // may reach across; a wider ring is read wherever the pixel leaves it
    // open.
    static constexpr int kHalvings = 4;
    static constexpr int kReachTile = 1 << kHalvings;
    static constexpr int kMaxReach = 16;
    // The map's first step reads blocks of 4 x 4 texels; the halvings after
    // it make the tiles. A reach of up to 2 tiles spreads in one pass.
    static constexpr int kFirstBlock = 4;
    static constexpr int kSpreadBoth = 2;

private:
    // The program's parts (see the fragment stage).
    enum Part { All, NoRing, Ring, kParts };
    ShaderSource shaderSource(Part part) const;
    // The reach map for a frame of w x h, or 0 when the ring is too wide.
    uint32_t drawReach(int w, int h);
    void deleteReach();
    void makeTiles(int w, int h, int tw, int th);
    void releaseTiles();
    static ShaderSource firstHalvingSource();
    static ShaderSource halvingSource();
    ShaderSource spreadSource() const;

    LayerStyleRows mRows;
    Data mCurrent;
    float mScaledSize = 5;
    BlendMode mProgramMode = BlendModeNormal;
    // The input filter the programs were built with.
    std::string mFilterBuilt;
    PassProgram mPrograms[kParts] = {PassProgram([this] { return shaderSource(All); }),
                                     PassProgram([this] { return shaderSource(NoRing); }),
                                     PassProgram([this] { return shaderSource(Ring); })};
    // One point a tile of the reach map, for the ring pass, made for a
    // frame's size.
    uint32_t mTileBuffer = 0;
    int mTileCount[2] = {0, 0};
    int mTileFrame[2] = {0, 0};
    PassQuad mQuad{PassQuad::Fan};
    PassProgram mFirstHalving{[] { return firstHalvingSource(); }};
    PassProgram mHalving{[] { return halvingSource(); }};
    // Built for the tiles the ring reaches across.
    int mSpreadReach = 0;
    PassProgram mSpread{[this] { return spreadSource(); }};
    // The halvings, the last one the tiles, and the tiles spread across.
    GLRenderDestination* mReach[kHalvings + 1] = {};
    bool mLastReached = false;
};

} // namespace Core
} // namespace ZKVideoEngine
