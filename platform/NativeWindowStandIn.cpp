/*
 * Keeps a reference-counted set of windows that have a size but no screen, and hands each
 * presented frame to a function installed on the window. One mutex guards both the set of live
 * pointers and the windows' fields, and each entry point looks the pointer up under it before
 * touching the window. A window starts with one reference and leaves the set when the last is
 * released.
 */
#include "NativeWindowStandIn.h"

#include <mutex>
#include <set>
#include <utility>

struct ANativeWindow {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refs = 0;
    zkplatform::NativeWindowFrameSink sink;
};

namespace {

// Windows alive now; a pointer not in the set is never dereferenced, so a
// stale or foreign pointer handed to the stand-in cannot corrupt memory.
struct WindowRegistry {
    std::mutex mutex;
    std::set<const ANativeWindow*> alive;
};

WindowRegistry& registry() {
    static WindowRegistry* r = new WindowRegistry(); // outlives every static user
    return *r;
}

} // namespace

extern "C" void ANativeWindow_acquire(ANativeWindow* window) {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.alive.count(window)) ++window->refs;
}

extern "C" void ANativeWindow_release(ANativeWindow* window) {
    // Only the erase happens under the lock. The delete waits until it is free, because destroying
    // the sink runs the destructors of whatever it captured, and the mutex is not recursive.
    ANativeWindow* dead = nullptr;
    {
        WindowRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.alive.count(window)) return;
        if (--window->refs == 0) {
            r.alive.erase(window);
            dead = window;
        }
    }
    delete dead;
}

extern "C" int32_t ANativeWindow_getWidth(ANativeWindow* window) {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.alive.count(window) ? window->width : -1;
}

extern "C" int32_t ANativeWindow_getHeight(ANativeWindow* window) {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.alive.count(window) ? window->height : -1;
}

namespace zkplatform {

ANativeWindow* createNativeWindow(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    ANativeWindow* window = new ANativeWindow();
    window->width = width;
    window->height = height;
    window->refs = 1;
    // The fields are filled in before the insert, so a thread that finds the window in the set
    // sees it complete.
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.alive.insert(window);
    return window;
}

void setNativeWindowFrameSink(ANativeWindow* window, NativeWindowFrameSink sink) {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.alive.count(window)) window->sink = std::move(sink);
}

int32_t nativeWindowRefCount(const ANativeWindow* window) {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.alive.count(window) ? window->refs : 0;
}

bool isNativeWindowAlive(const ANativeWindow* window) {
    WindowRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.alive.count(window) != 0;
}

void presentNativeWindowFrame(ANativeWindow* window, const NativeWindowFrame& frame) {
    NativeWindowFrameSink sink;
    {
        WindowRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.alive.count(window)) return;
        // The copy keeps the callable alive if the sink is replaced or the window is released
        // while it runs, so a replaced sink can still receive a frame already under way.
        sink = window->sink;
    }
    // Outside the lock: a sink may itself use the window functions.
    if (sink) sink(frame);
}

} // namespace zkplatform
