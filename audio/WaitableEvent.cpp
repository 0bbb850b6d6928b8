/*
 * Blocks threads until a flag is raised or time runs out; a signal sent before the wait still
 * counts.
 */
#include "audio/WaitableEvent.h"

#include <chrono>

namespace ZKVideoEngine {
namespace Audio {

bool WaitableEvent::wait(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mMutex);
    auto triggered = [this] { return mTriggered.load(); };
    if (timeoutMs < 0) {
        mCondition.wait(lock, triggered);
    } else if (!mCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), triggered)) {
        return false;
    }
    // Cleared under the mutex, so notify_all wakes every waiter but one signal lets a single
    // auto-reset wait through.
    if (!mManualReset) mTriggered = false;
    return true;
}

void WaitableEvent::signal() const {
    std::lock_guard<std::mutex> lock(mMutex);
    mTriggered = true;
    mCondition.notify_all();
}

void WaitableEvent::reset() const { mTriggered = false; }

} // namespace Audio
} // namespace ZKVideoEngine
