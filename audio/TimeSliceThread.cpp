/*
 * Shares one thread among clients, calling the one with the earliest call time; its result sets
 * the delay in milliseconds until its next call, or removes it when negative. mListLock guards the
 * list, the call times and mClientBeingCalled, while mCallbackLock is held for the whole of a
 * client's call. Where both are needed, mCallbackLock is taken first.
 */
#include "audio/TimeSliceThread.h"

#include <sys/time.h>

#include <algorithm>

namespace ZKVideoEngine {
namespace Audio {

TimeSliceThread::TimeSliceThread(const std::string& name) : Thread(name, 0) {}

TimeSliceThread::~TimeSliceThread() {
    stopThread(2000);
    // A slice that outlasted the time-out is waited for: run() must not
    // outlive the client list.
    stopThread(-1);
    joinThread();
}

int64_t TimeSliceThread::nowMs() {
    timeval now;
    gettimeofday(&now, nullptr);
    return int64_t(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

void TimeSliceThread::addTimeSliceClient(TimeSliceClient* client, int firstDelayMs) {
    if (client == nullptr) return;
    {
        ScopedLock lock(mListLock);
        client->mNextCallTime = nowMs() + firstDelayMs;
        // Adding a client already in the list only changes its call time.
        if (std::find(mClients.begin(), mClients.end(), client) == mClients.end()) mClients.push_back(client);
    }
    notify();
}

void TimeSliceThread::removeTimeSliceClient(TimeSliceClient* client) {
    mListLock.enter();
    // A client in the middle of its call is removed only once the call ends. mListLock must be let
    // go before that wait, since run() takes it while holding mCallbackLock and the two would
    // deadlock.
    if (mClientBeingCalled == client) {
        mListLock.exit();
        ScopedLock callback(mCallbackLock);
        ScopedLock list(mListLock);
        mClients.erase(std::remove(mClients.begin(), mClients.end(), client), mClients.end());
        return;
    }
    mClients.erase(std::remove(mClients.begin(), mClients.end(), client), mClients.end());
    mListLock.exit();
}

void TimeSliceThread::removeAllClients() {
    for (;;) {
        TimeSliceClient* first = nullptr;
        {
            // The lock covers only the look at the front, because the removal that follows may
            // have to wait for a call to end.
            ScopedLock lock(mListLock);
            if (mClients.empty()) return;
            first = mClients.front();
        }
        removeTimeSliceClient(first);
    }
}

void TimeSliceThread::moveToFrontOfQueue(TimeSliceClient* client) {
    bool found = false;
    {
        ScopedLock lock(mListLock);
        if (std::find(mClients.begin(), mClients.end(), client) != mClients.end()) {
            // The list order stays as it is; the client becomes due now, and one overdue for
            // longer still goes first.
            client->mNextCallTime = nowMs();
            found = true;
        }
    }
    if (found) notify();
}

int TimeSliceThread::getNumClients() const {
    ScopedLock lock(mListLock);
    return int(mClients.size());
}

TimeSliceClient* TimeSliceThread::getClient(int index) const {
    ScopedLock lock(mListLock);
    return index >= 0 && index < int(mClients.size()) ? mClients[size_t(index)] : nullptr;
}

bool TimeSliceThread::contains(const TimeSliceClient* client) const {
    ScopedLock lock(mListLock);
    return std::find(mClients.begin(), mClients.end(), client) != mClients.end();
}

// The caller holds mListLock. The strict comparison keeps the first client met among equal times,
// and index shifts where the walk begins: with 3 clients, index 1 visits slots 0, 2, 1 and index 2
// visits 1, 0, 2, so ties take turns. An empty list gives null.
TimeSliceClient* TimeSliceThread::nextClient(int index) const {
    const int n = int(mClients.size());
    TimeSliceClient* best = nullptr;
    for (int i = n; --i >= 0;) {
        TimeSliceClient* c = mClients[size_t((i + index) % n)];
        if (best == nullptr || c->mNextCallTime < best->mNextCallTime) best = c;
    }
    return best;
}

void TimeSliceThread::run() {
    int index = 0;
    while (!threadShouldExit()) {
        int waitMs = 500;
        TimeSliceClient* client = nullptr;
        int64_t nextTime = 0;
        {
            ScopedLock lock(mListLock);
            const int n = int(mClients.size());
            index = n > 0 ? (index + 1) % n : 0;
            if (n > 0) {
                client = nextClient(index);
                nextTime = client->mNextCallTime;
            }
        }
        if (client != nullptr) {
            const int64_t now = nowMs();
            if (nextTime > now) {
                // Capped before the conversion, so a call time far ahead still fits an int.
                waitMs = int(std::min<int64_t>(500, nextTime - now));
                if (waitMs < 1) continue;
            } else {
                // The thread pauses 1 ms once per round of the index; with a single client that is
                // after each call that does not return 0.
                waitMs = index == 0 ? 1 : 0;
                ScopedLock callback(mCallbackLock);
                {
                    ScopedLock lock(mListLock);
                    // Chosen again now that mCallbackLock is held, as the first choice may have
                    // been removed in the meantime.
                    client = mClients.empty() ? nullptr : nextClient(index);
                    mClientBeingCalled = client;
                }
                if (client != nullptr) {
                    const int ms = client->useTimeSlice();
                    // A client with more work at once is not made to wait for the round.
                    if (ms == 0) waitMs = 0;
                    // The delay counts from the end of the call: one that takes 10 ms and returns
                    // 20 is due again about 30 ms after it began.
                    ScopedLock lock(mListLock);
                    if (ms < 0)
                        mClients.erase(std::remove(mClients.begin(), mClients.end(), client), mClients.end());
                    else
                        client->mNextCallTime = nowMs() + ms;
                    mClientBeingCalled = nullptr;
                }
            }
        }
        // Both locks are released by now, so clients can be added or removed during the wait.
        if (waitMs > 0) wait(waitMs);
    }
}

} // namespace Audio
} // namespace ZKVideoEngine
