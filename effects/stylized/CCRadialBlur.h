#pragma once
// "CC Radial Blur": blurs the layer along lines through a centre (zoom
// types 1 fading-less, 2 fading, 3 both ways) or along circles around it
// (rotation types 5, 6 both ways, 7 fading). Parameters: 1 type, 2 amount,
// 3 quality (1 .. 100: samples per pixel of path, raised to 1.5), 4 centre
// in layer pixels at full size. Any other type draws the picture as it is.
// The program is generated per type; the samples of one pixel are capped,
// so a large amount spreads them further apart instead of taking longer.
// From quality kPassQuality on, where the walk samples its path about once a
// pixel, the same blur is drawn as kPasses passes of a few taps each
// (passTapCount), turns or zooms given as uniforms, which compose into the
// product of their counts of samples spread evenly along the path (a fade
// as one step per tap of the last pass). Zooms whose path runs nearly into the centre keep the walk.

#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

#include <functional>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLRenderDestination;

class CCRadialBlur : public GeneralFullScreenEffect {
public:
    explicit CCRadialBlur(RenderLayer* layer);
    CCRadialBlur(const CCRadialBlur& other);
    ~CCRadialBlur() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    int type() const { return mType; }
    float amount() const { return mAmount; }
    float quality() const { return mQuality; }

    static constexpr float kMinQuality = 1;
    static constexpr float kMaxQuality = 100;
    // Most samples one pixel takes along its path.
    static constexpr int kMaxSamples = 256;

    static constexpr float kPassQuality = 75;
    static constexpr int kPasses = 3;
    static constexpr int kPassTaps = 8;
    // A turn's last pass, drawn in the main program: its 8 x 8 x 4 composed
    // samples are as many as the walk's most.
    static constexpr int kTurnLastPassTaps = 4;
    // Taps of pass `pass` of a blur of `type`.
    static int passTapCount(int type, int pass);

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    // The taps (a, b, weight) of each pass, reading at
    // centre + [a -b; b a] (pos - centre); empty when the walk draws.
    std::vector<std::vector<float>> passTaps() const;
    // Whether the last frame was drawn by the passes rather than the walk.
    bool drewByPasses() const { return mPassed; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;
    PassTextures extraTextures(GLTexture input, const TimeUnit& time) override;

private:
    void loadParams();
    static std::function<ShaderSource()> passSource();

    // Decides this frame's form: the passes' taps and the parts of the
    // layer's plane their intermediate pictures cover, or the walk.
    void planPasses();

    struct Region {
        Vec2 origin;
        Vec2i size;
    };
    PassProgram mPass;
    PassQuad mPassQuad{PassQuad::Fan};
    GLRenderDestination* mPassPictures[2] = {};
    std::vector<std::vector<float>> mPlan;
    std::vector<Region> mRegions;
    // Whether the program holds the passes' last step.
    bool mPassed = false;
    Vec2 mPassedOrigin;
    Vec2 mPassedSize;

    GeneralEffectParam1* mParams[4] = {};
    int mType = 6;
    float mAmount = 0;
    float mQuality = 10;
    Vec2 mCentre;
    float mLoggedQuality = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
