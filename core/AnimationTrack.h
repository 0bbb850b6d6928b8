#pragma once
// One animated thing inside an AnimationClip: it spans [start, start + duration)
// in the clip's time unit and applies its animation when the clip ticks.

#include <string>

namespace ZKVideoEngine {
namespace Core {

class AnimationTrack {
public:
    // The user data is the host's; the track never frees it.
    AnimationTrack(const std::string& name, void* userData);
    virtual void update(float localTime) = 0;
    virtual ~AnimationTrack();

    void* getUserData() const { return mUserData; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    // A clip reads these when the track is added or removed; after changing
    // them on a track already in a clip, call the clip's calculateTimes().
    float getDuration() const { return mDuration; }
    void setDuration(float duration) { mDuration = duration; }
    float getStartTime() const { return mStartTime; }
    void setStartTime(float startTime) { mStartTime = startTime; }

private:
    void* mUserData;
    std::string mName;
    float mDuration = 0.f;
    float mStartTime = 0.f;
};

} // namespace Core
} // namespace ZKVideoEngine
