#pragma once
// The application's listener for the video files of a video sequence: told
// before a file is opened and after it is closed.

#include <string>

namespace ZKEdit {

class ZKVEVideoSequenceDelegate {
public:
    virtual ~ZKVEVideoSequenceDelegate() = default;
    // seconds: the sequence time the file is opened for; false forbids it.
    virtual bool fileUsed(const std::string& path, double seconds) = 0;
    virtual void fileUnused(const std::string& path) = 0;
    virtual void unusedAll() = 0;
};

} // namespace ZKEdit
