#pragma once

#include <vector>

#include "core/CacheableObject.h"
#include "core/Range.h"
#include "engine/gl/GLBase.h"
#include "shape/ShapeBufferVertex.h"

namespace ZKVideoEngine {
namespace Core {

// All vertices of one drawable shape. Each cache owns a contiguous range
// (first vertex, vertex count); removing a range moves the later ones down.
// The GL buffer is made at the first bind, on the GL thread, and the whole
// vector is uploaded at the next bind after any change.
class ShapeVertexBuffer : public CacheableObject, public GLBase {
public:
    ShapeVertexBuffer();
    ~ShapeVertexBuffer() override;

    ShapeVertexBuffer(const ShapeVertexBuffer&) = delete;
    ShapeVertexBuffer& operator=(const ShapeVertexBuffer&) = delete;

    // r->start becomes the current vertex count; r->end (the count) vertices
    // are added for it.
    void allocShaderVertices(Range* r);
    void removeShaderVertices(Range* r);
    void fillShaderVertices(int first, ShapeBufferVertex* source, int count);
    // Null (and a log line) beyond the end.
    ShapeBufferVertex* getShaderVertex(int index);
    void flush();
    // Uploads the whole vector into the bound array buffer.
    void cache() override;
    void bindShaderVertexBuffer();
    int getShaderVertexBufferOffset() const;

    std::vector<ShapeBufferVertex>* getVertices() { return mVertices; }
    const std::vector<Range*>& getRanges() const { return mRanges; }
    int getBufferName() const { return mBufferName; }

private:
    std::vector<ShapeBufferVertex>* mVertices;
    std::vector<Range*> mRanges;
    int mBufferName;
};

} // namespace Core
} // namespace ZKVideoEngine
