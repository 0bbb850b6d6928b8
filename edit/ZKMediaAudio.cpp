/*
 * Hands every setting and query straight to one audio track and keeps no value itself, so both
 * always agree.
 */
#include "edit/ZKMediaAudio.h"

#include "edit/ZKAudioTrackImpl.h"

namespace ZKEdit {

// Pointers obtained from audioTrack() end with this object.
ZKMediaAudio::~ZKMediaAudio() { delete mTrack; }

// None of these calls tests mTrack, so the constructor must be given a real track.
void ZKMediaAudio::setEnable(bool enable) { mTrack->setEnable(enable); }
void ZKMediaAudio::setFadeInDuration(double seconds) { mTrack->setFadeInDuration(seconds); }
void ZKMediaAudio::setFadeOutDuration(double seconds) { mTrack->setFadeOutDuration(seconds); }
void ZKMediaAudio::setVolume(float volume) { mTrack->setVolume(volume); }
void ZKMediaAudio::setPitch(float pitch) { mTrack->setPitch(pitch); }
bool ZKMediaAudio::enabled() { return mTrack->enabled(); }
double ZKMediaAudio::fadeInDuration() { return mTrack->fadeInDuration(); }
double ZKMediaAudio::fadeOutDuration() { return mTrack->fadeOutDuration(); }
float ZKMediaAudio::volume() { return mTrack->volume(); }
float ZKMediaAudio::pitch() { return mTrack->pitch(); }

} // namespace ZKEdit
