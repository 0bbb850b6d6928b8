/*
 * Places tracks on one mix timeline counted in output samples and produces their sum block by
 * block. addTrack builds a chain of reader, subsection, looping source and transport, gives the
 * transport to the mixer and records the parts in mTracks. For each block getNextAudioBlock lets
 * mixTrack set the transports' gain, position and run state, then pulls the mixer. mLock guards
 * the tracks, positions and lengths, but is released while addTrack opens files and while the
 * mixer is pulled. Stopping is a handshake between mPlaying and mStopAcknowledged.
 */
#include "audio/AudioTrackManager.h"

#include "audio/AudioFFmpegReader.h"
#include "audio/AudioReaderSource.h"
#include "audio/AudioSequenceReader.h"
#include "audio/AudioSubsectionReader.h"
#include "audio/AudioTransportSource.h"
#include "audio/BufferingAudioSource.h"
#include "audio/SampleCount.h"
#include "audio/Unique.h"
#include "core/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ZKVideoEngine {
namespace Audio {

namespace {

// What a track needs to sound at all; refused values are logged.
bool infoIsSound(const AudioTrackInfo& info) {
    const float times[] = {info.startTime, info.inPoint, info.outPoint, info.clipStart,
                           info.clipEnd,   info.fadeIn,  info.fadeOut};
    for (float t : times) {
        if (!std::isfinite(t)) {
            androidLogE("audio track %s refused: a time is not a number", info.path.c_str());
            return false;
        }
    }
    // An empty range is refused too, such as clip start 2 with clip end 2. A clip end of 0 or less
    // means the file's end and is not compared.
    if (info.clipEnd > 0 && !(info.clipEnd > info.clipStart)) {
        androidLogE("audio track %s refused: clip end %f not after clip start %f", info.path.c_str(), info.clipEnd,
                    info.clipStart);
        return false;
    }
    // The in point may lie after the start, which skips the beginning: at speed 1, start 10 and in
    // point 12 make the track begin with second 2 of its clip range.
    if (info.inPoint < info.startTime) {
        androidLogE("audio track %s refused: in point %f before start %f", info.path.c_str(), info.inPoint,
                    info.startTime);
        return false;
    }
    if (info.outPoint > 0 && !(info.outPoint > info.inPoint)) {
        androidLogE("audio track %s refused: out point %f not after in point %f", info.path.c_str(), info.outPoint,
                    info.inPoint);
        return false;
    }
    // The negated comparisons refuse NaN along with 0 and negative values; infinity would pass
    // them and needs isfinite.
    if (!(info.speed > 0) || !(info.pitch > 0) || !std::isfinite(info.speed) || !std::isfinite(info.pitch)) {
        androidLogE("audio track %s refused: speed %f, pitch %f", info.path.c_str(), info.speed, info.pitch);
        return false;
    }
    if (!(info.volume >= 0) || !std::isfinite(info.volume)) {
        androidLogE("audio track %s refused: volume %f", info.path.c_str(), info.volume);
        return false;
    }
    // Kept, as a muted track may be turned up later, but said.
    if (info.volume == 0) androidLogI("audio track %s: volume 0, silent", info.path.c_str());
    return true;
}

// Gains past the bound would only clip the whole mix (a volume of 3e38 gave
// peaks of 4e37): they are held at the bound, and said.
float boundedGain(const std::string& what, float gain) {
    // Callers have already refused negative and non-finite gains, so only the upper bound is left
    // to check.
    if (gain <= AudioTrackManager::kMaxGain) return gain;
    androidLogW("audio track %s: gain %g held at %g", what.c_str(), gain, AudioTrackManager::kMaxGain);
    return AudioTrackManager::kMaxGain;
}

// Negative values pass, because they carry meaning later: no out point, or no fade.
bool secondsAreFinite(const std::string& id, float seconds) {
    if (std::isfinite(seconds)) return true;
    androidLogE("audio track %s: time %f refused", id.c_str(), seconds);
    return false;
}

} // namespace

AudioTrackManager::AudioTrackManager() { androidLogI("Create Audio track manager"); }

AudioTrackManager::~AudioTrackManager() {
    // The transports were given a pointer to the read-ahead thread, so they are removed before it
    // is stopped.
    removeAllTracks();
    mReadAheadThread.stopThread(2000);
}

// Takes no lock itself: the caller holds mLock for the search and for as long as it uses the
// result. If ids repeat, the first track in the list is found.
AudioTrack* AudioTrackManager::findTrack(const std::string& id) {
    for (AudioTrack& track : mTracks)
        if (track.info.id == id) return &track;
    return nullptr;
}

const AudioTrack* AudioTrackManager::findTrack(const std::string& id) const {
    for (const AudioTrack& track : mTracks)
        if (track.info.id == id) return &track;
    return nullptr;
}

// Takes over the reader in every case and deletes it on refusal, so the caller must not touch it
// afterwards. A null reader makes it open the sequence or the path itself. Returns the track's id,
// or an empty string on failure.
std::string AudioTrackManager::addTrack(AudioTrackInfo& info, AudioReader* reader) {
    if (!infoIsSound(info)) {
        delete reader;
        return "";
    }
    if (reader == nullptr) {
        // isValid may fill in a rate and channels, so it works on a copy and the caller's info
        // stays as given.
        AudioSequenceData sequence = info.sequence;
        if (sequence.isValid())
            reader = new AudioSequenceReader(sequence);
        else
            reader = new AudioFFmpegReader(info.path.c_str());
    }
    // The rate is a divisor below and the length bounds the clip range, so both have to be
    // positive.
    if (!reader->valid() || !(reader->sampleRate > 0) || reader->lengthInSamples <= 0) {
        androidLogE("++ invalid audio source %s", info.path.c_str());
        delete reader;
        return "";
    }
    if (!mReadAheadThread.isThreadRunning()) mReadAheadThread.startThread();

    const double rate = reader->sampleRate;
    // Clip times become samples of the file's own rate, not the mix's. At 48000 Hz, clip 1 to 3
    // gives first 48000, end 144000 and a length of 96000; an end past the file is cut by the
    // subsection reader.
    const int64_t first = info.clipStart < 0 ? 0 : samplesFromSeconds(rate, info.clipStart);
    const int64_t end = info.clipEnd <= 0 ? reader->lengthInSamples : samplesFromSeconds(rate, info.clipEnd);
    const double sourceDuration = double(reader->lengthInSamples) / rate;
    // Each stage owns the one below it, so deleting the reader source later frees the subsection
    // and the file reader as well.
    auto* subsection = new AudioSubsectionReader(reader, first, end - first, true);
    auto* readerSource = new AudioReaderSource(subsection, true);
    readerSource->setLooping(info.loop);
    auto* transport = new AudioTransportSource();
    transport->setSource(readerSource, kReadAheadSamples, &mReadAheadThread, rate, mOutputChannels);
    transport->setSpeed(info.speed);
    transport->setPitch(info.pitch);
    const float volume = boundedGain(info.path, info.volume);
    // A track with a fade-in is muted until mixTrack sets the gain for its first sounding block.
    transport->setGain(info.fadeIn > 0 ? 0.f : volume);

    // The first read-ahead is waited for here, outside the lock, so the mix
    // keeps running while the new file is opened.
    int blockSize;
    {
        ScopedLock lock(mLock);
        blockSize = mBlockSize;
    }
    // The block size is 0 before prepareToPlay and after releaseResources; the chain is then not
    // prepared here.
    if (blockSize > 0) transport->prepareToPlay(blockSize, mOutputSampleRate);

    ScopedLock lock(mLock);
    // The mixer input and the list entry are added under one hold of the lock, so a pass over the
    // tracks never meets one without the other.
    mMixer.addInputSource(transport, true);
    mTracks.emplace_back();
    AudioTrack& track = mTracks.back();
    track.info = info;
    track.info.id = info.id.empty() ? Unique::generateId() : info.id;
    track.info.sourceDuration = float(sourceDuration);
    track.info.volume = volume;
    track.transport = transport;
    track.readerSource = readerSource;
    track.subsectionReader = subsection;
    // Makes the first block seek the transport to the mix position, even if the mix itself runs on
    // without a jump.
    track.needsRepositioning = true;
    // A new track can lengthen the mix, so an end that was already reached may no longer be one.
    mEndReached = mPosition > mixLengthLocked() + 1;
    return track.info.id;
}

std::string AudioTrackManager::addTrack(const std::string& path, float startTime) {
    auto* reader = new AudioFFmpegReader(path.c_str());
    if (!reader->valid()) {
        androidLogE("++ invalid audio source %s", path.c_str());
        delete reader;
        return "";
    }
    const float length = float(double(reader->lengthInSamples) / reader->sampleRate);
    AudioTrackInfo info;
    info.path = path;
    info.startTime = startTime;
    // A file of 5 s placed at 2 gets in point 2 and out point 7. Placed at -1, it gets in point 0
    // and out point 4, so its first second is skipped.
    info.inPoint = startTime > 0 ? startTime : 0;
    info.outPoint = length + startTime;
    info.sourceDuration = length;
    return addTrack(info, reader);
}

bool AudioTrackManager::isAudioValid(const std::string& path, float* durationSeconds) {
    AudioFFmpegReader reader(path.c_str());
    if (!reader.valid()) return false;
    // Written only for a valid file; otherwise the caller's variable keeps its value.
    if (durationSeconds != nullptr) *durationSeconds = float(double(reader.lengthInSamples) / reader.sampleRate);
    return true;
}

bool AudioTrackManager::removeTrack(const std::string& id) {
    ScopedLock lock(mLock);
    for (auto it = mTracks.begin(); it != mTracks.end(); ++it) {
        if (it->info.id != id) continue;
        // The transport leaves the mixer before the source it pulls from is deleted; the other way
        // round, a block could read freed memory.
        mMixer.removeInputSource(it->transport);
        delete it->readerSource;
        mTracks.erase(it);
        return true;
    }
    return false;
}

void AudioTrackManager::removeAllTracks() {
    ScopedLock lock(mLock);
    // Same order as for a single track: first the mixer's inputs, then the sources behind them.
    mMixer.removeAllInputs();
    for (AudioTrack& track : mTracks) delete track.readerSource;
    mTracks.clear();
}

void AudioTrackManager::setTotalLength(float seconds) {
    ScopedLock lock(mLock);
    // Kept in output samples. A length below one sample counts as not set, and the mix then ends
    // with its tracks.
    mTotalLength = samplesFromSeconds(mOutputSampleRate, seconds);
}

// Needs mLock held. Without an out point a track counts up to the end of its clip range, played
// once even if it loops: 10 s at speed 2 from start 3 end at 8.
float AudioTrackManager::maxOutPointLocked() const {
    float result = 0;
    for (const AudioTrack& track : mTracks) {
        float out = track.info.outPoint;
        if (!(out > 0)) {
            const AudioSubsectionReader* s = track.subsectionReader;
            out = float(double(s->lengthInSamples) / s->sampleRate) / track.info.speed + track.info.startTime;
        }
        result = std::max(result, out);
    }
    return result;
}

// Needs mLock held. A set total length wins over the tracks, even when they run longer.
int64_t AudioTrackManager::mixLengthLocked() const {
    return mTotalLength >= 1 ? mTotalLength : samplesFromSeconds(mOutputSampleRate, maxOutPointLocked());
}

float AudioTrackManager::getDuration() const {
    ScopedLock lock(mLock);
    return mTotalLength > 0 ? float(double(mTotalLength) / mOutputSampleRate) : maxOutPointLocked();
}

float AudioTrackManager::getMaxOutPoint() const {
    ScopedLock lock(mLock);
    return maxOutPointLocked();
}

// Moves only the mix position. The tracks follow at the next block, when mixTrack sees that it
// does not continue from mLastPosition.
void AudioTrackManager::setPosition(float seconds) {
    ScopedLock lock(mLock);
    mPosition = samplesFromSeconds(mOutputSampleRate, seconds);
    mEndReached = mPosition > mixLengthLocked() + 1;
}

double AudioTrackManager::getCurrentPosition() const {
    ScopedLock lock(mLock);
    return double(mPosition) / mOutputSampleRate;
}

bool AudioTrackManager::hasEndReached() const {
    ScopedLock lock(mLock);
    return mEndReached;
}

// The rate passed in is ignored: the mix runs at mOutputSampleRate, to which all sample positions
// here refer.
void AudioTrackManager::prepareToPlay(int blockSize, double) {
    ScopedLock lock(mLock);
    mBlockSize = blockSize;
    mMixer.prepareToPlay(blockSize, mOutputSampleRate);
    mEndReached = false;
}

void AudioTrackManager::releaseResources() {
    ScopedLock lock(mLock);
    mMixer.releaseResources();
    // Tells addTrack not to prepare new chains until prepareToPlay has set a size again.
    mBlockSize = 0;
}

void AudioTrackManager::start() {
    if (mPlaying.load()) return;
    ScopedLock lock(mLock);
    mPlaying = true;
    // While this flag is set, getNextAudioBlock returns silence and the position stands still, so
    // clearing it lets the mix move on from where it was.
    mStopAcknowledged = false;
}

// Must be called without mLock, because the pulling thread needs the lock to acknowledge. The wait
// lets that thread finish a last, faded block; it gives up after 500 sleeps in case nobody pulls.
void AudioTrackManager::stop() {
    if (!mPlaying.load()) return;
    mPlaying = false;
    for (int i = 0; i < 500 && !mStopAcknowledged.load(); ++i) Thread::sleep(2);
}

// Sets up one transport for the mix samples from pos to pos + n and produces no sound itself. The
// caller holds mLock.
void AudioTrackManager::mixTrack(AudioTrack& track, int64_t pos, int n) {
    const AudioTrackInfo& info = track.info;
    const double rate = mOutputSampleRate;
    float out = info.outPoint;
    // A track without an out point may sound until the end of the mix.
    if (!(out > 0)) out = mTotalLength >= 1 ? float(double(mTotalLength) / rate) : maxOutPointLocked();
    const AudioSubsectionReader* s = track.subsectionReader;
    int64_t endSample;
    // A looping track runs to its out point; another one stops earlier if its clip range is used
    // up. With out point 12, a clip of 10 s at speed 2 from start 3 ends at 8.
    if (info.loop)
        endSample = samplesFromSeconds(rate, out);
    else
        endSample = samplesFromSeconds(
            rate, std::min(double(out), (double(s->lengthInSamples) / s->sampleRate) / info.speed + info.startTime));
    const int64_t firstSample = samplesFromSeconds(rate, info.inPoint);
    AudioTransportSource* transport = track.transport;
    // A track starts with the block whose middle reaches its in point. With n 512 and the in point
    // at 1000, the block at 700 stays silent (956) and one at 744 sounds (1000).
    if (double(pos) + n * 0.5 < double(firstSample) || pos >= endSample || !info.enabled) {
        transport->stop();
        // A stopped track falls behind the mix, so it has to seek before it sounds again.
        track.needsRepositioning = true;
        return;
    }
    float gain = info.volume;
    // Negative lengths would invert the signal: they count as no fade.
    const int64_t fadeIn = std::max<int64_t>(0, samplesFromSeconds(rate, std::max(0.f, info.fadeIn)));
    // The fade-out level is taken at the block's start: with the end at 48000 and a fade of 4800,
    // a block at 45600 gets half the volume. As pos lies before the end, that branch is reached
    // only with a fade above 0, so its division is defined.
    const int64_t fadeOut = std::max<int64_t>(0, samplesFromSeconds(rate, std::max(0.f, info.fadeOut)));
    // A start inside the fade-in ramps from the fade's level at the start
    // (0 at the in point), not from the level at the end of the block.
    float startGain = -1.f;
    if (pos < firstSample + fadeIn) {
        // With the in point at 0, a fade of 4800 and n 480, the block at 1200 ramps from 0.25 to
        // 0.35 of the volume.
        gain = std::min(1.f, float(pos + n - firstSample) / float(fadeIn)) * info.volume;
        // Without a fade, a block that starts just before the in point comes here too. The
        // divisions by zero give infinities, which the bounds turn into a start gain of 0 and the
        // full volume.
        startGain = std::clamp(float(pos - firstSample) / float(fadeIn), 0.f, 1.f) * info.volume;
    } else if (pos > endSample - fadeOut) {
        // Both in mix samples: the block's offset in the caller's buffer is no time.
        gain = info.volume * std::max(0.f, float(endSample - pos) / float(fadeOut));
    }
    // Searched from the newest range back, so a later range wins where two overlap. Its gain
    // replaces the volume and the fades, and the block's first sample decides for the whole block.
    for (auto range = track.gainRanges.rbegin(); range != track.gainRanges.rend(); ++range) {
        if (rate * range->from <= double(pos) && double(pos) < rate * range->to) {
            gain = range->gain;
            startGain = -1.f;
            break;
        }
    }
    transport->setGain(gain);
    // mLastPosition is where the previous block ended, so equality means the mix runs on and the
    // transport needs no seek.
    if (pos != mLastPosition || track.needsRepositioning) {
        // The position is mix time since the track's start. The bound at 0 covers a first block
        // that begins slightly before it.
        transport->setPosition(std::max(0.0, double(pos) / rate - info.startTime));
        track.needsRepositioning = false;
    }
    // The block that crosses the end sounds up to the end's sample.
    if (pos + n > endSample) transport->limitNextBlock(int(endSample - pos));
    if (transport->hasStreamFinished()) return;
    // A start gain of -1 means none was chosen; 0 is a real level, the beginning of a fade.
    if (startGain >= 0)
        transport->start(startGain);
    else
        transport->start();
}

void AudioTrackManager::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    const int n = info.numSamples;
    int64_t pos;
    double wait;
    {
        ScopedLock lock(mLock);
        // Once a stop is acknowledged, blocks are silent and the position no longer moves.
        if (mStopAcknowledged.load() || n <= 0) {
            info.clearActiveBufferRegion();
            return;
        }
        pos = mPosition;
        for (AudioTrack& track : mTracks) mixTrack(track, pos, n);
        // In seconds; a negative setting selects the default. For 480 samples at 48000 Hz that is
        // 0.005 s, a deadline 5000 microseconds ahead.
        wait = mMaxBlockWait.load() < 0 ? 0.5 * n / mOutputSampleRate : mMaxBlockWait.load();
    }
    // Read-ahead stages whose samples are late give up together, by default
    // half a block from now. The chains are pulled outside the lock: the
    // mixer's own lock keeps a removed track alive until its block is done.
    BufferingAudioSource::setPullDeadline(BufferingAudioSource::Clock::now() +
                                          std::chrono::microseconds(samplesFromSeconds(1e6, std::min(wait, 10.0))));
    mMixer.getNextAudioBlock(info);
    // The deadline was computed for this block alone, so it does not stay set after it.
    BufferingAudioSource::clearPullDeadline();

