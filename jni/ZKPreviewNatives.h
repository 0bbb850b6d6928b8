#pragma once
// What the preview and export natives share with the other natives of
// ZKEditManager.

#include <cstdint>

namespace ZKEdit {
class ZKVEEditManager;
}

namespace zkjni {

// Deletes the edit manager with its GL context current, then the context the
// preview natives made for it (which releases its window). The process-wide
// audio player is unbound from the manager's audio manager first, waiting
// out a callback still pulling from it. Null does nothing.
void destroyEditManager(ZKEdit::ZKVEEditManager* manager);

// One mixed sample as a signed 16-bit value: (x + 1) × 32768 truncated,
// clamped to 0..65535, then its top bit flipped; a sample that is no number
// is silence.
inline int16_t exportSample(float x) {
    if (x != x) return 0;
    float v = (x + 1.f) * 32768.f;
    if (v < 0.f) v = 0.f;
    if (v > 65535.f) v = 65535.f;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int>(v) ^ 0x8000));
}

} // namespace zkjni
