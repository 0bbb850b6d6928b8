#pragma once
// A media file: a video, a still picture, a GIF, or a video sequence given
// as its JSON description ({"width", "height", "fps", "rotate", "channels",
// "sample_rate", "list": [{"path", "duration"}]}). The probe reads the
// file's kind, size and duration.

#include "edit/ZKPackage.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {
class VideoSequenceData;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKMediaFilePackage : public ZKPackage {
public:
    // Still pictures show for this long.
    static constexpr double kPictureDuration = 3.0;

    explicit ZKMediaFilePackage(const std::string& path);
    // Always read as a video sequence description.
    ZKMediaFilePackage(const std::string& sequence, ZKVEVideoSequenceDelegate* delegate);
    ~ZKMediaFilePackage() override;
    bool isValid() const override;

    std::string mediaFile() const { return resourceData()->path; }
    // Parsed on first use and kept; null while the text does not parse.
    ZKVideoEngine::Core::VideoSequenceData* videoSequenceData();

    // Empty, or beginning with "{" or ending with "}".
    static bool isVideoSequenceText(const std::string& text);

private:
    void probeSequence();
    void probeFile();

    ZKVideoEngine::Core::VideoSequenceData* mSequence = nullptr;
};

} // namespace ZKEdit