    ScopedLock lock(mLock);
    // A seek made during the block stands; the tracks follow it next block.
    if (mPosition == pos) mPosition += n;
    // Stored even after a seek during the block: the next position then differs from it, which
    // makes mixTrack reposition the tracks.
    mLastPosition = pos + n;
    const int64_t mixLength = mixLengthLocked();
    // Worked out before mPlaying is cleared below, as it tells a mix that ran to its end from one
    // that was stopped or moved.
    const bool endedHere = mPlaying.load() && mPosition == pos + n && mixLength + 1 < mPosition;
    // The end has one sample of slack: with a length of 48000, the mix ends once the position is
    // past 48001.
    if (mixLength + 1 < mPosition) {
        mPlaying = false;
        mEndReached = true;
    }
    // Lets a waiting stop() return and makes the following blocks silent; this block still gets
    // its ending below.
    mStopAcknowledged = !mPlaying.load();
    if (endedHere && info.buffer != nullptr) {
        // Played to its end, the mix sounds up to its last sample: its tracks
        // already fell silent at their own ends, so no fade cuts them short.
        const int keep = int(std::clamp<int64_t>(mixLength - pos, 0, n));
        // With a mix length of 48000 and a block of 480 at 47900, 100 samples are kept and 380
        // cleared.
        if (keep < n) info.buffer->clear(info.startSample + keep, n - keep);
    } else if (!mPlaying.load() && info.buffer != nullptr) {
        // The last block fades out over a few milliseconds instead of clicking.
        const int ramp = std::min(n, kStopRamp);
        // All channels get the same ramp from full level to 0, and what follows it is cleared. A
        // block shorter than the ramp fades over its own length.
        for (int c = 0; c < info.buffer->getNumChannels(); ++c)
            info.buffer->applyGainRamp(c, info.startSample, ramp, 1.f, 0.f);
        if (n > ramp) info.buffer->clear(info.startSample + ramp, n - ramp);
    }
}

