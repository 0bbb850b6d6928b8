#pragma once
// Records what the library logs while it is alive, for assertions in tests.

#include "LogCapture.h"

#include <mutex>
#include <string>
#include <vector>

namespace zktest {

class LogRecorder {
public:
    // With echo off, recorded lines do not also clutter the test's standard error.
    explicit LogRecorder(bool echo = false);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<zkplatform::LogEntry> entries() const;
    // Entries whose text contains the given piece.
    size_t count(const std::string& piece) const;
    bool contains(const std::string& piece) const { return count(piece) > 0; }
    void clear();

private:
    mutable std::mutex mMutex;
    std::vector<zkplatform::LogEntry> mEntries;
    zkplatform::LogSink mPrevious;
};

} // namespace zktest
