/*
 * Formats printf-style messages for the Android log and builds two short texts, a local time label
 * and a version string. One family of loggers is stamped out by a macro, so its members differ in
 * name alone, while ZKPrint repeats the same body under a second tag. No state is kept between
 * calls.
 */
#include "core/Log.h"

#include <android/log.h>

#include <sys/time.h>
#include <cstdio>
#include <ctime>

namespace {

const int kLogPriority = ANDROID_LOG_ERROR;
const char* const kEditTag = "ZKEdit";
const char* const kEngineTag = "ZKVE";

} // namespace

// A variadic function cannot hand its "..." on to another, so each copy opens its own va_list and
// closes it before returning the platform's result.
#define ZK_DEFINE_LOGGER(name)                                                   \
    int name(const char* fmt, ...) {                                            \
        va_list args;                                                           \
        va_start(args, fmt);                                                    \
        int r = __android_log_vprint(kLogPriority, kEditTag, fmt, args);        \
        va_end(args);                                                           \
        return r;                                                               \
    }

ZK_DEFINE_LOGGER(androidLogV)
ZK_DEFINE_LOGGER(androidLogD)
ZK_DEFINE_LOGGER(androidLogI)
ZK_DEFINE_LOGGER(androidLogW)
ZK_DEFINE_LOGGER(androidLogE)
ZK_DEFINE_LOGGER(androidLogA)

#undef ZK_DEFINE_LOGGER

int androidLog(int /*priority*/, const char* fmt, va_list args) {
    return __android_log_vprint(kLogPriority, kEditTag, fmt, args);
}

namespace ZKVideoEngine {
namespace Core {

int ZKPrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = __android_log_vprint(kLogPriority, kEngineTag, fmt, args);
    va_end(args);
    return r;
}

void ZKAbort() {}

std::string GetTimeLabel() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    long long micros = static_cast<long long>(tv.tv_sec) * 1000000LL + tv.tv_usec;
    time_t seconds = static_cast<time_t>(micros / 1000000LL);
    struct tm local;
    localtime_r(&seconds, &local);
    // The pattern gives 19 characters plus the terminator for a four-digit year, which 24 bytes
    // hold.
    char date[24];
    strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local);
    // Subtracting the whole seconds leaves 0 to 999: 5042000 microseconds give 5042 - 5000 = 42,
    // printed as ".042".
    long long millis = micros / 1000 - micros / 1000 / 1000 * 1000;
    char out[64];
    snprintf(out, sizeof(out), "%s.%03lld", date, millis);
    return out;
}

std::string ZKVersion() {
    return std::to_string(2) + "." + std::to_string(2) + "." + std::to_string(10) + ".release";
}

} // namespace Core
} // namespace ZKVideoEngine