// The lock covers the search only, and the pointer ends with the track, so it must not be kept
// across a removal.
AudioTrack* AudioTrackManager::trackFromID(const std::string& id) {
    ScopedLock lock(mLock);
    return findTrack(id);
}

AudioTrackInfo* AudioTrackManager::getTrackInfo(const std::string& id) {
    ScopedLock lock(mLock);
    AudioTrack* track = findTrack(id);
    return track != nullptr ? &track->info : nullptr;
}

// Keeps the in point and the stretch of the file that is heard. From speed 1 to 2, start 2, in
// point 4 and out point 10 become 3, 4 and 7: the in point still falls on second 2 of the clip,
// and 6 s of sound take 3.
bool AudioTrackManager::setTrackSpeed(const std::string& id, float speed) {
    if (!(speed > 0) || !std::isfinite(speed)) {
        androidLogE("audio track %s: speed %f refused", id.c_str(), speed);
        return false;
    }
    return editTrack(id, [speed](AudioTrack& track) {
        AudioTrackInfo& info = track.info;
        const float in = info.inPoint, old = info.speed;
        info.startTime = in - (in - info.startTime) * old / speed;
        // An out point of 0 means none: it stays none.
        if (info.outPoint > 0) info.outPoint = in + old * (info.outPoint - in) / speed;
        info.speed = speed;
        track.transport->setSpeed(speed);
        // The same mix time now belongs to another place in the transport, so it has to seek.
        track.needsRepositioning = true;
    });
}

