/*
 * Ties native threads to the Java VM and carries calls both ways. JNI_OnLoad builds the shared
 * instance, whose constructor makes the thread key, fetches an environment and then takes the
 * class loader, each step relying on the one before. Later getEnv answers from the calling
 * thread's slot and turns to cacheEnv when that is empty, while the slot's destructor undoes an
 * attachment made there. The export bridge keeps its own VM pointer, environment and attachment
 * flag apart from that slot; its order is setJavaUpdater, prepareDelegate, the reports, then
 * removeJavaUpdater.
 */
#include "jni/ZKJNIInterface.h"

#include "core/Log.h"
#include "edit/ZKVEComposite.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVETrackGroup.h"
#include "jni/ZKJNIConvert.h"

#include <cstdarg>
#include <mutex>

ZKJNIInterface* ZKJNIInterface::kGlobalSharedInterface = nullptr;
pthread_key_t ZKJNIInterface::kGlobalJavaVMThreadKey;

namespace {

constexpr jint kJNIVersion = JNI_VERSION_1_6;
constexpr const char* kLoaderClass = "com/velmora/zkedit/ZKTrack";

// What the thread key holds: the thread's environment and whether the library
// attached the thread (only those are detached when the thread ends).
struct ThreadEnv {
    JavaVM* vm;
    JNIEnv* env;
    bool attachedHere;
};

// The key is static while the constructor is public, so a second instance must reuse the first
// key: a new one would hide the entries already stored under the old.
std::once_flag gKeyOnce;

// Runs when a thread with a non-null slot exits. The slot owns its ThreadEnv, so the entry is
// freed here whether or not the thread has to be detached.
void threadEnded(void* value) {
    auto* entry = static_cast<ThreadEnv*>(value);
    if (!entry) return;
    // A thread left attached keeps its Java Thread object and its VM
    // resources alive after the native thread is gone.
    if (entry->attachedHere && entry->vm) entry->vm->DetachCurrentThread();
    delete entry;
}

// Each kind is cast to its own type first and then converted to ZKVEComposite, because that
// conversion may shift the address. The kind must therefore match the object behind the handle; a
// non-zero handle is used as it is, so the object must still be alive.
ZKEdit::ZKVEComposite* ownerComposite(jlong owner, jint kind) {
    if (owner == 0) return nullptr;
    switch (kind) {
    case ZKJNI_OWNER_EDIT_MANAGER:
        return zkjni::fromHandle<ZKEdit::ZKVEEditManager>(owner);
    case ZKJNI_OWNER_COMPOSITE:
        return zkjni::fromHandle<ZKEdit::ZKVEComposite>(owner);
    default:
        return nullptr;
    }
}

} // namespace

ZKJNIInterface::ZKJNIInterface(JavaVM* vm) : mVM(vm) {
    // The key has to exist before getEnv on the next line, which reads it at once.
    std::call_once(gKeyOnce, [] { pthread_key_create(&kGlobalJavaVMThreadKey, threadEnded); });
    getEnv();
    takeClassLoader();
}

ZKJNIInterface::~ZKJNIInterface() {
    JNIEnv* env = getEnv();
    if (env && mClassLoader) env->DeleteGlobalRef(mClassLoader);
    mClassLoader = nullptr;
}

void ZKJNIInterface::createGlobalJNIInterface(JavaVM* vm) {
    if (kGlobalSharedInterface || !vm) return;
    kGlobalSharedInterface = new ZKJNIInterface(vm);
}

ZKJNIInterface* ZKJNIInterface::shared() {
    return kGlobalSharedInterface;
}

// Must run where FindClass can see the application's classes, as it can inside JNI_OnLoad. On a
// thread that native code attached, FindClass searches the system loader instead, which is why the
// loader is kept for later.
void ZKJNIInterface::takeClassLoader() {
    JNIEnv* env = getEnv();
    if (!env) return;
    jclass anchor = env->FindClass(kLoaderClass);
    if (!anchor) {
        // Without the application's classes there is no loader to keep;
        // findCustomClass then falls back to FindClass.
        env->ExceptionClear();
        androidLogD("ERROR: class '%s' not found, no class loader kept\n", kLoaderClass);
        return;
    }
    jclass classClass = env->GetObjectClass(anchor);
    jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getLoader ? env->CallObjectMethod(anchor, getLoader) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        loader = nullptr;
    }
    if (loader) {
        // A local reference dies with the current native call and belongs to one thread; the
        // global one lets findCustomClass use the loader later from other threads.
        mClassLoader = env->NewGlobalRef(loader);
        env->DeleteLocalRef(loader);
    }
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(anchor);
}

