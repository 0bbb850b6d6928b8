// Natives of com.velmora.zkedit.ZKAudioManager: the edit's mix, reached
// through the borrowed handle of the edit manager's audio manager.

#include "edit/ZKVEAudioManager.h"
#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

// Forwards Java calls about the edit's mix to the ZKVEAudioManager behind a handle: its length and
// position, its output format, stopping it and listing its tracks. Each native tests the handle
// for 0 before it goes through managerOf, so an unset handle makes the setters do nothing and the
// getters answer 0 or null. The macro builds the exported symbol that the VM looks up by class and
// method name, so a rename on one side alone breaks the binding.
#define ZK_AUDIO_MANAGER_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKAudioManager_##name

namespace {

// Converts the handle and tests nothing, so the callers check for 0 first.
ZKVEAudioManager* managerOf(jlong handle) { return fromHandle<ZKVEAudioManager>(handle); }

} // namespace

ZK_AUDIO_MANAGER_NATIVE(void, nSetDuration)(JNIEnv*, jobject, jlong manager, jdouble seconds) {
    if (manager) {
        managerOf(manager)->setDuration(seconds);
    }
}

ZK_AUDIO_MANAGER_NATIVE(jdouble, nDuration)(JNIEnv*, jobject, jlong manager) {
    return manager ? managerOf(manager)->duration() : 0.0;
}

ZK_AUDIO_MANAGER_NATIVE(jdouble, nMaxTrackOutPoint)(JNIEnv*, jobject, jlong manager) {
    return manager ? managerOf(manager)->maxTrackOutPoint() : 0.0;
}

// Calls seek alone; ZKEditManager's nSetCurrentTime sets the edit's time first and then makes this
// same call.
ZK_AUDIO_MANAGER_NATIVE(void, nSeek)(JNIEnv*, jobject, jlong manager, jdouble seconds) {
    if (manager) {
        managerOf(manager)->seek(seconds);
    }
}

ZK_AUDIO_MANAGER_NATIVE(jdouble, nCurrentTime)(JNIEnv*, jobject, jlong manager) {
    return manager ? managerOf(manager)->currentTime() : 0.0;
}

// Sample counts go out as jlong: at 48000 samples a second a 32-bit count would run out after
// about 12.4 hours.
ZK_AUDIO_MANAGER_NATIVE(jlong, nCurrentSamplePosition)(JNIEnv*, jobject, jlong manager) {
    return manager ? static_cast<jlong>(managerOf(manager)->currentSamplePosition()) : 0;
}

ZK_AUDIO_MANAGER_NATIVE(jlong, nRemainSamples)(JNIEnv*, jobject, jlong manager) {
    return manager ? static_cast<jlong>(managerOf(manager)->remainSamples()) : 0;
}

ZK_AUDIO_MANAGER_NATIVE(jdouble, nOutputSampleRate)(JNIEnv*, jobject, jlong manager) {
    return manager ? static_cast<jdouble>(managerOf(manager)->outputSampleRate()) : 0.0;
}

ZK_AUDIO_MANAGER_NATIVE(jint, nOutputChannelCount)(JNIEnv*, jobject, jlong manager) {
    return manager ? managerOf(manager)->outputChannelCount() : 0;
}

ZK_AUDIO_MANAGER_NATIVE(void, nStop)(JNIEnv*, jobject, jlong manager) {
    if (manager) {
        managerOf(manager)->stop();
    }
}

// Track handles, as every other native takes them; null without a track.
ZK_AUDIO_MANAGER_NATIVE(jlongArray, nTracks)(JNIEnv* env, jobject, jlong manager) {
    if (!manager) {
        return nullptr;
    }
    std::vector<ZKVEAudioTrack*> tracks = managerOf(manager)->tracks();
    // A mix with no tracks gives null, not an empty array, so Java tests for null before it reads
    // the length.
    if (tracks.empty()) {
        return nullptr;
    }
    std::vector<jlong> handles;
    handles.reserve(tracks.size());
    for (ZKVEAudioTrack* track : tracks) {
        handles.push_back(trackHandle(track));
    }
    return toJLongArray(env, handles);
}
