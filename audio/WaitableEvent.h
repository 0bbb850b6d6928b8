#pragma once
// An event threads wait on. Auto-reset events (every event of the engine)
// are reset by the wait that sees them.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ZKVideoEngine {
namespace Audio {

class WaitableEvent {
public:
    explicit WaitableEvent(bool manualReset = false) : mManualReset(manualReset) {}
    WaitableEvent(const WaitableEvent&) = delete;
    WaitableEvent& operator=(const WaitableEvent&) = delete;

    // Negative: wait forever. False when the time passed untriggered.
    bool wait(int timeoutMs) const;
    void signal() const;
    void reset() const;

private:
    const bool mManualReset;
    mutable std::mutex mMutex;
    mutable std::condition_variable mCondition;
    mutable std::atomic<bool> mTriggered{false};
};

} // namespace Audio
} // namespace ZKVideoEngine
