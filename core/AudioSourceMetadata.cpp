/*
 * Opens an audio file through a temporary reader, copies out the stream's properties and drops the
 * reader, so the object afterwards holds plain values only.
 */
#include "core/AudioSourceMetadata.h"

#include "core/Log.h"
#include "media/FFAudioReader.h"

namespace ZKVideoEngine {
namespace Core {

AudioSourceMetadata::AudioSourceMetadata(const char* path) {
    FFAudioReader* reader = new FFAudioReader(path);
    // Without audio all fields keep their defaults, the path included, so callers should check
    // hasAudio before trusting a zero.
    if (reader->hasAudio()) {
        mDuration = reader->getDurationMilliSeconds();
        mPath = reader->getFilePath();
        mBitRate = reader->getBitRate();
        mSampleRate = reader->getSampleRate();
        mSampleSize = reader->getSampleSize();
        mFrameSize = reader->getFrameSize();
        mChannelCount = reader->getChannelCount();
        mHasAudio = true;
    } else {
        androidLogW("invalid music file %s", path != nullptr ? path : "");
    }
    delete reader;
}

} // namespace Core
} // namespace ZKVideoEngine
