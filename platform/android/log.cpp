/*
 * Turns the Android log calls into entries that go to stderr, to an installed sink, or to both.
 * Formatted calls build their text first, and all of them end in writeEntry, which delivers under
 * the mutex that also guards the sink and the echo flag. A sink runs with that mutex held, so it
 * must not log or change these settings itself.
 */
#include "android/log.h"

#include "LogCapture.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A function-local static is built on first use, so logging also works from static constructors in
// other files.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

zkplatform::LogSink& logSink() {
    static zkplatform::LogSink sink;
    return sink;
}

bool gEcho = true;

// Formats into a string of exactly the needed size; a failed format gives "".
std::string formatText(const char* fmt, va_list ap) {
    if (!fmt) return std::string();
    va_list copy;
    // vsnprintf uses up its va_list, so the first pass takes a copy and leaves ap for a second. A
    // text of 511 characters still fits the small buffer with its terminator; 512 need the second
    // pass, with 513 bytes.
    va_copy(copy, ap);
    char small[512];
    int n = vsnprintf(small, sizeof(small), fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), fmt, ap);
    return std::string(big.data(), static_cast<size_t>(n));
}

int writeEntry(int prio, const char* tag, std::string text) {
    zkplatform::LogEntry entry;
    entry.priority = prio;
    entry.tag = tag ? tag : "";
    entry.text = std::move(text);

    std::lock_guard<std::mutex> lock(logMutex());
    // With echo off but no sink installed, the line still goes to stderr instead of being lost.
    if (gEcho || !logSink()) {
        // One fprintf per line keeps lines whole when threads log at once.
        std::fprintf(stderr, "%d %s: %s\n", entry.priority, entry.tag.c_str(), entry.text.c_str());
    }
    if (logSink()) logSink()(entry);
    return static_cast<int>(entry.text.size());
}

} // namespace

namespace zkplatform {

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink old = std::move(logSink());
    logSink() = std::move(sink);
    return old;
}

void setLogEcho(bool echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    gEcho = echo;
}

} // namespace zkplatform

extern "C" {

int __android_log_write(int prio, const char* tag, const char* text) {
    return writeEntry(prio, tag, text ? std::string(text) : std::string());
}

int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
    return writeEntry(prio, tag, formatText(fmt, ap));
}

int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return r;
}

} // extern "C"
