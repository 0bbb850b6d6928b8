/*
 * Runs an export as one blocking loop: set the time, draw, write the sound that is due, read the
 * pixels back, encode them. The time t drives both streams, and samplesWritten tracks how far the
 * sound has come. The output is set up and started before anything is drawn, and the audio manager
 * is stopped again on every way out after it was started. A failed write does not end the loop; it
 * is remembered and turns the final result into false.
 */
#include "edit/ZKEditWriter.h"

#include "audio/AudioTrackManager.h"
#include "core/Log.h"
#include "core/VeSeconds.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKVEOptions.h"
#include "engine/gl/Driver.h"
#include "engine/gl/OpenGLSuite.h"
#include "media/FFMediaWriter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

const int kAudioBlock = 1024;
const int64_t kAudioBitRate = 128000;
// Seconds one mixed block may wait for its read-ahead during an export.
const double kAudioWait = 5.0;

// A steady clock, so only differences between two readings mean anything; changes to the wall
// clock do not disturb the timings.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The channel buffers belong to the caller of getNextBlock and are released with free, not delete.
void freeBlock(std::vector<float*>& block) {
    for (float* channel : block) std::free(channel);
    block.clear();
}

} // namespace

// Reserves four bytes per pixel at the edit's full size, 1920 by 1080 giving 8294400 bytes.
// Without an edit or a positive size the buffer stays empty, which saveVideo takes as nothing to
// export.
ZKEditWriter::ZKEditWriter(ZKEditManagerInternal* editManager, std::string path)
    : mEditManager(editManager), mPath(std::move(path)) {
    const ZKVEOptions* options = editManager ? editManager->options() : nullptr;
    if (options != nullptr && options->width(false) > 0 && options->height(false) > 0) {
        mPixels.resize(static_cast<size_t>(options->width(false)) * options->height(false) * 4);
    }
}

ZKEditWriter::~ZKEditWriter() { delete mWriter; }

