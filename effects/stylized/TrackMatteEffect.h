#pragma once
// "VE_TrackMatte": cuts a layer's picture with a matte taken from a picture
// or video file: each pixel keeps the layer's colour and its alpha times a
// factor read from the matte at the same place (luma or alpha, straight or
// inverted). The matte is a source of the renderer played at the layer's
// time, so a video matte runs in step with the layer. Made by code (the
// edit model), never by name.

#include "engine/render/RenderEffect.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class RenderAVLayer;

class TrackMatteEffect : public RenderEffect {
public:
    enum MatteType { Luma = 0, LumaInverted = 1, Alpha = 2, AlphaInverted = 3 };

    explicit TrackMatteEffect(RenderLayer* layer);
    TrackMatteEffect(RenderManager* manager, bool useNewDestination);
    // The matte type and file only; the copy makes its own source and program.
    TrackMatteEffect(const TrackMatteEffect& other);
    TrackMatteEffect& operator=(const TrackMatteEffect&) = delete;
    ~TrackMatteEffect() override;

    void setMatteFile(const std::string& path);
    void setMatteType(int type);
    int matteType() const { return mMatteType; }
    const std::string& matteFile() const { return mMatteFile; }
    // The fragment stage for the current type.
    std::string getFragmentFunction() const;
    // The source the matte is read from; null before the first frame or
    // when the renderer could not make one.
    AVSource* matteSource() const;

    std::string matchName() const override { return "VE_TrackMatte"; }
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) override;

private:
    ShaderSource shaderSource() const;
    RenderAVLayer* avLayer() const;
    TimeUnit matteTime(const TimeUnit& time) const;
    void removeMatteSource();

    PassProgram mProgram{[this] { return shaderSource(); }};
    PassQuad mQuad{PassQuad::Fan};
    // The renderer owns the source; it is found by its key each time, so a
    // renderer that went first leaves nothing dangling here.
    std::string mSourceKey;
    std::string mMatteFile;
    bool mReload = true;
    int mMatteType = Luma;
    // No source could be made: the matte is transparent until the file changes.
    bool mUnmatted = false;
};

} // namespace Core
} // namespace ZKVideoEngine
