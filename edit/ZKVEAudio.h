#pragma once
// The public view of a media track's sound: its switch and its levels; the
// media track keeps its timing and speed.

#include "edit/ZKVENoneCopyable.h"

namespace ZKEdit {

class ZKVEAudio : public ZKVENoneCopyable {
public:
    ~ZKVEAudio() override = default;

    virtual void setEnable(bool enable) = 0;
    virtual void setFadeInDuration(double seconds) = 0;
    virtual void setFadeOutDuration(double seconds) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPitch(float pitch) = 0;
    virtual bool enabled() = 0;
    virtual double fadeInDuration() = 0;
    virtual double fadeOutDuration() = 0;
    virtual float volume() = 0;
    virtual float pitch() = 0;
};

} // namespace ZKEdit
