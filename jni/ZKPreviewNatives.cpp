// The preview and export natives of ZKEditManager: a surface for the edit's
// GL context, one frame per call on the GL thread with the process-wide audio
// player, and the export loop that renders into the application's encoder
// surface while it encodes the edit's sound into the same muxer.

#include "jni/ZKPreviewNatives.h"

#include "audio/ZKAudioPlayer.h"
#include "core/Log.h"
#include "audio/AudioTrackManager.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKVEAudioManager.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEOptions.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "jni/ZKJNIConvert.h"
#include "media/FFMuxer.h"

#include <android/native_window_jni.h>
#include <jni.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

using ZKEdit::ZKAudioManagerImpl;
using ZKEdit::ZKVEAudioManager;
using ZKEdit::ZKVEEditManager;
using ZKVideoEngine::Core::Driver;
using ZKVideoEngine::Core::GLContext;

constexpr int kBlockSize = 1024;
constexpr int kExportSampleRate = 44100;
constexpr int kExportChannels = 2;
constexpr int64_t kExportAudioBitRate = 128000;
constexpr auto kProgressInterval = std::chrono::nanoseconds(201000000);
// How long the audio waits for the encoder's configuration once the video has
// ended without it: packets written before the header would be lost.
constexpr auto kHeaderWait = std::chrono::milliseconds(2000);
// How long the export's mix waits for a late read-ahead block, in seconds.
constexpr double kExportBlockWait = 5.0;
// Drain calls that may report no end before the audio gives up.
constexpr int kMaxDrainCalls = 64;

// The process-wide output player, made by the first surface of a manager with
// audio and never destroyed; and the GL contexts these natives made, which
// they destroy with their manager. The natives run on the GL thread; the
// mutex only keeps a second GL thread from racing the first.
std::mutex gStateMutex;
ZKAudioPlayer* gPlayer = nullptr;
std::set<GLContext*> gOwnedContexts;

ZKAudioManagerImpl* audioImplOf(ZKVEEditManager* manager) {
    return dynamic_cast<ZKAudioManagerImpl*>(manager->audioManager());
}

// The audio manager the player pulls from now; null while unbound.
ZKAudioManagerImpl* playerAudio() {
    if (gPlayer == nullptr) return nullptr;
    return dynamic_cast<ZKAudioManagerImpl*>(gPlayer->audioManager());
}

GLContext* contextOf(ZKVEEditManager* manager) { return static_cast<GLContext*>(manager->getGLContext()); }

// The player stays bound to the manager that first set a surface with audio
// on; once that manager is gone (which unbinds it) the next one binds it.
void bindPlayerFor(ZKVEEditManager* manager) {
    ZKAudioManagerImpl* audio = audioImplOf(manager);
    if (audio == nullptr) return;
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (gPlayer == nullptr) {
        gPlayer = new ZKAudioPlayer(nullptr);
        audio->bindPlayer(gPlayer);
        audio->start(kBlockSize);
        gPlayer->openStream();
    } else if (gPlayer->audioManager() == nullptr) {
        audio->bindPlayer(gPlayer);
    }
}

// Points the manager's context at the surface's window, or makes the context
// on it. False (logged) when the surface gives no window or no context.
bool attachSurface(JNIEnv* env, ZKVEEditManager* manager, jobject surface, int width, int height) {
    ANativeWindow* window = ANativeWindow_fromSurface(env, surface);
    if (window == nullptr) {
        androidLogE("ZKEditManager: the surface has no native window");
        return false;
    }
    // Either way the context takes over the window's reference and releases it.
    if (GLContext* context = contextOf(manager)) {
        GLContextUpdateSurface(context, window);
        return true;
    }
    GLContext* context = ZKVideoEngine::Core::GLContextGet(width, height, window);
    if (context == nullptr) {
        androidLogE("ZKEditManager: no GL context for a %dx%d surface", width, height);
        return false;
    }
    ZKVideoEngine::Core::GLContextMakeCurrent(context);
    manager->setGLContext(context);
    std::lock_guard<std::mutex> lock(gStateMutex);
    gOwnedContexts.insert(context);
    return true;
}

// Drawing needs the manager's own context: without one (no surface yet, or
// one that gave none) the GL calls would land in whatever context is current.
bool canDraw(ZKVEEditManager* manager) { return contextOf(manager) != nullptr; }

