#pragma once
// The sound of a media track: owns the audio track the media track
// registered with the edit audio manager and forwards to it.

#include "edit/ZKVEAudio.h"

namespace ZKEdit {

class ZKAudioTrackImpl;

class ZKMediaAudio : public ZKVEAudio {
public:
    // Takes the track over; it is deleted with this view.
    explicit ZKMediaAudio(ZKAudioTrackImpl* track) : mTrack(track) {}
    ~ZKMediaAudio() override;

    void setEnable(bool enable) override;
    void setFadeInDuration(double seconds) override;
    void setFadeOutDuration(double seconds) override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    bool enabled() override;
    double fadeInDuration() override;
    double fadeOutDuration() override;
    float volume() override;
    float pitch() override;

    ZKAudioTrackImpl* audioTrack() const { return mTrack; }

private:
    ZKAudioTrackImpl* mTrack;
};

} // namespace ZKEdit
