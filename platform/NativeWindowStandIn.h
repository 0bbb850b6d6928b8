#pragma once
// Host side of the native-window stand-in: making windows and watching what
// is presented on them. Engine code only sees android/native_window.h.

#include <android/native_window.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zkplatform {

// One presented frame: RGBA bytes, top row first, width * height * 4 bytes.
struct NativeWindowFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    // The time given with eglPresentationTimeANDROID before the swap, or the
    // monotonic clock at the swap when none was given (as Android stamps it).
    int64_t presentationTimeNs = 0;
};

using NativeWindowFrameSink = std::function<void(const NativeWindowFrame&)>;

// A new window of that size holding one reference (the caller's); null when
// either side is not positive.
ANativeWindow* createNativeWindow(int32_t width, int32_t height);

// Installs the function that receives every frame swapped onto the window;
// an empty function removes it. The sink runs on the thread that swaps.
void setNativeWindowFrameSink(ANativeWindow* window, NativeWindowFrameSink sink);

// Current number of references; 0 for a window that is not alive.
int32_t nativeWindowRefCount(const ANativeWindow* window);

// Whether the pointer is a live window of this stand-in.
bool isNativeWindowAlive(const ANativeWindow* window);

// Used by the EGL stand-in when a window surface is swapped.
void presentNativeWindowFrame(ANativeWindow* window, const NativeWindowFrame& frame);

} // namespace zkplatform