JNIEnv* ZKJNIInterface::getEnv() {
    auto* entry = static_cast<ThreadEnv*>(pthread_getspecific(kGlobalJavaVMThreadKey));
    if (entry && entry->env) return entry->env;
    return cacheEnv();
}

JNIEnv* ZKJNIInterface::cacheEnv() {
    if (!mVM) return nullptr;
    JNIEnv* env = nullptr;
    bool attached = false;
    jint rc = mVM->GetEnv(reinterpret_cast<void**>(&env), kJNIVersion);
    if (rc == JNI_EDETACHED) {
        // Attaching makes a Java Thread for this native thread, so the flag set next must reach
        // the slot for threadEnded to undo it.
        if (mVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) return nullptr;
        attached = true;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    auto* entry = static_cast<ThreadEnv*>(pthread_getspecific(kGlobalJavaVMThreadKey));
    if (!entry) {
        entry = new ThreadEnv{mVM, env, attached};
        pthread_setspecific(kGlobalJavaVMThreadKey, entry);
    } else {
        entry->env = env;
        // The flag may turn true but not back to false. After a first call that attached, GetEnv
        // succeeds and attached is false, yet true || false keeps the duty to detach.
        entry->attachedHere = entry->attachedHere || attached;
    }
    return env;
}

jclass ZKJNIInterface::findCustomClass(const char* name, JNIEnv* env) {
    if (!env) env = getEnv();
    if (!env || !name) return nullptr;
    // JNI allows very few calls while an exception is pending, so the lookup stops here instead of
    // loading a class on top of it.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        androidLogD("ERROR: exception pending on entry to FindMesosClass()\n");
        return nullptr;
    }
    if (!mClassLoader) {
        jclass found = env->FindClass(name);
        if (!found) {
            env->ExceptionClear();
            return nullptr;
        }
        jclass global = static_cast<jclass>(env->NewGlobalRef(found));
        env->DeleteLocalRef(found);
        return global;
    }
    // loadClass expects a binary name with dots where FindClass takes slashes:
    // "com/velmora/zkedit/ZKTrack" becomes "com.velmora.zkedit.ZKTrack".
    std::string dotted(name);
    for (char& c : dotted) {
        if (c == '/') c = '.';
    }
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (!loaderClass) {
        env->ExceptionClear();
        return nullptr;
    }
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    jstring jname = zkjni::toJString(env, dotted);
    if (!loadClass || !jname || env->ExceptionCheck()) {
        env->ExceptionClear();
        androidLogD("ERROR: unable to convert '%s' to string\n", dotted.c_str());
        if (jname) env->DeleteLocalRef(jname);
        env->DeleteLocalRef(loaderClass);
        return nullptr;
    }
    auto* loaded = static_cast<jclass>(env->CallObjectMethod(mClassLoader, loadClass, jname));
    jclass global = nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        androidLogD("ERROR: unable to load class '%s' from %p\n", name, static_cast<void*>(mClassLoader));
    } else if (loaded) {
        global = static_cast<jclass>(env->NewGlobalRef(loaded));
    }
    // On a thread attached from native code, local references last until it detaches, so repeated
    // lookups would pile them up without these deletions.
    if (loaded) env->DeleteLocalRef(loaded);
    env->DeleteLocalRef(jname);
    env->DeleteLocalRef(loaderClass);
    return global;
}

// ---- resolvers ----

ZKEdit::ZKVETrackGroup* ve_get_group(jlong owner, jint kind, const std::string& groupId) {
    ZKEdit::ZKVEComposite* composite = ownerComposite(owner, kind);
    return composite ? composite->group(groupId) : nullptr;
}

ZKEdit::ZKVETrack* ve_get_track(jlong owner, jint kind, const std::string& trackId) {
    ZKEdit::ZKVEComposite* composite = ownerComposite(owner, kind);
    return composite ? composite->track(trackId) : nullptr;
}

ZKGroupAndTrack ve_get_group_and_track(jlong owner, jint kind, const std::string& groupId,
                                       const std::string& trackId) {
    // Starts as two nulls. A known group with an unknown track id returns the group and a null
    // track, so callers have to check both fields.
    ZKGroupAndTrack found;
    ZKEdit::ZKVEComposite* composite = ownerComposite(owner, kind);
    if (!composite) return found;
    found.group = composite->group(groupId);
    if (found.group) found.track = composite->track(trackId);
    return found;
}

