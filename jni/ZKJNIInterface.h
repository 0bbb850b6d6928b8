#pragma once
// The process-wide JNI interface: the Java VM the library was loaded into, a
// per-thread cache of JNIEnv, and the application's class loader so that
// threads the library starts can find its classes. Also the resolvers every
// native of groups and tracks uses to find its target from (owner, kind, id).

#include "jni/ZKRenderProcessDelegate.h"

#include <jni.h>
#include <pthread.h>

#include <string>

namespace ZKEdit {
class ZKVETrack;
class ZKVETrackGroup;
} // namespace ZKEdit

class ZKJNIInterface {
public:
    explicit ZKJNIInterface(JavaVM* vm);
    // Never called by the library: the instance lives as long as the process.
    virtual ~ZKJNIInterface();

    // Creates the one instance on first call; later calls change nothing.
    static void createGlobalJNIInterface(JavaVM* vm);
    // Null before JNI_OnLoad.
    static ZKJNIInterface* shared();

    JavaVM* getJVM() const { return mVM; }
    // The calling thread's environment, attaching it when needed; null when the
    // VM refuses. A thread attached here is detached when it ends.
    JNIEnv* getEnv();
    // Asks the VM again (attaching when needed) and refreshes the thread's cache.
    JNIEnv* cacheEnv();
    // A global reference to the application class of that slash-separated name,
    // loaded through the application's class loader; null when there is none.
    // env may be null. The caller deletes the reference.
    jclass findCustomClass(const char* name, JNIEnv* env);

private:
    void takeClassLoader();

    JavaVM* mVM = nullptr;
    jobject mClassLoader = nullptr;

    static ZKJNIInterface* kGlobalSharedInterface;
    static pthread_key_t kGlobalJavaVMThreadKey;
};

// Owner kinds of the natives of groups and tracks: the owner handle is the
// edit manager (1) or a sub-composite (2); any other kind finds nothing.
enum ZKJNIOwnerKind : int {
    ZKJNI_OWNER_EDIT_MANAGER = 1,
    ZKJNI_OWNER_COMPOSITE = 2,
};

ZKEdit::ZKVETrackGroup* ve_get_group(jlong owner, jint kind, const std::string& groupId);
ZKEdit::ZKVETrack* ve_get_track(jlong owner, jint kind, const std::string& trackId);

struct ZKGroupAndTrack {
    ZKEdit::ZKVETrackGroup* group = nullptr;
    ZKEdit::ZKVETrack* track = nullptr;
};
// The track is looked up on the owner, only when the group exists; it need
// not lie in that group.
ZKGroupAndTrack ve_get_group_and_track(jlong owner, jint kind, const std::string& groupId,
                                       const std::string& trackId);

// Forwards export progress to a Java listener with renderStarted(),
// renderUpdate(float), renderEnd(int) and renderCanceled(). It attaches the
// thread that prepares it and detaches it when removed, so prepare, report
// and remove all belong on one thread.
class ZKRenderDelegateJavaBridge : public ZKEdit::ZKRenderProcessDelegate {
public:
    ZKRenderDelegateJavaBridge() = default;
    ~ZKRenderDelegateJavaBridge() override;
    ZKRenderDelegateJavaBridge(const ZKRenderDelegateJavaBridge&) = delete;
    ZKRenderDelegateJavaBridge& operator=(const ZKRenderDelegateJavaBridge&) = delete;

    void prepareDelegate() override;
    void videoRenderStart() override;
    void videoRenderUpdate(float progress) override;
    void videoRenderCancel() override;
    void videoRenderEnd(int code) override;

    void setJavaUpdater(JNIEnv* env, jobject updater);
    void removeJavaUpdater();

private:
    bool ready() const { return mVM && mEnv && mUpdater; }
    void callVoid(jmethodID method, ...);

    JavaVM* mVM = nullptr;
    JNIEnv* mEnv = nullptr;
    bool mAttachedHere = false;
    jobject mUpdater = nullptr;
    jclass mUpdaterClass = nullptr;
    jmethodID mRenderStarted = nullptr;
    jmethodID mRenderUpdate = nullptr;
    jmethodID mRenderEnd = nullptr;
    jmethodID mRenderCanceled = nullptr;
};
