#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// The host's frame buffer and viewport, read when a pass is about to draw
// into the host's own output and given back when it is done. Only the
// boundary with the host's context reads GL state.
class HostBinding {
public:
    HostBinding();
    ~HostBinding();
    HostBinding(const HostBinding&) = delete;
    HostBinding& operator=(const HostBinding&) = delete;

private:
    int32_t mFramebuffer = 0;
    int32_t mViewport[4] = {0, 0, 0, 0};
};

} // namespace Core
} // namespace ZKVideoEngine
