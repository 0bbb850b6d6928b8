#pragma once
// The in-library export: renders the whole edit on the calling thread,
// reads every frame back and encodes it, with the edit's sound pulled from
// its audio manager, into a file through the media writer. Blocks the GL
// thread; the audio output player must not pull meanwhile.

#include "edit/ZKVETypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class FFMediaWriter;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKEditManagerInternal;

class ZKEditWriter {
public:
    // Progress in percent and the state; returning true asks to cancel.
    using Callback = std::function<bool(float, ZKVEExportVideoState)>;

    ZKEditWriter(ZKEditManagerInternal* editManager, std::string path);
    ~ZKEditWriter();
    ZKEditWriter(const ZKEditWriter&) = delete;
    ZKEditWriter& operator=(const ZKEditWriter&) = delete;

    void setBitRateControl(float factor) { mBitRateControl = factor; }
    void setCallback(Callback callback) { mCallback = std::move(callback); }
    // The frames read back come bottom row first and are turned here.
    void setTurnRows(bool turn) { mTurnRows = turn; }
    // True only when every frame and audio block was written, the export was
    // not cancelled and the file was finished.
    bool saveVideo();

private:
    ZKEditManagerInternal* mEditManager;
    bool mDone = false;
    std::string mPath;
    float mBitRateControl = 0.25f;
    ZKVideoEngine::Core::FFMediaWriter* mWriter = nullptr;
    std::vector<uint8_t> mPixels;
    std::vector<uint8_t> mTurned;
    bool mTurnRows = false;
    Callback mCallback;
};

} // namespace ZKEdit
