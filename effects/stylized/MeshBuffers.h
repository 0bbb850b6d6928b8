#pragma once
// The vertex and index buffers of a mesh the 3D-shape effects draw: both
// made on first upload, both filled with static-draw usage, both deleted
// together. GL thread only.

#include <cstddef>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class MeshBuffers {
public:
    MeshBuffers() = default;
    ~MeshBuffers();
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    // Fills both buffers; neither stays bound.
    void upload(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount);
    // Binds both for drawing; unbind() takes both off.
    void bind() const;
    static void unbind();
    void release();

    uint32_t vertexBuffer() const { return mVertices; }
    uint32_t indexBuffer() const { return mIndices; }

private:
    uint32_t mVertices = 0;
    uint32_t mIndices = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
