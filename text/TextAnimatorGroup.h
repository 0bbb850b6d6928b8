#pragma once
// One text animation as exported from a motion-graphics tool: a frame rate,
// a length in frames, the font size it was authored at and its animators.
// The group maps a time in seconds onto its own frames (start time, display
// duration, speed, loop) and has every animator evaluate at that frame.
//
// Copies share the animators: a copy keeps them alive for as long as it
// lives, so it may outlive the group it was copied from.

#include "text/TextAnimator.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class TextAnimatorGroup {
public:
    explicit TextAnimatorGroup(const std::string& path);
    explicit TextAnimatorGroup(const rapidjson::Value& value);
    TextAnimatorGroup(const TextAnimatorGroup& other);
    TextAnimatorGroup& operator=(const TextAnimatorGroup&) = delete;
    virtual ~TextAnimatorGroup() = default;

    virtual bool loadFromJson(const rapidjson::Value& value);

    bool isValid() const { return mValid; }
    bool isVisible() const { return mVisible; }
    int textSize() const { return mTextSize; }
    const std::string& name() const { return mDescription; }
    int64_t frame() const { return mLengthInFrames; }
    float frameRate() const { return float(mFrameRate); }
    double ownLength() const { return mOwnLength; }
    std::vector<std::shared_ptr<TextAnimator>> animations() const { return mAnimators; }

    int generateAnimationTypes() const;
    void prepareForTime(double seconds);
    bool isVisibleAtTime(double seconds) const;
    void prepareForFrame(long frame);
    bool changed();

    void setLoop(bool loop) { mLoop = loop; }
    void setStartTime(double seconds) { mStartTime = seconds; }
    void setDuration(double seconds) { mDisplayDuration = seconds; }
    void setSpeed(float speed) { mSpeed = speed; }
    void setFpsAndDuration(double fps, double seconds);
    void resetUserData();

    // How much offsets authored at the group's text size scale on a text of
    // fontSize: fontSize / text size, or 1 when the group gives no size.
    float sizeRatio(float fontSize);

private:
    bool mValid = false;
    bool mVisible = false;
    std::string mDescription;
    int mTextSize = 0;
    int64_t mLengthInFrames = 0;
    double mOwnLength = 0;
    double mFrameRate = 0;
    std::vector<std::shared_ptr<TextAnimator>> mAnimators;
    double mStartTime = 0;
    double mDisplayDuration = 0;
    float mSpeed = 1;
    bool mLoop = true;
    // A log line for a zero size or length is written once per group.
    bool mLoggedNoSize = false;
    bool mLoggedNoLength = false;
};

} // namespace Core
} // namespace ZKVideoEngine