// ---- library entry ----

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
    ZKJNIInterface::createGlobalJNIInterface(vm);
    // The VM refuses to load the library if it does not support the version returned here; the
    // GetEnv calls ask for the same one.
    return kJNIVersion;
}

// ---- export-progress bridge ----

ZKRenderDelegateJavaBridge::~ZKRenderDelegateJavaBridge() {
    removeJavaUpdater();
}

void ZKRenderDelegateJavaBridge::setJavaUpdater(JNIEnv* env, jobject updater) {
    if (!env || !updater) return;
    env->GetJavaVM(&mVM);
    // The old global reference can go first even if updater is the same Java object, since the
    // caller's reference is a separate one that keeps it alive.
    if (mUpdater) env->DeleteGlobalRef(mUpdater);
    mUpdater = env->NewGlobalRef(updater);
}

// Binds the bridge to the calling thread: the environment stored here serves the later reports and
// is valid on this thread alone. Call it again after setting another updater, because the method
// ids are looked up from the updater's class here.
void ZKRenderDelegateJavaBridge::prepareDelegate() {
    if (!mVM || !mUpdater) return;
    JNIEnv* env = nullptr;
    jint rc = mVM->GetEnv(reinterpret_cast<void**>(&env), kJNIVersion);
    if (rc == JNI_EDETACHED) {
        if (mVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) return;
        // Stays set if the bridge is prepared again: GetEnv then returns JNI_OK and skips this
        // branch, but the attachment is still the bridge's to undo.
        mAttachedHere = true;
    } else if (rc != JNI_OK) {
        return;
    }
    mEnv = env;
    jclass cls = env->GetObjectClass(mUpdater);
    if (!cls) return;
    if (mUpdaterClass) env->DeleteGlobalRef(mUpdaterClass);
    mUpdaterClass = static_cast<jclass>(env->NewGlobalRef(cls));
    mRenderStarted = env->GetMethodID(cls, "renderStarted", "()V");
    mRenderUpdate = env->GetMethodID(cls, "renderUpdate", "(F)V");
    mRenderEnd = env->GetMethodID(cls, "renderEnd", "(I)V");
    mRenderCanceled = env->GetMethodID(cls, "renderCanceled", "()V");
    // A listener without one of the methods leaves a NoSuchMethodError behind.
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(cls);
}

// The arguments after method must match its Java signature, as nothing checks them. Before
// preparation, after removal or with a null method id the report is dropped silently.
void ZKRenderDelegateJavaBridge::callVoid(jmethodID method, ...) {
    if (!ready() || !method) return;
    va_list args;
    va_start(args, method);
    mEnv->CallVoidMethodV(mUpdater, method, args);
    va_end(args);
    // A listener that throws must not leave the exception pending in native code.
    if (mEnv->ExceptionCheck()) {
        mEnv->ExceptionDescribe();
        mEnv->ExceptionClear();
    }
}

void ZKRenderDelegateJavaBridge::videoRenderStart() {
    callVoid(mRenderStarted);
}

void ZKRenderDelegateJavaBridge::videoRenderUpdate(float progress) {
    // C varargs carry a float as a double, and CallVoidMethodV reads an F parameter that way; the
    // cast spells out this promotion, and Java still receives a float.
    callVoid(mRenderUpdate, static_cast<jdouble>(progress));
}

void ZKRenderDelegateJavaBridge::videoRenderCancel() {
    callVoid(mRenderCanceled);
}

void ZKRenderDelegateJavaBridge::videoRenderEnd(int code) {
    callVoid(mRenderEnd, static_cast<jint>(code));
}

// Deletes the references before detaching, since the environment is unusable afterwards. The
// destructor calls this too; after an explicit removal the pointers are null and the flag is
// false, so the second pass changes nothing.
void ZKRenderDelegateJavaBridge::removeJavaUpdater() {
    if (!mVM) return;
    JNIEnv* env = mEnv;
    // An updater that was set but never prepared still holds its global reference.
    if (!env && mVM->GetEnv(reinterpret_cast<void**>(&env), kJNIVersion) != JNI_OK) env = nullptr;
    if (!env) return;
    if (mUpdater) env->DeleteGlobalRef(mUpdater);
    if (mUpdaterClass) env->DeleteGlobalRef(mUpdaterClass);
    mUpdater = nullptr;
    mUpdaterClass = nullptr;
    // Only a thread this bridge attached is detached: detaching a Java thread,
    // or one another part of the library attached, would pull its environment away.
    if (mAttachedHere) mVM->DetachCurrentThread();
    mAttachedHere = false;
    mEnv = nullptr;
}
