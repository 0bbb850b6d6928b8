#pragma once
// "VE_Super_Pattern": the layer's picture replaced by a grid of tiles, each
// showing a drawn shape in a content colour (or another layer's picture)
// fitted, filled or stretched into the tile, optionally mirrored on odd
// columns or rows and with alternate rows or columns shifted. A per-tile
// affect factor (random dissolve or a feathered linear wipe) moves, turns,
// scales and fades the tiles, each by its own random share. The settings
// are indexed parameters of the parameterised base.

#include "core/Color.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "effects/stylized/GeneralEffectBase.h"
#include "engine/render/PassProgram.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// The wipe corners of the pattern; the angle is wrapped into [0, 360).
void CalculatePatternLineTransitionCorner(GLShader* shader, float angleDegrees, const Vec2i& size,
                                          const std::string& startName, const std::string& cornerName);

class SuperPattern : public GeneralEffectBase {
public:
    // One tile: two triangles, six vertices of x, y (layer pixels, y down),
    // column, row and the tile's top-left corner.
    struct RectData {
        float vertices[36];
    };

    // Tiles across or down at most; the grid holds at most their product.
    static constexpr int kMaxSide = 256;

    explicit SuperPattern(RenderLayer* layer);
    SuperPattern(const SuperPattern& other);
    ~SuperPattern() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

    // The tile list for a drawing area of V preview pixels.
    void buildGrid(const Vec2i& V);
    const std::vector<RectData>& tiles() const { return mTiles; }
    // (V.x div columns, V.y div rows); 0 where the count is 0.
    Vec2i shapeSize(const Vec2i& V) const;
    Vec2 mirrorVector() const;
    int columns() const { return mColumns; }
    int rows() const { return mRows; }
    // Whether the next draw builds the program anew.
    bool needsRebuild() const { return mRebuild; }

    static void InitRectData(RectData& tile, const Vec2& origin, float width, float height, int column, int row);
    static void CreateRectData(std::vector<RectData>& list, const Vec2& P, const Vec2& S, const Vec2& A, int column,
                               int row, float width, float height);

private:
    void loadParams();
    void buildShader();
    std::string fragmentText() const;

    // Settings, with the defaults a template without the parameter gets.
    // The counts, shape and fit mode as the parameters give them, before clamping.
    struct Given {
        int columns = 3;
        int rows = 3;
        int shape = 1;
        int fit = 1;
    };
    Given mGiven;
    int mColumns = 3;
    int mRows = 3;
    int mShape = 1;
    Color mContentColor{1, 1, 1, 1};
    std::string mPatternLayer;
    int mFitMode = 1;
    bool mClipToTile = true;
    int mMirrorMode = 1;
    int mTransition = 2;
    float mWipeAngle = 0;
    float mProgress = 0;
    float mFeather = 0;
    int mAffectSeed = 0;
    float mOffsetX = 0, mOffsetY = 0;
    float mOffsetRandom = 0;
    bool mOffsetFlip = false;
    int mOffsetSeed = 0;
    float mRotation = 0, mRotationRandom = 0;
    int mRotationSeed = 0;
    float mScale = 0, mScaleRandom = 0;
    int mScaleSeed = 0;
    float mOpacity = 0, mOpacityRandom = 0;
    int mOpacitySeed = 0;
    int mShiftAxis = 1;
    float mShift = 0;
    int mColumnOrder = 0;
    int mRowOrder = 0;
    float mSpacingX = 0, mSpacingY = 0;

    // Preview-scaled copies of the pixel settings.
    float mScaledOffsetX = 0, mScaledOffsetY = 0, mScaledShift = 0, mScaledSpacingX = 0, mScaledSpacingY = 0;

    struct Binding {
        int index;
        GeneralEffectParam1* param;
    };
    std::vector<Binding> mParams;
    GeneralEffectParam1* param(int index) const;

    bool mRebuild = true;
    bool mBuiltClip = true;
    int mBuiltShape = 0, mBuiltFit = 0, mBuiltTransition = 0;
    PassProgram* mProgram = nullptr;
    uint32_t mVertexBuffer = 0;
    std::vector<RectData> mTiles;
};

} // namespace Core
} // namespace ZKVideoEngine
