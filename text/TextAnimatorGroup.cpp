/*
 * Loads a text animation and maps times in seconds onto its frames. Loading reads the rate,
 * length, authored font size and animators, and its result becomes mValid. prepareForTime checks
 * the display window, applies speed and loop, and passes a fractional frame to every animator;
 * prepareForFrame skips that mapping. Both set mVisible, which changed relies on. The display
 * duration starts at 0, so it has to be set before prepareForTime shows anything.
 */
#include "text/TextAnimatorGroup.h"

#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/VeSeconds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

TextAnimatorGroup::TextAnimatorGroup(const std::string& path) {
    char* data = nullptr;
    unsigned long size = 0;
    if (!FileManager::readFile(path, &data, &size)) return;
    rapidjson::Document doc;
    const bool parsed = Json::parse(data, size, doc);
    // Freed whether or not the parse succeeded. The document is read after this, so it must not
    // point into the buffer.
    free(data);
    // A virtual call made during construction runs this class's loadFromJson, not an override in a
    // derived class.
    if (parsed) mValid = loadFromJson(doc);
}

TextAnimatorGroup::TextAnimatorGroup(const rapidjson::Value& value) { mValid = loadFromJson(value); }

// A copy has its own timing but shares the animators, so preparing one group also moves the values
// the other reads. It starts invisible until it is prepared itself, and its log flags start
// cleared.
TextAnimatorGroup::TextAnimatorGroup(const TextAnimatorGroup& other)
    : mValid(other.mValid),
      mVisible(false),
      mDescription(other.mDescription),
      mTextSize(other.mTextSize),
      mLengthInFrames(other.mLengthInFrames),
      mOwnLength(other.mOwnLength),
      mFrameRate(other.mFrameRate),
      mAnimators(other.mAnimators),
      mStartTime(other.mStartTime),
      mDisplayDuration(other.mDisplayDuration),
      mSpeed(other.mSpeed),
      mLoop(other.mLoop) {}

bool TextAnimatorGroup::loadFromJson(const rapidjson::Value& value) {
    if (!value.IsObject()) return false;
    Json::readString(value, "description", mDescription);
    Json::readDouble(value, "fps", mFrameRate);
    // 60 frames at 30 fps give 2 seconds. Without a positive rate the length stays as it was,
    // which prepareForTime handles apart.
    if (Json::readInt64(value, "duration", mLengthInFrames) && mFrameRate > 0) {
        mOwnLength = double(mLengthInFrames) / mFrameRate;
    }
    if (const rapidjson::Value* property = Json::member(value, "text_property")) {
        Json::readInt(*property, "size", mTextSize);
    }
    const rapidjson::Value* animators = Json::member(value, "animator");
    // Fields read above keep their new values even when this fails.
    if (animators == nullptr || !animators->IsArray() || animators->Empty()) return false;
    mAnimators.clear();
    for (size_t i = 0; i < Json::size(*animators); ++i) {
        // An entry that is not an object still takes a place, as an animator without animations.
        mAnimators.push_back(std::make_shared<TextAnimator>(*Json::at(*animators, i)));
    }
    return true;
}

int TextAnimatorGroup::generateAnimationTypes() const {
    int types = 0;
    for (const auto& animator : mAnimators) types |= animator->animationTypes();
    return types;
}

bool TextAnimatorGroup::isVisibleAtTime(double t) const {
    // The window is half open: start 1 and duration 2 show from 1 up to, but not including, 3.
    return mStartTime <= t && t < mStartTime + mDisplayDuration && !mAnimators.empty();
}

void TextAnimatorGroup::prepareForTime(double t) {
    // Outside the window the animators are not evaluated and keep their last values. The negation
    // also sends a NaN time here.
    if (!(mStartTime <= t && t < mStartTime + mDisplayDuration)) {
        mVisible = false;
        return;
    }
    mVisible = !mAnimators.empty();
    if (!mVisible) return;
    // Start 1, speed 2 and t = 4 give x = 6. With an own length of 4 seconds, a loop continues at
    // 2 and a single run holds at 4.
    double x = (t - mStartTime) * double(mSpeed);
    if (!(mOwnLength > 0)) {
        // Without a length (no "fps" or "duration") there is nothing to wrap
        // at: the animation holds its first frame.
        if (!mLoggedNoLength) {
            androidLogW("TextAnimatorGroup(%s): no length; frame 0 is shown", mDescription.c_str());
            mLoggedNoLength = true;
        }
        x = 0;
    } else if (mLoop) {
        x = std::fmod(x, mOwnLength);
    } else {
        // Holding at the full length asks for the frame just past the last one counted from 0,
        // where a number series gives its last entry.
        x = std::min(x, mOwnLength);
    }
    for (const auto& animator : mAnimators) animator->prepareForFloatFrame(x * mFrameRate);
}

// Takes a frame of the group's own, ignoring start, duration, speed and loop, and makes the group
// visible.
void TextAnimatorGroup::prepareForFrame(long frame) {
    mVisible = true;
    for (const auto& animator : mAnimators) animator->prepareForFrame(frame);
}

bool TextAnimatorGroup::changed() {
    // Flags still raised in the animators go unreported while the group is invisible.
    if (!mVisible) return false;
    for (const auto& animator : mAnimators) {
        if (animator->changed()) return true;
    }
    return false;
}

// Replaces the authored rate and length and shows the group for exactly one run. The baked entries
// are not resampled, so a new rate changes how fast they play. Start time and loop are kept.
void TextAnimatorGroup::setFpsAndDuration(double fps, double seconds) {
    mOwnLength = seconds;
    mDisplayDuration = seconds;
    mFrameRate = fps;
    mSpeed = 1;
    mLengthInFrames = VeSeconds2Frames(seconds, fps, true);
}

// A duration of 0 hides the group in prepareForTime until setDuration is called again. The loop
// setting and own length stay.
void TextAnimatorGroup::resetUserData() {
    mStartTime = 0;
    mDisplayDuration = 0;
    mSpeed = 1;
}

float TextAnimatorGroup::sizeRatio(float fontSize) {
    // Text of size 60 on an animation authored at 30 doubles its offsets. The test also keeps a
    // size of 0 out of the division.
    if (mTextSize > 0) return fontSize / float(mTextSize);
    if (!mLoggedNoSize) {
        androidLogW("TextAnimatorGroup(%s): no text size; offsets are taken as authored", mDescription.c_str());
        mLoggedNoSize = true;
    }
    return 1;
}

} // namespace Core
} // namespace ZKVideoEngine
