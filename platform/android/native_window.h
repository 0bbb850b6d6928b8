#pragma once
// Stand-in for the Android native-window interface on hosts without one.
// A window here is an off-screen picture of a fixed size with a reference
// count; what is swapped onto it goes to the frame sink that
// NativeWindowStandIn.h lets a host or test install.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ANativeWindow ANativeWindow;

// Adds one reference.
void ANativeWindow_acquire(ANativeWindow* window);
// Drops one reference; the last one frees the window. Null does nothing.
void ANativeWindow_release(ANativeWindow* window);
int32_t ANativeWindow_getWidth(ANativeWindow* window);
int32_t ANativeWindow_getHeight(ANativeWindow* window);

#ifdef __cplusplus
}
#endif
