/*
 * Keeps a mesh's vertex and index data in two GL buffer objects whose ids are 0 until the first
 * upload and again after a release. A later upload refills the same ids instead of making new
 * ones, and a release may be repeated or followed by a fresh upload.
 */
#include "effects/stylized/MeshBuffers.h"

#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

MeshBuffers::~MeshBuffers() {
    release();
}

void MeshBuffers::upload(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount) {
    OpenGLSuite* gl = Driver::GL();
    if (!mVertices) gl->glGenBuffers(1, &mVertices);
    if (!mIndices) gl->glGenBuffers(1, &mIndices);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertices);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices);
    // The count is in indices, not bytes: 36 indices take 144 bytes. Being 32-bit, they have to be
    // drawn as GL_UNSIGNED_INT.
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices,
                     GL_STATIC_DRAW);
    unbind();
}

void MeshBuffers::bind() const {
    OpenGLSuite* gl = Driver::GL();
    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertices);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices);
}

void MeshBuffers::unbind() {
    OpenGLSuite* gl = Driver::GL();
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshBuffers::release() {
    OpenGLSuite* gl = Driver::GL();
    if (mVertices) gl->glDeleteBuffers(1, &mVertices);
    if (mIndices) gl->glDeleteBuffers(1, &mIndices);
    mVertices = mIndices = 0;
}

} // namespace Core
} // namespace ZKVideoEngine
