#pragma once
// The library's loggers. Every one writes at the Android error priority (6),
// whatever its level letter, so a log reader sees all of the library's lines
// under one tag: "ZKEdit" for the androidLog family, "ZKVE" for ZKPrint.
//
// The format is always the caller's own literal; text that comes from outside
// (paths, template values) is passed as an argument to "%s", never as format.

#include <cstdarg>
#include <string>

int androidLogV(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int androidLogD(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int androidLogI(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int androidLogW(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int androidLogE(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int androidLogA(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The priority argument is accepted for the platform's signature and ignored.
int androidLog(int priority, const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));

namespace ZKVideoEngine {
namespace Core {

int ZKPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Hook for host code; returns at once and neither stops the process nor logs.
void ZKAbort();

// Local wall-clock time with milliseconds: "2024-03-05 07:08:09.042".
std::string GetTimeLabel();

// The library's version text, "2.2.10.release".
std::string ZKVersion();

// Logs the oldest pending GL error of the current context as "<where>--><name>"
// ("GL_NO_ERROR" too); needs a current context.
void ZKGetGlError(const char* where);

} // namespace Core
} // namespace ZKVideoEngine
