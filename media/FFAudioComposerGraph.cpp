// The composer's filter graph: its text and its building.

#include "media/FFAudioComposer.h"

#include "core/Log.h"

#include <sstream>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace ZKVideoEngine {
namespace Core {

namespace {

// A float as a stream writes it by default: up to six significant digits.
std::string shortFloat(float value) {
    // Trailing zeros are dropped: 1.5 becomes "1.5" and 3 becomes "3".
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

// Has to run before initFilters, which uses the names assigned here to join the sources to the
// text. Two tracks at volume 0.5, without delay or fades, start the text with
// "[in0]volume=1[in0v];[in0v]apad=whole_len=9e+09[in0p];".
std::string FFAudioComposer::composeFilterDescription() {
    // Resetting the labels lets a second export begin at the source names again instead of at the
    // last step's output.
    for (AudioTrack* track : mTracks) {
        track->mName = "in" + std::to_string(track->mIndex);
        track->mLabel = track->mName;
    }
    const size_t count = mTracks.size();
    std::string text;
    // Each step reads the track's current label and writes the next one.
    auto step = [&text](AudioTrack* track, const std::string& filter, char letter) {
        // Each kind of step has its own letter and is used at most once per track, which keeps the
        // labels unique.
        const std::string next = track->mName + letter;
        text += "[" + track->mLabel + "]" + filter + "[" + next + "];";
        track->mLabel = next;
    };
    for (AudioTrack* track : mTracks) {
        // The mixer divides by its input count: the volume is multiplied back.
        step(track, "volume=" + shortFloat(track->mVolume * static_cast<float>(count)), 'v');
        if (track->mInPoint > 0) {
            // Whole milliseconds, with the fraction cut off: 1.5 seconds gives
            // "adelay=1500|1500:all=1".
            const std::string delay = std::to_string(static_cast<int>(track->mInPoint * 1000));
            // all=1: a track of more than two channels is delayed on every one.
            step(track, "adelay=" + delay + "|" + delay + ":all=1", 'd');
        }
        // The fades come after the delay, so their start times lie on the output timeline and
        // include the in point.
        if (track->mFadeIn > 0) {
            step(track, "afade=type=in:st=" + shortFloat(track->mInPoint) + ":d=" + shortFloat(track->mFadeIn), 'e');
        }
        if (track->mFadeOut > 0) {
            // With an in point of 2, a duration of 10 and a fade of 3 seconds, the fade starts at
            // 9 and ends at the out point, 12.
            const float start = track->mInPoint + track->mDuration - track->mFadeOut;
            step(track, "afade=t=out:st=" + std::to_string(start) + ":d=" + std::to_string(track->mFadeOut), 'h');
        }
        // Padded without end, so the mixer never stops before the export does.
        step(track, "apad=whole_len=9e+09", 'p');
    }
    for (const AudioTrack* track : mTracks) text += "[" + track->mLabel + "]";
    text += "amix=inputs=" + std::to_string(count) + ":duration=longest:dropout_transition=0[pout];[pout]asetnsamples=" +
            std::to_string(mSamplesPerFrame) + "[out]";
    return text;
}

// Builds the sink and the sources first, then parses the text between them and configures the
// whole. A failure may leave a partial graph in mGraph, which the next releaseGraph frees.
bool FFAudioComposer::initFilters(const char* description) {
    androidLogE("Audio final filter_desc : %s", description != nullptr ? description : "");
    avfilter_graph_free(&mGraph);
    mSink = nullptr;
    mGraph = avfilter_graph_alloc();
    mSinkFilter = avfilter_get_by_name("abuffersink");
    if (mGraph == nullptr || mSinkFilter == nullptr || description == nullptr) return false;

    int result = avfilter_graph_create_filter(&mSink, mSinkFilter, "out", nullptr, nullptr, mGraph);
    if (result < 0) {
        androidLogE("error avfilter_graph_create_filter :%d", result);
        return false;
    }
    for (AudioTrack* track : mTracks) {
        // The source has to exist before the text is parsed, since its context is linked by name
        // below.
        if (!track->setupFilter(mGraph)) return false;
    }
    // Limiting the sink to one format, layout and rate makes the graph convert to them. The FIFO
    // was allocated for this format and channel count, so its writes depend on the match.
    const AVSampleFormat formats[] = {mSampleFormat, AV_SAMPLE_FMT_NONE};
    if (av_opt_set_int_list(mSink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) {
        androidLogE("Filter: failed to call av_opt_set_bin -- sample_fmts\n");
        return false;
    }
    AVChannelLayout layout;
    char layoutName[128] = {0};
    // The option takes a layout name, so the mask is turned into text: 4 becomes "mono" and 3
    // becomes "stereo".
    if (av_channel_layout_from_mask(&layout, mChannelLayout) < 0 ||
        av_channel_layout_describe(&layout, layoutName, sizeof(layoutName)) < 0 ||
        av_opt_set(mSink, "ch_layouts", layoutName, AV_OPT_SEARCH_CHILDREN) < 0) {
        androidLogE("Filter: failed to call av_opt_set_bin -- channel_layouts\n");
        return false;
    }
    const int rates[] = {mSampleRate, -1};
    if (av_opt_set_int_list(mSink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN) < 0) {
        androidLogE("Filter: failed to call av_opt_set_bin -- sample_rates\n");
        return false;
    }

    // The graph text's open ends: each track's label into its buffer source,
    // and "out" into the sink.
    AVFilterInOut* outputs = nullptr;
    // tail points at the link to fill next, so entries are appended in track order without a
    // special case for the first.
    AVFilterInOut** tail = &outputs;
    for (AudioTrack* track : mTracks) {
        AVFilterInOut* entry = avfilter_inout_alloc();
        if (entry == nullptr) {
            avfilter_inout_free(&outputs);
            return false;
        }
        // The name has to equal the label that opens the track's chain in the text. It is
        // duplicated because avfilter_inout_free releases it with the entry.
        entry->name = av_strdup(track->mName.c_str());
        entry->filter_ctx = track->mBufferSource;
        entry->pad_idx = 0;
        *tail = entry;
        tail = &entry->next;
    }
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (inputs == nullptr) {
        avfilter_inout_free(&outputs);
        return false;
    }
    // The naming is seen from outside the text: its "[out]" end feeds this input, the sink, while
    // the sources are the outputs that feed its open starts.
    inputs->name = av_strdup("out");
    inputs->filter_ctx = mSink;
    inputs->pad_idx = 0;

    result = avfilter_graph_parse_ptr(mGraph, description, &inputs, &outputs, nullptr);
    // Parsing updates both lists to whatever stayed unlinked, so they are freed before the result
    // is examined, on success and failure alike.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (result < 0) {
        androidLogE("avfilter_graph_parse_ptr result:%d", result);
        return false;
    }
    // Checks the links and negotiates formats, so it has to follow the sink options and the
    // parsing; only then can frames be sent.
    result = avfilter_graph_config(mGraph, nullptr);
    androidLogE("avfilter_graph_config result:%d", result);
    return result >= 0;
}

} // namespace Core
} // namespace ZKVideoEngine
