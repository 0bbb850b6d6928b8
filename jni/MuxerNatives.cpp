// Natives of Muxer: the application's encoder thread feeds its H.264 output
// into the export's MP4 file through these while nStartRender runs.

#include "core/Log.h"
#include "jni/ZKJNIConvert.h"
#include "media/FFMuxer.h"

#include <jni.h>

#include <string>

namespace {

// The bytes of a direct buffer, or null (logged) for a buffer that is not
// direct or holds fewer bytes than the caller claims.
const uint8_t* directBytes(JNIEnv* env, jobject buffer, jint size, const char* what) {
    if (buffer == nullptr || size <= 0) {
        androidLogE("Muxer: %s: no data", what);
        return nullptr;
    }
    void* address = env->GetDirectBufferAddress(buffer);
    const jlong capacity = env->GetDirectBufferCapacity(buffer);
    if (address == nullptr || capacity < 0) {
        androidLogE("Muxer: %s: the buffer is not direct", what);
        return nullptr;
    }
    if (jlong(size) > capacity) {
        androidLogE("Muxer: %s: %d bytes claimed in a buffer of %lld", what, size, static_cast<long long>(capacity));
        return nullptr;
    }
    return static_cast<const uint8_t*>(address);
}

} // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_Muxer_nInitMuxer(JNIEnv* env, jclass, jstring path) {
    std::string file;
    if (!zkjni::toStdString(env, path, &file)) return 0;
    return zkjni::toHandle(new FFMuxer(file.c_str()));
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_Muxer_nAddVideoTrack(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_Muxer_nSetVideoExtraData(JNIEnv* env, jclass, jlong handle,
                                                                       jobject data, jint size) {
    auto* muxer = zkjni::fromHandle<FFMuxer>(handle);
    if (muxer == nullptr) return;
    // One header per file: a second configuration is refused, not written again.
    if (muxer->haveHeader()) {
        androidLogE("Muxer: the header is written already; the new codec configuration is refused");
        return;
    }
    const uint8_t* bytes = directBytes(env, data, size, "codec configuration");
    if (bytes == nullptr) return;
    if (muxer->setVideoExtraData(bytes, static_cast<unsigned>(size))) muxer->writeHeader();
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_Muxer_nWriteVideoFrame(JNIEnv* env, jclass, jlong handle,
                                                                     jobject data, jint size, jboolean keyFrame,
                                                                     jlong presentationTimeUs) {
    auto* muxer = zkjni::fromHandle<FFMuxer>(handle);
    if (muxer == nullptr) return;
    const uint8_t* bytes = directBytes(env, data, size, "video packet");
    if (bytes == nullptr) return;
    muxer->writeVideoFrame(bytes, size, keyFrame != JNI_FALSE, presentationTimeUs);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_Muxer_nRelease(JNIEnv*, jclass, jlong handle) {
    delete zkjni::fromHandle<FFMuxer>(handle);
}

} // extern "C"
