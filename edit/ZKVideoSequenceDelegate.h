#pragma once
// Hands the engine's video-sequence notices on to the application's
// listener of a media track's sequence resource.

#include "edit/ZKVEVideoSequenceDelegate.h"
#include "media/VideoSequenceDelegate.h"

namespace ZKEdit {

class ZKVideoSequenceDelegate : public ZKVideoEngine::Core::VideoSequenceDelegate {
public:
    // The application's listener is not owned.
    explicit ZKVideoSequenceDelegate(ZKVEVideoSequenceDelegate* delegate) : mDelegate(delegate) {}

    bool fileUsed(const std::string& path, double seconds) override { return mDelegate->fileUsed(path, seconds); }
    void fileUnused(const std::string& path) override { mDelegate->fileUnused(path); }
    void unusedAll() override { mDelegate->unusedAll(); }

private:
    ZKVEVideoSequenceDelegate* mDelegate;
};

} // namespace ZKEdit
