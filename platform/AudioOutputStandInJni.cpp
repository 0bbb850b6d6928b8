// Natives of com.velmora.standin.AudioOutput: what the audio output stream
// stand-in's callback threads have played, for Java tests and the demo.

#include "OboeStandIn.h"

#include <jni.h>

extern "C" JNIEXPORT void JNICALL Java_com_velmora_standin_AudioOutput_resetCapture(JNIEnv*, jclass) {
    oboe::standin::resetThreadedCapture();
}

extern "C" JNIEXPORT jfloat JNICALL Java_com_velmora_standin_AudioOutput_peak(JNIEnv*, jclass) {
    return oboe::standin::threadedPeak();
}

extern "C" JNIEXPORT jlong JNICALL Java_com_velmora_standin_AudioOutput_soundingFrames(JNIEnv*, jclass) {
    return oboe::standin::threadedSoundingFrames();
}

extern "C" JNIEXPORT jint JNICALL Java_com_velmora_standin_AudioOutput_openStreams(JNIEnv*, jclass) {
    return oboe::standin::openStreams();
}
