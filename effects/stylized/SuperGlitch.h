#pragma once
// "VE_Super_Glitch": distorts the layer with an animated glitch, type 1
// slices shifted sideways with one colour channel split off, any other type
// scan lines bent and tinted. The animation runs on the time multiplied by
// a speed. "data" is [type, speed], or a data file with a "type" track
// ({"value": [{"index": frame, "value": type}, ...]}) and a "speed" track
// ({"index", "value"}). The slice picture holds for 1/36 s of animation
// time at a time.

#include "effects/basic/FullScreenEffect.h"
#include "effects/stylized/FrameTrack.h"

#include <cstdint>
#include <map>

namespace ZKVideoEngine {
namespace Core {

class SuperGlitch : public FullScreenEffect {
public:
    explicit SuperGlitch(RenderLayer* layer);
    SuperGlitch(const SuperGlitch& other);
    ~SuperGlitch() override;

    std::string matchName() const override { return "VE_Super_Glitch"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool hasAnimation() override { return mAnimated; }

    int type() const { return mType; }
    float speed() const { return mSpeed; }

    // Most type changes one data file holds.
    static constexpr size_t kMaxTypes = 60 * 60 * 60 * 24;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void setType(int type);

    bool mAnimated = false;
    std::map<int64_t, int> mTypes;
    FrameTrack mSpeeds;
    int mType = 1;
    float mSpeed = 1;
    double mTime = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
