#pragma once
// What the output player pulls from: the edit's audio manager answers with
// one malloc'ed array of n floats per output channel; the caller frees each
// array with free().

#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class AudioBlockProvider {
public:
    virtual ~AudioBlockProvider() = default;
    virtual std::vector<float*> getNextBlock(unsigned long numFrames) = 0;
};

} // namespace Audio
} // namespace ZKVideoEngine