float AudioTrackManager::getTrackSpeed(const std::string& id) const {
    return readTrack(id, 0.f, [](const AudioTrack& t) { return t.info.speed; });
}

// Pitch leaves the timing alone, so unlike a speed change it moves no times and needs no seek.
bool AudioTrackManager::setTrackPitch(const std::string& id, float pitch) {
    if (!(pitch > 0) || !std::isfinite(pitch)) {
        androidLogE("audio track %s: pitch %f refused", id.c_str(), pitch);
        return false;
    }
    return editTrack(id, [pitch](AudioTrack& t) {
        t.info.pitch = pitch;
        t.transport->setPitch(pitch);
    });
}

float AudioTrackManager::getTrackPitch(const std::string& id) const {
    return readTrack(id, 1.f, [](const AudioTrack& t) { return t.info.pitch; });
}

bool AudioTrackManager::setTrackGain(const std::string& id, float gain) {
    if (!(gain >= 0) || !std::isfinite(gain)) {
        androidLogE("audio track %s: volume %f refused", id.c_str(), gain);
        return false;
    }
    // Bounded before the edit, so that the stored volume and the transport get the same value.
    const float bounded = boundedGain(id, gain);
    return editTrack(id, [bounded](AudioTrack& t) {
        // The stored volume is what mixTrack starts from at each block; the transport's gain alone
        // would be overwritten there.
        t.info.volume = bounded;
        t.transport->setGain(bounded);
    });
}

