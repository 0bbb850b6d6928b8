/*
 * Keeps a shape's vertices in one CPU vector, hands out ranges of it and mirrors it into a GL
 * buffer. Changes to the vertices mark the object dirty, and binding uploads them. Ranges are held
 * by pointer and in order of their start, so removal can shift the later ones in place.
 */
#include "shape/ShapeVertexBuffer.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

ShapeVertexBuffer::ShapeVertexBuffer() : mVertices(new std::vector<ShapeBufferVertex>()), mBufferName(-1) {}

// Needs a current GL context only if a buffer was ever made; -1 means none was.
ShapeVertexBuffer::~ShapeVertexBuffer() {
    if (mBufferName != -1) {
        OpenGLSuite* gl = Driver::GL();
        GLuint name = static_cast<GLuint>(mBufferName);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glDeleteBuffers(1, &name);
    }
    delete mVertices;
}

void ShapeVertexBuffer::cache() {
    Driver::GL()->glBufferData(GL_ARRAY_BUFFER,
                               static_cast<GLsizeiptr>(mVertices->size() * sizeof(ShapeBufferVertex)),
                               mVertices->empty() ? nullptr : mVertices->data(), GL_DYNAMIC_DRAW);
}

void ShapeVertexBuffer::bindShaderVertexBuffer() {
    OpenGLSuite* gl = Driver::GL();
    if (mBufferName == -1) {
        GLuint name = 0;
        gl->glGenBuffers(1, &name);
        mBufferName = static_cast<int>(name);
        markDirty();
    }
    // Must come before updateCache, as the upload goes to whichever array buffer is bound.
    gl->glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(mBufferName));
    updateCache();
}

// The Range must outlive its registration here, and growing the vector can invalidate vertex
// pointers obtained earlier.
void ShapeVertexBuffer::allocShaderVertices(Range* r) {
    if (r == nullptr) return;
    r->start = static_cast<int>(mVertices->size());
    if (r->end < 0) r->end = 0;
    mVertices->resize(mVertices->size() + r->end, ShapeBufferVertex{0, 0, 0, 0, 0, 1});
    mRanges.push_back(r);
    markDirty();
}

// With counts 4, 6 and 5 starting at 0, 4 and 10, removing the second moves the third to 4. r->end
// must still be the count that was allocated. An unregistered range is ignored.
void ShapeVertexBuffer::removeShaderVertices(Range* r) {
    auto it = std::find(mRanges.begin(), mRanges.end(), r);
    if (it == mRanges.end()) return;
    for (auto later = it + 1; later != mRanges.end(); ++later) (*later)->start -= r->end;
    mRanges.erase(it);
    int first = std::max(0, std::min(r->start, static_cast<int>(mVertices->size())));
    int last = std::max(first, std::min(r->start + r->end, static_cast<int>(mVertices->size())));
    mVertices->erase(mVertices->begin() + first, mVertices->begin() + last);
    markDirty();
}

void ShapeVertexBuffer::fillShaderVertices(int first, ShapeBufferVertex* source, int count) {
    const int size = static_cast<int>(mVertices->size());
    if (source == nullptr || first < 0 || first >= size || count <= 0) return;
    // Never write past the vector, whatever count the caller names.
    int n = std::min(count, size - first);
    std::copy(source, source + n, mVertices->begin() + first);
    markDirty();
}

// Marks dirty up front because the caller may write through the returned pointer.
ShapeBufferVertex* ShapeVertexBuffer::getShaderVertex(int index) {
    markDirty();
    if (index < 0 || index >= static_cast<int>(mVertices->size())) {
        androidLogI("mShaderVerts out of range");
        return nullptr;
    }
    return &(*mVertices)[index];
}

void ShapeVertexBuffer::flush() {
    mVertices->clear();
    mRanges.clear();
}

// Counts components, not bytes: 10 vertices give 60.
int ShapeVertexBuffer::getShaderVertexBufferOffset() const {
    return static_cast<int>(mVertices->size() * 6);
}

} // namespace Core
} // namespace ZKVideoEngine