bool ZKEditWriter::saveVideo() {
    const double started = nowSeconds();
    if (mEditManager == nullptr || mPixels.empty()) {
        androidLogE("Export: no edit to export");
        return false;
    }
    const ZKVEOptions options = *mEditManager->options();
    const double total = mEditManager->duration();
    const double fps = options.fps();
    const int width = options.width(false);
    const int height = options.height(false);
    double t = 0;
    if (mPath.empty()) {
        androidLogE("Invalid output file path");
        return false;
    }
    // Written as negated comparisons so that a NaN duration or rate is refused along with zero and
    // negative ones.
    if (!(total > 0) || !(fps > 0)) {
        androidLogE("Export: the edit has no frames (duration %f s at %f fps)", total, fps);
        return false;
    }
    // A cancel at this point returns before a writer is made, so there is nothing to undo.
    if (mCallback && mCallback(0.f, ZKVE_EXPORT_VIDEO_STARTED)) return false;

    // A repeated export on the same object replaces the writer kept from the run before.
    delete mWriter;
    mWriter = new FFMediaWriter(mPath);
    mWriter->setBitrateControl(mBitRateControl);
    mWriter->setEnableMux(true);
    int error = 0;
    bool setUp = mWriter->addVideoInput(width, height, static_cast<float>(fps), &error);

    ZKAudioManagerImpl* audio = mEditManager->audioManagerImpl();
    AVFrame* audioFrame = nullptr;
    int sampleRate = 0;
    // An edit without audio tracks gets a file with video only. From here on a non-null audioFrame
    // means that sound is being written and that the audio manager has been started.
    if (setUp && audio != nullptr && !audio->tracks().empty()) {
        sampleRate = audio->outputSampleRate();
        const int channels = audio->outputChannelCount();
        setUp = mWriter->addAudioInput(kAudioBitRate, sampleRate, channels, AVRational{1, sampleRate},
                                       AV_SAMPLE_FMT_FLTP);
        if (setUp) {
            // Live output lets late read-ahead go silent; a file must lose nothing.
            audio->trackManager()->setMaxBlockWait(kAudioWait);
            audio->setDuration(total);
            audio->start(kAudioBlock);
            // The sound starts with the first frame, wherever a preview left it.
            audio->seek(0);
            audioFrame = av_frame_alloc();
            audioFrame->format = AV_SAMPLE_FMT_FLTP;
            audioFrame->nb_samples = kAudioBlock;
            audioFrame->sample_rate = sampleRate;
            av_channel_layout_default(&audioFrame->ch_layout, channels);
        }
    }
    // A file that cannot be set up or opened takes no frame: nothing is drawn for it.
    if (setUp) setUp = mWriter->start();
    if (!setUp) {
        androidLogE("Export: %s cannot be written", mPath.c_str());
        if (audioFrame != nullptr) {
            av_frame_free(&audioFrame);
            audio->stop();
            audio->trackManager()->setMaxBlockWait(-1.0);
        }
        mWriter->close();
        return false;
    }

    // Writes one block of the edit's sound; samples past `keep` are silence.
    int64_t samplesWritten = 0;
    // Kept apart from cancelled: a failed write lets the loop go on but must not end in success.
    bool writeFailed = false;
    auto writeAudioBlock = [&](int keep) {
        std::vector<float*> block = audio->getNextBlock(kAudioBlock);
        for (size_t c = 0; c < block.size() && c < static_cast<size_t>(audioFrame->ch_layout.nb_channels); ++c) {
            if (keep < kAudioBlock) std::fill(block[c] + keep, block[c] + kAudioBlock, 0.f);
            audioFrame->data[c] = reinterpret_cast<uint8_t*>(block[c]);
        }
        audioFrame->extended_data = audioFrame->data;
        audioFrame->linesize[0] = kAudioBlock * static_cast<int>(sizeof(float));
        // The timestamp counts samples, matching the time base of 1/sampleRate given to
        // addAudioInput.
        audioFrame->pts = samplesWritten;
        int got = 0;
        if (mWriter->writeAudioFrame(audioFrame, 0, &got) < 0) {
            androidLogE("Export: the audio block at sample %lld was not written", static_cast<long long>(samplesWritten));
            writeFailed = true;
        }
        // The frame only borrows the block's memory, so its pointers are dropped before freeBlock
        // releases the channels.
        for (int c = 0; c < AV_NUM_DATA_POINTERS; ++c) audioFrame->data[c] = nullptr;
        freeBlock(block);
        samplesWritten += kAudioBlock;
    };

    OpenGLSuite* gl = Driver::GL();
    bool cancelled = false;
    double drawTime = 0;
    double encodeTime = 0;
    mDone = false;
    while (!mDone) {
        const double drawStart = nowSeconds();
        // The order matters: the time selects the frame that draw shows, and the frame number is
        // read only after drawing. By then t already stands at the end of this frame, which is how
        // far the sound must reach.
        mEditManager->setCurrentTime(t);
        mEditManager->draw();
        t += 1.0 / fps;
        const long frame = mEditManager->currentFrame();
        if (audioFrame != nullptr) {
            // Writes only whole blocks that are already due. At 30 fps and 48000 Hz the first
            // frame brings 1600 samples, so one block goes out and 576 samples wait; after the
            // second frame 2176 are due, which makes two blocks and leaves 128.
            while (!audio->isStreamFinished() &&
                   static_cast<int64_t>(t * sampleRate) - samplesWritten >= kAudioBlock) {
                writeAudioBlock(kAudioBlock);
            }
        }
        mEditManager->beginReadContent();
        // RGBA rows are always a multiple of four bytes long, so this alignment adds no padding
        // and the rows fill mPixels exactly.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mPixels.data());
        mEditManager->endReadContent();
        const uint8_t* rows = mPixels.data();
        if (mTurnRows) {
            const size_t row = static_cast<size_t>(width) * 4;
            mTurned.resize(mPixels.size());
            // The last row is copied first: with a height of 4, output row 0 comes from row 3 and
            // output row 3 from row 0.
            for (int y = 0; y < height; ++y)
                std::memcpy(&mTurned[row * y], &mPixels[row * (height - 1 - y)], row);
            rows = mTurned.data();
        }
        const double encodeStart = nowSeconds();
        drawTime += encodeStart - drawStart;
        int got = 0;
        if (mWriter->writeVideoFrameData(rows, static_cast<int>(frame), static_cast<int>(fps), &got) < 0) {
            androidLogE("Export: frame %ld was not written", frame);
            writeFailed = true;
        }
        encodeTime += nowSeconds() - encodeStart;
        // t is a sum of rounded steps, so equality goes through the helper instead of a plain
        // comparison. For 1 s at 25 fps the frame drawn at 0.96 moves t to about 1.0 and is the
        // last.
        if (VeSecondsEqual(t, total, true) || VeSecondsGreaterThan(t, total, true)) mDone = true;
        if (mCallback) {
            const bool cancel = mCallback(static_cast<float>(t / total * 100.0), ZKVE_EXPORT_VIDEO_PROGRESS);
            // A cancel asked for on the last frame is ignored, since all the pictures have been
            // handed over by then.
            if (cancel && !mDone) {
                mDone = true;
                cancelled = true;
            }
        }
    }
    // The sound's last part, shorter than a block, is written padded with
    // silence: without it the sound ended up to a block early.
    if (audioFrame != nullptr && !cancelled) {
        // The end is rounded to the nearest sample. For 1 s at 44100 Hz, 43 blocks cover 44032
        // samples, so the last call keeps 68 and silences the other 956.
        const int64_t end = static_cast<int64_t>(total * sampleRate + 0.5);
        while (end - samplesWritten > 0) writeAudioBlock(static_cast<int>(std::min<int64_t>(end - samplesWritten, kAudioBlock)));
    }
    androidLogI("Render loop finish, renderTime : %0.3f, encodeTime : %0.3f, totalTime : %0.3f", drawTime, encodeTime,
                nowSeconds() - started);
    if (audioFrame != nullptr) {
        av_frame_free(&audioFrame);
        audio->stop();
        audio->trackManager()->setMaxBlockWait(-1.0);
    }
    // close returns true on failure. It is called for a cancelled export as well, before the early
    // return.
    const bool closeFailed = mWriter->close();
    if (cancelled) return false;
    // A frame or block that was not written leaves the file short: a failure, not a finish.
    if (closeFailed || writeFailed) {
        androidLogE("Export: %s was not written completely", mPath.c_str());
        return false;
    }
    // The answer is ignored here, as the file is already closed.
    if (mCallback) mCallback(100.f, ZKVE_EXPORT_VIDEO_FINISHED);
    return true;
}

} // namespace ZKEdit
