#pragma once
// What a text source asks of the provider that lays out and draws its text:
// frames by time, the provider's own texture, the rectangle of the drawn
// text, whether anything changed since the last frame, the timing of its
// animations and the user's overrides. The text subsystem implements it.

#include "core/Rect.h"
#include "media/BaseVideoSourceProvider.h"

namespace ZKVideoEngine {
namespace Core {

class UserTextData;

class TextSourceProvider : public BaseVideoSourceProvider {
public:
    // The texture a text provider hands out is its own.
    bool ownTexture() override { return true; }
    ColorFormat outputColorFormat() override { return ColorFormat::RGBA; }

    // The rectangle of the drawn text in layer space.
    virtual Rect getTextRect() = 0;
    // Anything was flagged for rebuilding since the last frame.
    virtual bool changed() = 0;
    // Gives every text animation group this rate and duration (seconds).
    virtual void setAnimationGroupTime(double fps, double duration) = 0;
    // Applies the user's overrides; null is ignored.
    virtual void setUserTextData(const UserTextData* data) = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
