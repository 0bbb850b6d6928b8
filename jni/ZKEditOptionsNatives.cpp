// Natives of com.velmora.zkedit.ZKEditOptions.

#include "edit/ZKVEOptions.h"
#include "jni/ZKJNIConvert.h"

#include <jni.h>

using ZKEdit::ZKVEOptions;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditOptions_nCreateEditOptions(
    JNIEnv* env, jclass, jint width, jint height, jint fps, jint previewScale, jstring defaultFontFile,
    jboolean enableSourceManager, jint sourceManagerCacheSize) {
    auto* options = new ZKVEOptions(width, height);
    options->setFps(fps);
    options->setPreviewScale(static_cast<ZKEdit::ZKVEPreviewScale>(previewScale));
    std::string font;
    if (zkjni::toStdString(env, defaultFontFile, &font)) options->setDefaultFontFile(font);
    options->setEnableSourceManager(enableSourceManager != JNI_FALSE);
    options->setSourceManagerCacheSize(sourceManagerCacheSize);
    return zkjni::toHandle(options);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditOptions_nDeleteEditOptions(JNIEnv*, jclass, jlong options) {
    delete zkjni::fromHandle<ZKVEOptions>(options);
}

} // extern "C"
