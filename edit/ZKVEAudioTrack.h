#pragma once
// The public interface of an audio track: a sound placed on its composite's
// timeline with its fades, volume, pitch and speed.

#include "edit/ZKVETrack.h"

namespace ZKEdit {

class ZKVEResource;

class ZKVEAudioTrack : public ZKVETrack {
public:
    ~ZKVEAudioTrack() override = default;

    virtual void setFadeInDuration(double seconds) = 0;
    virtual void setFadeOutDuration(double seconds) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPitch(float pitch) = 0;
    virtual void setSpeed(float speed) = 0;
    virtual double fadeInDuration() = 0;
    virtual double fadeOutDuration() = 0;
    virtual float volume() = 0;
    virtual float pitch() = 0;
    virtual float speed() = 0;
    virtual const ZKVEResource* resource() = 0;
};

} // namespace ZKEdit
