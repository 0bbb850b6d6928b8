// Natives of com.velmora.zkedit.ZKTrack that read and set the attributes
// of text tracks. Text tracks have no public interface in this tree yet, so
// every one of them answers as a lookup that found nothing.

#include <jni.h>

#define ZK_TEXT_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKTrack_##name

ZK_TEXT_NATIVE(jstring, nContent)(JNIEnv*, jobject, jlong, jint, jstring) { return nullptr; }
ZK_TEXT_NATIVE(void, nSetContent)(JNIEnv*, jobject, jlong, jint, jstring, jstring) {}
ZK_TEXT_NATIVE(jfloat, nStrokeWidth)(JNIEnv*, jobject, jlong, jint, jstring) { return 0.f; }
ZK_TEXT_NATIVE(void, nSetStrokeWidth)(JNIEnv*, jobject, jlong, jint, jstring, jfloat) {}
ZK_TEXT_NATIVE(jfloat, nFontSize)(JNIEnv*, jobject, jlong, jint, jstring) { return 0.f; }
ZK_TEXT_NATIVE(void, nSetFontSize)(JNIEnv*, jobject, jlong, jint, jstring, jfloat) {}
ZK_TEXT_NATIVE(jint, nTracking)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(void, nSetTracking)(JNIEnv*, jobject, jlong, jint, jstring, jint) {}
ZK_TEXT_NATIVE(jstring, nFontFile)(JNIEnv*, jobject, jlong, jint, jstring) { return nullptr; }
ZK_TEXT_NATIVE(void, nSetFontFile)(JNIEnv*, jobject, jlong, jint, jstring, jstring) {}
ZK_TEXT_NATIVE(jint, nStrokeStyle)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(void, nSetStrokeStyle)(JNIEnv*, jobject, jlong, jint, jstring, jint) {}
ZK_TEXT_NATIVE(jint, nTextDirection)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(void, nSetTextDirection)(JNIEnv*, jobject, jlong, jint, jstring, jint) {}
ZK_TEXT_NATIVE(jint, nAlignment)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(void, nSetAlignment)(JNIEnv*, jobject, jlong, jint, jstring, jint) {}
ZK_TEXT_NATIVE(void, nSetFillColor)(JNIEnv*, jobject, jlong, jint, jstring, jfloat, jfloat, jfloat) {}
ZK_TEXT_NATIVE(void, nSetStrokeColor)(JNIEnv*, jobject, jlong, jint, jstring, jfloat, jfloat, jfloat) {}
ZK_TEXT_NATIVE(jboolean, nSetBubble)(JNIEnv*, jobject, jlong, jint, jstring, jstring) { return JNI_FALSE; }
ZK_TEXT_NATIVE(void, nRemoveBubble)(JNIEnv*, jobject, jlong, jint, jstring) {}
ZK_TEXT_NATIVE(jboolean, nSetTextStyle)(JNIEnv*, jobject, jlong, jint, jstring, jstring) { return JNI_FALSE; }
ZK_TEXT_NATIVE(void, nResetTextStyle)(JNIEnv*, jobject, jlong, jint, jstring) {}
ZK_TEXT_NATIVE(jlong, nBubbleResource)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(jlong, nStyleResource)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(jlong, nAddTextAnimation)(JNIEnv*, jobject, jlong, jint, jstring, jstring, jint) { return 0; }
ZK_TEXT_NATIVE(jlong, nAddTextAnimationByCopy)(JNIEnv*, jobject, jlong, jint, jstring, jlong, jint) { return 0; }
ZK_TEXT_NATIVE(jboolean, nRemoveTextAnimation)(JNIEnv*, jobject, jlong, jint, jstring, jstring) { return JNI_FALSE; }
ZK_TEXT_NATIVE(jint, nNumTextAnimations)(JNIEnv*, jobject, jlong, jint, jstring) { return 0; }
ZK_TEXT_NATIVE(jlong, nGetTextAnimation)(JNIEnv*, jobject, jlong, jint, jstring, jstring) { return 0; }
ZK_TEXT_NATIVE(jlongArray, nGetTextAnimations)(JNIEnv*, jobject, jlong, jint, jstring) { return nullptr; }
