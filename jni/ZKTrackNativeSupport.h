#pragma once
// What the natives of tracks, effects and audio share: a track found from
// (owner, kind, id) and narrowed to the kind a native serves, effect handles
// (always the effect's ZKVEBaseEffect address, whatever family returned it)
// and the lists that travel as long[].
//
// Every lookup answers null for a handle of 0, a null Java string, an owner
// kind other than 1 or 2, an unknown id or a track of another kind, so that
// a native only has to return its failure value on null.

#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVERenderTrack.h"
#include "edit/ZKVETrack.h"
#include "edit/effects/ZKVETrackEffect.h"
#include "jni/ZKJNIConvert.h"
#include "jni/ZKJNIInterface.h"

#include <jni.h>

#include <string>
#include <vector>

namespace ZKEdit {
class ZKMediaTrackImpl;
}

namespace zkjni {
namespace tracks {

inline ZKEdit::ZKVETrack* findTrack(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    std::string id;
    if (owner == 0 || !toStdString(env, trackId, &id)) {
        return nullptr;
    }
    return ve_get_track(owner, kind, id);
}

// Any track but an audio track, as its render-track interface.
inline ZKEdit::ZKVERenderTrack* findVisualTrack(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    ZKEdit::ZKVETrack* track = findTrack(env, owner, kind, trackId);
    if (!track || track->trackType() == ZKEdit::ZKVE_TRACK_AUDIO) {
        return nullptr;
    }
    return dynamic_cast<ZKEdit::ZKVERenderTrack*>(track);
}

inline ZKEdit::ZKVEMediaTrack* findMediaTrack(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    ZKEdit::ZKVETrack* track = findTrack(env, owner, kind, trackId);
    if (!track || track->trackType() != ZKEdit::ZKVE_TRACK_MEDIA) {
        return nullptr;
    }
    return dynamic_cast<ZKEdit::ZKVEMediaTrack*>(track);
}

// Speed, freeze, transition and sound are the media track's own, not yet
// part of its public interface.
ZKEdit::ZKMediaTrackImpl* findMediaTrackImpl(JNIEnv* env, jlong owner, jint kind, jstring trackId);

inline ZKEdit::ZKVEAudioTrack* findAudioTrack(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    ZKEdit::ZKVETrack* track = findTrack(env, owner, kind, trackId);
    if (!track || track->trackType() != ZKEdit::ZKVE_TRACK_AUDIO) {
        return nullptr;
    }
    return dynamic_cast<ZKEdit::ZKVEAudioTrack*>(track);
}

// Effect handles are base-effect addresses: with virtual bases, a family's
// own pointer to the same effect may be another address.
inline jlong effectHandle(ZKEdit::ZKVEBaseEffect* effect) { return toHandle(effect); }

inline ZKEdit::ZKVEBaseEffect* effectOf(jlong handle) {
    return fromHandle<ZKEdit::ZKVEBaseEffect>(handle);
}

// The effect as its family's interface, only when type() says it is of
// that family.
template <class Effect>
Effect* effectAs(jlong handle, ZKEdit::ZKVEEffectType type) {
    ZKEdit::ZKVEBaseEffect* effect = effectOf(handle);
    if (!effect || effect->type() != type) {
        return nullptr;
    }
    return dynamic_cast<Effect*>(effect);
}

// Null for an empty list, never an empty array.
template <class Effect>
jlongArray effectHandles(JNIEnv* env, const std::vector<Effect*>& effects) {
    if (effects.empty()) {
        return nullptr;
    }
    std::vector<jlong> handles;
    handles.reserve(effects.size());
    for (Effect* effect : effects) {
        handles.push_back(effectHandle(effect));
    }
    return toJLongArray(env, handles);
}

inline jboolean toJBoolean(bool value) { return value ? JNI_TRUE : JNI_FALSE; }

} // namespace tracks
} // namespace zkjni
