#pragma once
// An audio file (or the sound of a media file): the probe reads its length,
// sample rate and channel count.

#include "edit/ZKPackage.h"

#include <string>

namespace ZKEdit {

class ZKAudioFilePackage : public ZKPackage {
public:
    explicit ZKAudioFilePackage(const std::string& path);
    bool isValid() const override;

    // Empty when the file did not open.
    std::string audioFile() const { return resourceData()->path; }
    int sampleRate() const { return static_cast<int>(resourceData()->sampleRate); }
    int channels() const { return resourceData()->channels; }
};

} // namespace ZKEdit
