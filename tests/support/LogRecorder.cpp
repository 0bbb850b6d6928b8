/*
 * Puts a recording sink in the place of the platform's log sink while the object lives, and hands
 * the previous sink back at its end. The sink and the readers take one mutex, so entries may be
 * read while other threads log.
 */
#include "support/LogRecorder.h"

namespace zktest {

LogRecorder::LogRecorder(bool echo) {
    zkplatform::setLogEcho(echo);
    mPrevious = zkplatform::setLogSink([this](const zkplatform::LogEntry& e) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEntries.push_back(e);
    });
}

LogRecorder::~LogRecorder() {
    zkplatform::setLogSink(std::move(mPrevious));
    zkplatform::setLogEcho(true);
}

std::vector<zkplatform::LogEntry> LogRecorder::entries() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEntries;
}

size_t LogRecorder::count(const std::string& piece) const {
    std::lock_guard<std::mutex> lock(mMutex);
    size_t n = 0;
    for (const auto& e : mEntries) {
        if (e.text.find(piece) != std::string::npos) ++n;
    }
    return n;
}

void LogRecorder::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mEntries.clear();
}

} // namespace zktest