float AudioTrackManager::getTrackGain(const std::string& id) const {
    return readTrack(id, 0.f, [](const AudioTrack& t) { return t.info.volume; });
}

bool AudioTrackManager::setTrackFadeInTime(const std::string& id, float seconds) {
    if (!secondsAreFinite(id, seconds)) return false;
    // Storing it is enough: mixTrack works out the fade anew for each block.
    return editTrack(id, [seconds](AudioTrack& t) { t.info.fadeIn = seconds; });
}

float AudioTrackManager::getTrackFadeInTime(const std::string& id) const {
    return readTrack(id, 0.f, [](const AudioTrack& t) { return t.info.fadeIn; });
}

bool AudioTrackManager::setTrackFadeOutTime(const std::string& id, float seconds) {
    if (!secondsAreFinite(id, seconds)) return false;
    return editTrack(id, [seconds](AudioTrack& t) { t.info.fadeOut = seconds; });
}

float AudioTrackManager::getTrackFadeOutTime(const std::string& id) const {
    return readTrack(id, 0.f, [](const AudioTrack& t) { return t.info.fadeOut; });
}

// Both places have to agree: info.loop decides in mixTrack where the track ends, and the reader
// source does the wrapping.
bool AudioTrackManager::setTrackLoop(const std::string& id, bool loop) {
    return editTrack(id, [loop](AudioTrack& t) {
        t.info.loop = loop;
        t.readerSource->setLooping(loop);
    });
}

