#include "text/AnimateDocument.h"

#include "core/Json.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

AnimateDocument::AnimateDocument(const rapidjson::Value& object) {
    const rapidjson::Value* values = Json::member(object, "value");
    if (values == nullptr || !values->IsArray()) return;
    int64_t key = 0;
    std::string text;
    for (size_t i = 0; i < Json::size(*values); ++i) {
        const rapidjson::Value& element = *Json::at(*values, i);
        // An element without a key or a text repeats the one before it.
        Json::readInt64(element, "index", key);
        Json::readString(element, "value", text);
        mKeys.emplace(key, text); // a key already present keeps its first text
    }
    if (mKeys.empty()) return;
    mChanged = true;
    mText = mKeys.begin()->second;
    mAnimated = mKeys.size() >= 2;
}

void AnimateDocument::update(int64_t frame) {
    if (mKeys.empty()) return;
    auto it = mKeys.upper_bound(frame);
    if (it != mKeys.begin()) --it;
    if (it->second == mText) return;
    mText = it->second;
    mChanged = true;
}

void AnimateDocument::prepareForFrame(long frame) {
    if (mAnimated) update(frame);
}

void AnimateDocument::prepareForFloatFrame(double frame) {
    if (!mAnimated) return;
    // Frames beyond the 64-bit range (or not a number) clamp to its ends.
    const double t = std::trunc(frame);
    const int64_t f = !(t > -9.2e18) ? INT64_MIN : (t < 9.2e18 ? int64_t(t) : INT64_MAX);
    update(f);
}

void AnimateDocument::setContent(const std::string& text) {
    mKeys.clear();
    mAnimated = false;
    mChanged = true;
    mText = text;
}

} // namespace Core
} // namespace ZKVideoEngine
