#pragma once
// Test hook of the log stand-in: lets a test see every line that is logged.

#include <functional>
#include <string>

namespace zkplatform {

struct LogEntry {
    int priority = 0;
    std::string tag;
    std::string text;
};

using LogSink = std::function<void(const LogEntry&)>;

// Installs a sink that receives every entry after it is written to standard
// error; an empty function removes it. Returns the sink it replaced.
LogSink setLogSink(LogSink sink);

// Whether lines still go to standard error while a sink is installed (on by default).
void setLogEcho(bool echo);

} // namespace zkplatform