bool AudioTrackManager::getTrackLoop(const std::string& id) const {
    return readTrack(id, false, [](const AudioTrack& t) { return t.info.loop; });
}

// The in point stays, so another part of the clip is heard there. At speed 1 with in point 10,
// moving the start from 8 to 9 makes the track begin with second 1 instead of second 2.
bool AudioTrackManager::setTrackStartTime(const std::string& id, float seconds) {
    if (!secondsAreFinite(id, seconds)) return false;
    return editTrack(id, [seconds](AudioTrack& t) {
        t.info.startTime = seconds;
        t.needsRepositioning = true;
    });
}

bool AudioTrackManager::setTrackInPoint(const std::string& id, float seconds) {
    if (!secondsAreFinite(id, seconds)) return false;
    return editTrack(id, [seconds](AudioTrack& t) {
        t.info.inPoint = seconds;
        t.needsRepositioning = true;
    });
}

bool AudioTrackManager::setTrackOutPoint(const std::string& id, float seconds) {
    if (!secondsAreFinite(id, seconds)) return false;
    // No seek is needed, since a new end does not change which sample belongs to a mix time.
    return editTrack(id, [seconds](AudioTrack& t) { t.info.outPoint = seconds; });
}

bool AudioTrackManager::setTrackVolumeRange(const std::string& id, float from, float to, float gain) {
    if (!secondsAreFinite(id, from) || !secondsAreFinite(id, to)) return false;
    if (!(gain >= 0) || !std::isfinite(gain)) {
        androidLogE("audio track %s: range gain %f refused", id.c_str(), gain);
        return false;
    }
    const float bounded = boundedGain(id, gain);
    // Added at the end of the list, so this range takes precedence over earlier ones. One whose
    // end is not after its start never matches a block.
    return editTrack(id, [=](AudioTrack& t) { t.gainRanges.push_back({from, to, bounded}); });
}

