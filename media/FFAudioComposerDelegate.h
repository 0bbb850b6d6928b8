#pragma once
// Receives what an audio mixdown produces: one call when the export begins,
// one per block of mixed samples, and a last one with no frame.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFAudioComposerDelegate {
public:
    virtual ~FFAudioComposerDelegate() = default;
    virtual void onExportStart() = 0;
    // The frame stays the composer's (copy what is kept); position is the
    // sample index of its first sample. The last call has a null frame,
    // the number of samples delivered and finished = true.
    virtual void onAudioFrame(AVFrame* frame, int64_t position, bool finished) = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
