#pragma once
// Told which files of a video sequence are in use, so that the host can
// fetch a file before it is opened and drop it after.

#include <string>

namespace ZKVideoEngine {
namespace Core {

class VideoSequenceDelegate {
public:
    virtual ~VideoSequenceDelegate() = default;
    // A file is about to be opened for the local time in seconds; false forbids it.
    virtual bool fileUsed(const std::string& path, double seconds) = 0;
    // The file was closed.
    virtual void fileUnused(const std::string& path) = 0;
    // Every file is released.
    virtual void unusedAll() = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
