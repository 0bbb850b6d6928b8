#pragma once
// One thread that gives time slices to several clients in turn (the
// read-ahead stages of one track manager).
//
// Lock order: the callback lock, then the list lock. Removing a client
// releases the list lock before it takes the callback lock, so removal waits
// for a running slice without deadlock.

#include "audio/CriticalSection.h"
#include "audio/Thread.h"

#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class TimeSliceClient {
public:
    virtual ~TimeSliceClient() = default;
    // Milliseconds until the next slice is wanted; negative leaves the thread.
    virtual int useTimeSlice() = 0;

private:
    friend class TimeSliceThread;
    int64_t mNextCallTime = 0;
};

class TimeSliceThread : public Thread {
public:
    explicit TimeSliceThread(const std::string& name);
    ~TimeSliceThread() override;

    void addTimeSliceClient(TimeSliceClient* client, int firstDelayMs = 0);
    void removeTimeSliceClient(TimeSliceClient* client);
    void removeAllClients();
    void moveToFrontOfQueue(TimeSliceClient* client);
    int getNumClients() const;
    TimeSliceClient* getClient(int index) const;
    bool contains(const TimeSliceClient* client) const;

    void run() override;

    static int64_t nowMs();

private:
    TimeSliceClient* nextClient(int index) const;

    CriticalSection mCallbackLock;
    CriticalSection mListLock;
    std::vector<TimeSliceClient*> mClients;
    TimeSliceClient* mClientBeingCalled = nullptr;
};

} // namespace Audio
} // namespace ZKVideoEngine
