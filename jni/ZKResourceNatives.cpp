// Natives of com.velmora.zkedit.ZKResource.

#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEResource.h"
#include "jni/ZKJNIConvert.h"

#include <jni.h>

using namespace ZKEdit;

namespace {

const ZKVEResource* resourceOf(jlong handle) {
    return zkjni::fromHandle<ZKVEResource>(handle);
}

} // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKResource_nCreate(JNIEnv* env, jclass, jstring path, jint type) {
    std::string file;
    if (!zkjni::toStdString(env, path, &file)) return 0;
    // Invalid resources are handed out too; Java asks nIsValid.
    return zkjni::toHandle(new ZKVEResource(static_cast<ZKVEResourceType>(type), file));
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKResource_nCreateWithComposite(JNIEnv* env, jclass, jlong manager,
                                                                               jstring compositeId) {
    auto* m = zkjni::fromHandle<ZKVEEditManager>(manager);
    std::string id;
    if (!m || !zkjni::toStdString(env, compositeId, &id)) return 0;
    ZKVEComposite* composite = m->composite(id);
    if (!composite) return 0;
    return zkjni::toHandle(new ZKVEResource(composite));
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKResource_nDelete(JNIEnv*, jclass, jlong resource) {
    delete zkjni::fromHandle<ZKVEResource>(resource);
}

JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKResource_nIsValid(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return (r && r->isValid()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_velmora_zkedit_ZKResource_nResourceType(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? static_cast<jint>(r->resourceType()) : 0;
}

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKResource_nResourcePath(JNIEnv* env, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? zkjni::toJString(env, r->resourcePath()) : nullptr;
}

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKResource_nPackageUUid(JNIEnv* env, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? zkjni::toJString(env, r->packageUUid()) : nullptr;
}

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKResource_nDescription(JNIEnv* env, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? zkjni::toJString(env, r->description()) : nullptr;
}

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKResource_nCompositeId(JNIEnv* env, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? zkjni::toJString(env, r->compositeId()) : nullptr;
}

JNIEXPORT jintArray JNICALL Java_com_velmora_zkedit_ZKResource_nSize(JNIEnv* env, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? zkjni::toJSize(env, r->width(), r->height()) : nullptr;
}

JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKResource_nDuration(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? r->duration() : 0.0;
}

JNIEXPORT jint JNICALL Java_com_velmora_zkedit_ZKResource_nFileType(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? static_cast<jint>(r->fileType()) : 0;
}

JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKResource_nSampleRate(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? r->sampleRate() : 0.0;
}

JNIEXPORT jint JNICALL Java_com_velmora_zkedit_ZKResource_nChannels(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? r->channels() : 0;
}

JNIEXPORT jint JNICALL Java_com_velmora_zkedit_ZKResource_nTextureId(JNIEnv*, jclass, jlong resource) {
    const ZKVEResource* r = resourceOf(resource);
    return r ? static_cast<jint>(r->textureId()) : 0;
}

} // extern "C"