void presentFrame(ZKVEEditManager* manager) {
    if (!canDraw(manager)) return;
    manager->draw();
    Driver::GL()->glFinish();
    manager->beginReadContent();
    ZKVideoEngine::Core::GLContextSwapBuffer(contextOf(manager));
    manager->endReadContent();
}

void clearAndSwap(ZKVEEditManager* manager) {
    if (!canDraw(manager)) return;
    Driver::GL()->glClearColor(0.f, 0.f, 0.f, 1.f);
    Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
    ZKVideoEngine::Core::GLContextSwapBuffer(contextOf(manager));
}

// Reports through the receiver's progressFromNative(float); an exception the
// listener throws is printed and cleared, so the export goes on.
class ProgressReporter {
public:
    ProgressReporter(JNIEnv* env, jobject receiver) : mEnv(env), mReceiver(receiver) {
        jclass type = env->GetObjectClass(receiver);
        mMethod = type != nullptr ? env->GetMethodID(type, "progressFromNative", "(F)V") : nullptr;
        if (type != nullptr) env->DeleteLocalRef(type);
        if (mMethod == nullptr) {
            env->ExceptionClear();
            androidLogE("ZKEditManager: the receiver has no progressFromNative(float)");
        }
    }

    void report(float progress) {
        if (mMethod == nullptr) return;
        mEnv->CallVoidMethod(mReceiver, mMethod, static_cast<jfloat>(progress));
        if (mEnv->ExceptionCheck()) {
            mEnv->ExceptionDescribe();
            mEnv->ExceptionClear();
        }
    }

private:
    JNIEnv* mEnv;
    jobject mReceiver;
    jmethodID mMethod = nullptr;
};

// Keeps the output player from pulling the manager's sound while the export
// pulls it, and gives back its pause state afterwards.
class PlayerPauseForExport {
public:
    PlayerPauseForExport() {
        std::lock_guard<std::mutex> lock(gStateMutex);
        if (gPlayer == nullptr) return;
        mPlayer = gPlayer;
        mWasPaused = mPlayer->isPaused();
        mPlayer->setPaused(true);
        // Rebinding the same manager returns once a callback that read the
        // flag before it changed has finished its block.
        mPlayer->setAudioManager(mPlayer->audioManager());
    }
    ~PlayerPauseForExport() {
        if (mPlayer != nullptr) mPlayer->setPaused(mWasPaused);
    }
    PlayerPauseForExport(const PlayerPauseForExport&) = delete;
    PlayerPauseForExport& operator=(const PlayerPauseForExport&) = delete;

private:
    ZKAudioPlayer* mPlayer = nullptr;
    bool mWasPaused = true;
};

AVFrame* makeAudioFrame() {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) return nullptr;
    frame->nb_samples = kBlockSize;
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = kExportSampleRate;
    av_channel_layout_default(&frame->ch_layout, kExportChannels);
    if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
    return frame;
}

// One block of the edit's sound into the frame, interleaved; the arrays are freed.
void fillAudioFrame(ZKVEAudioManager* audio, AVFrame* frame) {
    std::vector<float*> block = audio->getNextBlock(kBlockSize);
    auto* out = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < kBlockSize; ++i) {
        for (int c = 0; c < kExportChannels; ++c) {
            const float* channel = size_t(c) < block.size() ? block[size_t(c)] : nullptr;
            out[i * kExportChannels + c] = channel != nullptr ? zkjni::exportSample(channel[i]) : 0;
        }
    }
    for (float* array : block) std::free(array);
}

