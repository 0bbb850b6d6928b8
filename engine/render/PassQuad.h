#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// A quad of four vertices of x, y, u, v floats (16 bytes a vertex) in a
// static buffer, drawn as a fan or a strip with attributes 0 and 1.
class PassQuad {
public:
    enum Order { Fan, Strip };
    explicit PassQuad(Order order) : mOrder(order) {}
    ~PassQuad();
    PassQuad(const PassQuad&) = delete;
    PassQuad& operator=(const PassQuad&) = delete;

    // The fan over the whole viewport, (u, v) running from (0, 0) at the
    // bottom left to (1, 1) at the top right.
    static const float* fullScreenFan();

    // Fills the buffer once from 16 floats; later calls keep it.
    void make(const float* vertices);
    bool made() const { return mBuffer != 0; }
    void release();
    // With the program in use: binds the buffer, points the attributes and draws.
    void draw(GLShader& shader) const;

private:
    Order mOrder;
    uint32_t mBuffer = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
