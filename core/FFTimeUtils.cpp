/*
 * Computes durations and start times of audio codec frames in stream ticks and in seconds. Frame
 * counts become samples, samplesToStreamTicks() rescales those into the stream's time base, and
 * the seconds variants convert the already rounded ticks. Missing or unusable stream data gives 0
 * instead of an error.
 */
#include "core/FFTimeUtils.h"

#include <limits>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace ZKVideoEngine {
namespace Core {

namespace {

// Samples of the stream's codec rescaled into the stream's time base. An audio
// decoder counts in 1 / sample rate, so that is the codec's clock.
int64_t samplesToStreamTicks(const AVStream* stream, int64_t samples) {
    if (stream == nullptr || stream->codecpar == nullptr || stream->codecpar->sample_rate <= 0 ||
        stream->time_base.num <= 0 || stream->time_base.den <= 0) {
        return 0;
    }
    const AVRational codecBase{1, stream->codecpar->sample_rate};
    // For 1024 samples at 44100 Hz and a 1/90000 base this is 2089.8, rounded to 2090. PASS_MINMAX
    // hands INT64_MIN and INT64_MAX through unscaled.
    return av_rescale_q_rnd(samples, codecBase, stream->time_base,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

double streamTicksToSeconds(const AVStream* stream, int64_t ticks) {
    if (stream == nullptr || stream->time_base.den == 0) return 0.0;
    return ticks * (static_cast<double>(stream->time_base.num) / stream->time_base.den);
}

} // namespace

int64_t FFTimeUtils::getAudioFrameDuration(AVStream* stream) {
    if (stream == nullptr || stream->codecpar == nullptr) return 0;
    return samplesToStreamTicks(stream, stream->codecpar->frame_size);
}

double FFTimeUtils::getAudioFrameDurationInSeconds(AVStream* stream) {
    return streamTicksToSeconds(stream, getAudioFrameDuration(stream));
}

int64_t FFTimeUtils::getAudioPtsForAudioFrame(AVStream* stream, int64_t index) {
    if (stream == nullptr || stream->codecpar == nullptr) return 0;
    const int64_t frameSize = stream->codecpar->frame_size;
    int64_t samples = 0;
    // A frame index far past any file saturates rather than wrapping around.
    if (__builtin_mul_overflow(index, frameSize, &samples)) {
        // One above the minimum, because INT64_MIN is FFmpeg's AV_NOPTS_VALUE.
        samples = (index < 0) != (frameSize < 0) ? std::numeric_limits<int64_t>::min() + 1
                                                  : std::numeric_limits<int64_t>::max();
    }
    // Rescaling the total keeps rounding from adding up: in the example above, frame 100 starts at
    // 208980, not 100 × 2090 = 209000.
    return samplesToStreamTicks(stream, samples);
}

double FFTimeUtils::getAudioPtsInSecondsForAudioFrame(AVStream* stream, int64_t index) {
    return streamTicksToSeconds(stream, getAudioPtsForAudioFrame(stream, index));
}

double FFTimeUtils::convertFFTimeToSeconds(int64_t time, AVRational base) {
    if (base.den == 0) return 0.0;
    // The casts come before the division; in integers 1/90000 would be 0.
    return (static_cast<double>(base.num) / static_cast<double>(base.den)) * time;
}

} // namespace Core
} // namespace ZKVideoEngine