bool waitForHeader(FFMuxer* muxer) {
    const auto until = std::chrono::steady_clock::now() + kHeaderWait;
    while (!muxer->haveHeader()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

namespace zkjni {

void destroyEditManager(ZKEdit::ZKVEEditManager* manager) {
    if (manager == nullptr) return;
    GLContext* context = contextOf(manager);
    bool owned = false;
    {
        std::lock_guard<std::mutex> lock(gStateMutex);
        owned = context != nullptr && gOwnedContexts.erase(context) != 0;
    }
    ZKVideoEngine::Core::EGLSuite* egl = Driver::EGL();
    const EGLContext previous = egl->eglGetCurrentContext();
    const EGLDisplay previousDisplay = egl->eglGetCurrentDisplay();
    const EGLSurface previousDraw = egl->eglGetCurrentSurface(EGL_DRAW);
    const EGLSurface previousRead = egl->eglGetCurrentSurface(EGL_READ);
    // The manager's GL objects go with the context they were made in.
    if (context != nullptr) ZKVideoEngine::Core::GLContextMakeCurrent(context);
    // Its destructor unbinds the output player from its audio manager first.
    delete manager;
    if (!owned) return;
    const EGLContext own = ZKVideoEngine::Core::GLContextGetEGLContext(context);
    ZKVideoEngine::Core::GLContextDoneUse(context);
    // Another manager's context that was current stays current.
    if (previous != EGL_NO_CONTEXT && previous != own)
        egl->eglMakeCurrent(previousDisplay, previousDraw, previousRead, previous);
}

} // namespace zkjni

extern "C" {

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nSetSurface(JNIEnv* env, jobject, jlong handle,
                                                                        jobject surface, jint width, jint height) {
    auto* manager = zkjni::fromHandle<ZKVEEditManager>(handle);
    if (manager == nullptr || surface == nullptr) return;
    bindPlayerFor(manager);
    attachSurface(env, manager, surface, width, height);
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nRenderFrame(JNIEnv*, jobject, jlong handle,
                                                                          jboolean playing) {
    auto* manager = zkjni::fromHandle<ZKVEEditManager>(handle);
    if (manager == nullptr) return 0;
    if (playing) {
        if (!manager->isComeToEnd()) manager->stepForward();
        std::lock_guard<std::mutex> lock(gStateMutex);
        if (gPlayer != nullptr) {
            gPlayer->setPaused(false);
            if (ZKAudioManagerImpl* audio = playerAudio()) audio->start(kBlockSize);
        }
    }
    presentFrame(manager);
    jlong frame = manager->currentFrame();
    if (manager->isComeToEnd()) {
        // The picture has ended; the sound may go on to its longest track.
        if (ZKVEAudioManager* audio = manager->audioManager()) {
            const double t = std::min(audio->currentTime(), audio->maxTrackOutPoint());
            const double heard = t * manager->fps();
            if (heard > double(frame) && heard < 9.0e18) frame = static_cast<jlong>(heard);
        }
    }
    return frame;
}

JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKEditManager_nResetEditSize(JNIEnv*, jobject, jlong handle,
                                                                               jint width, jint height,
                                                                               jboolean force) {
    auto* manager = zkjni::fromHandle<ZKVEEditManager>(handle);
    if (manager == nullptr) return JNI_FALSE;
    const long frame = manager->currentFrame();
    const bool ok = manager->resetEditSize(width, height, force != JNI_FALSE);
    manager->setCurrentFrame(frame);
    if (canDraw(manager)) manager->draw();
    if (!ok) return JNI_FALSE;
    clearAndSwap(manager);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nPlayerStopped(JNIEnv*, jobject) {
    std::lock_guard<std::mutex> lock(gStateMutex);
    if (gPlayer == nullptr) return;
    if (ZKAudioManagerImpl* audio = playerAudio()) audio->stop();
    gPlayer->setPaused(true);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nSurfaceChanged(JNIEnv*, jobject, jlong handle) {
    auto* manager = zkjni::fromHandle<ZKVEEditManager>(handle);
    if (manager == nullptr || !canDraw(manager)) return;
    const int width = manager->options()->width(false);
    const int height = manager->options()->height(false);
    clearAndSwap(manager);
    Driver::GL()->glViewport(0, 0, width, height);
    presentFrame(manager);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nStartRender(JNIEnv* env, jobject receiver,
                                                                         jlong handle, jobject token,
                                                                         jobject surface, jlong muxerHandle) {
    auto* manager = zkjni::fromHandle<ZKVEEditManager>(handle);
    auto* muxer = zkjni::fromHandle<FFMuxer>(muxerHandle);
    if (manager == nullptr || token == nullptr || surface == nullptr || muxer == nullptr) return;

    const long rememberedFrame = manager->currentFrame();
    const int width = manager->options()->width(false);
    const int height = manager->options()->height(false);
    if (!attachSurface(env, manager, surface, width, height)) return;
    GLContext* context = contextOf(manager);
    PlayerPauseForExport pause;
    manager->setCurrentFrame(0);
    ZKVEAudioManager* audio = manager->audioManager();
    double rememberedAudioTime = 0;
    if (audio != nullptr) {
        rememberedAudioTime = audio->currentTime();
        audio->seek(0);
    }
    muxer->addVideoStream(width, height);
    const int fps = manager->options()->fps();

    AVFrame* audioFrame = nullptr;
    bool audioActive = false;
    double audioEnd = 0;
    if (audio != nullptr && audio->maxTrackOutPoint() > 0) {
        muxer->addAudioStream(kExportAudioBitRate, kExportSampleRate, kExportChannels, AV_SAMPLE_FMT_S16);
        audioFrame = makeAudioFrame();
        audio->start(kBlockSize);
        audioActive = audioFrame != nullptr;
        audioEnd = std::max(audio->duration(), audio->maxTrackOutPoint());
    }
    // Faster than real time the read-ahead can fall behind: the export's mix
    // waits for it rather than writing silence in its place.
    ZKAudioManagerImpl* audioImpl = dynamic_cast<ZKAudioManagerImpl*>(audio);
    const double blockWait = audioImpl != nullptr ? audioImpl->trackManager()->maxBlockWait() : -1.0;
    if (audioImpl != nullptr) audioImpl->trackManager()->setMaxBlockWait(kExportBlockWait);
    ProgressReporter progress(env, receiver);
    progress.report(0.f);

    int64_t videoFrames = 0;
    int64_t audioSamples = 0;
    bool videoActive = true;
    bool headerAwaited = false;
    int drainCalls = 0;
    const double duration = manager->duration();
    auto lastReport = std::chrono::steady_clock::now();
    while (videoActive || audioActive) {
        const float videoTime = fps > 0 ? float(videoFrames) / float(fps) : 0.f;
        const float audioTime = float(audioSamples) / float(kExportSampleRate);
        const bool audioStep = audioActive && (!videoActive || (muxer->haveHeader() && videoTime > audioTime));
        if (!audioStep) {
            manager->draw();
            Driver::GL()->glFinish();
            manager->beginReadContent();
            ZKVideoEngine::Core::GLSetPresentationTimeNsecs(context,
                                                            fps > 0 ? videoFrames * 1000000000LL / fps : 0);
            ZKVideoEngine::Core::GLContextSwapBuffer(context);
            manager->endReadContent();
            videoActive = manager->stepForward();
            ++videoFrames;
        } else {
            // The video has ended; its encoder may still be on its way to the header.
            if (!headerAwaited && !muxer->haveHeader()) {
                headerAwaited = true;
                if (!waitForHeader(muxer)) androidLogE("export: no video header; the sound is written without it");
            }
            bool ended = false;
            // A sound that never reports its end is drained a while past it.
            const bool pastEnd = double(audioSamples) / kExportSampleRate > audioEnd + 1.0;
            if (audio->isStreamFinished() || pastEnd) {
                ended = muxer->encodeAudioFrame(nullptr) || ++drainCalls >= kMaxDrainCalls;
            } else if (av_frame_make_writable(audioFrame) >= 0) {
                fillAudioFrame(audio, audioFrame);
                audioFrame->pts = audioSamples;
                ended = muxer->encodeAudioFrame(audioFrame);
                audioSamples += kBlockSize;
            } else {
                ended = true;
            }
            audioActive = !ended;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport >= kProgressInterval) {
            const float at = std::max(fps > 0 ? float(manager->currentFrame()) / float(fps) : 0.f,
                                      float(audioSamples) / float(kExportSampleRate));
            // An edit without length reports no step, not a division by zero.
            float p = duration > 0 ? at / float(duration) : 0.f;
            p = std::min(std::max(p, 0.f), 1.f);
            progress.report(p);
            lastReport = now;
        }
    }
    progress.report(1.f);

    av_frame_free(&audioFrame);
    if (audioImpl != nullptr) audioImpl->trackManager()->setMaxBlockWait(blockWait);
    manager->setCurrentFrame(rememberedFrame);
    if (audio != nullptr) audio->seek(rememberedAudioTime);
}

} // extern "C"
