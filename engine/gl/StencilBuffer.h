#pragma once
// An 8-bit stencil render buffer, lent out by the frame-buffer pool.

#include "engine/gl/GLBase.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class StencilBuffer : public GLBase {
public:
    // Makes the render buffer; the render buffer binding is left as it was.
    StencilBuffer(int width, int height);
    virtual ~StencilBuffer();
    StencilBuffer(const StencilBuffer&) = delete;
    StencilBuffer& operator=(const StencilBuffer&) = delete;

    bool suitable(int w, int h) const { return w == width && h == height; }

    int32_t renderbuffer = -1;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