bool AudioTrackManager::moveTrackTo(const std::string& id, float time) {
    if (!secondsAreFinite(id, time)) return false;
    // The whole placement moves with the in point; the clip range stays.
    return editTrack(id, [time](AudioTrack& t) {
        AudioTrackInfo& info = t.info;
        // Moving start 2, in point 3 and out point 8 to time 5 shifts all three by 2, to 4, 5 and
        // 10.
        const float shift = time - info.inPoint;
        info.startTime += shift;
        info.inPoint = time;
        if (info.outPoint > 0) info.outPoint += shift;
        t.needsRepositioning = true;
    });
}

bool AudioTrackManager::updateTrackInfo(const std::string& id, const AudioTrackInfo& info) {
    if (!infoIsSound(info)) return false;
    ScopedLock lock(mLock);
    AudioTrack* track = findTrack(id);
    if (track == nullptr) return false;
    // The id is carried over because callers know the track by it, while the new info may bear
    // another.
    const std::string keep = track->info.id;
    track->info = info;
    track->info.id = keep;
    // The info was copied with its volume unbounded, so the bound is applied again before the
    // transport gets the value.
    track->info.volume = boundedGain(keep, info.volume);
    track->readerSource->setLooping(info.loop);
    track->transport->setSpeed(info.speed);
    track->transport->setPitch(info.pitch);
    track->transport->setGain(track->info.volume);
    track->needsRepositioning = true;
    return true;
}

// The time counts from the in point: a track from 2 to 10 split at 3 becomes 2 to 5 and 5 to 10.
// The second part keeps the start time, so it goes on in the file where the first one stops.
std::string AudioTrackManager::splitTrack(const std::string& id, float time) {
    // The new chain is opened and prepared outside the lock, as addTrack
    // does; the first part is cut only once the second exists.
    AudioTrackInfo second;
    {
        ScopedLock lock(mLock);
        AudioTrack* track = findTrack(id);
        // A track without an out point has no length to split and is refused; the negated
        // comparisons also refuse a time that is NaN.
        if (track == nullptr || !(time > 0) || !(time < track->info.outPoint - track->info.inPoint)) return "";
        second = track->info;
    }
    const float cut = second.inPoint + time;
    second.inPoint = cut;
    // The new track gets an id of its own.
    second.id.clear();
    const std::string added = addTrack(second, nullptr);
    if (added.empty()) return "";
    ScopedLock lock(mLock);
    // Looked up again, because the track may have been removed while the lock was released.
    if (AudioTrack* track = findTrack(id)) track->info.outPoint = cut;
    return added;
}

// The copy sits at the same place in the mix but opens a reader of its own, so both can play at
// once. Gain ranges are kept outside the info and are not copied.
std::string AudioTrackManager::copyTrack(const std::string& id) {
    AudioTrackInfo copy;
    {
        ScopedLock lock(mLock);
        const AudioTrack* track = findTrack(id);
        if (track == nullptr) return "";
        copy = track->info;
    }
    copy.id.clear();
    return addTrack(copy, nullptr);
}

} // namespace Audio
} // namespace ZKVideoEngine
