#pragma once
// A GLSL program built lazily from its two texts on first use, with caches of
// uniform and attribute locations. Shaders of one context with the same texts
// and bindings share one GL program (GLProgramCache); every user sets the
// uniforms it draws with before each draw. A build that fails is logged, keeps no GL
// objects and is not tried again until the texts change; meanwhile every
// setter does nothing, so the step draws nothing.

#include "engine/gl/GLBase.h"
#include "engine/gl/GLProgramCache.h"

#include <cstdint>
#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class Vec2;
class Vec3;
class Vec4;
class Color;
class Mat4;
class Affine;

class GLShader : public GLBase {
public:
    GLShader(const std::string& vertexSource, const std::string& fragmentSource);
    // Deletes the program (unbinding it first when it is current).
    virtual ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    // A program already built stays in use; changed texts allow a failed build
    // to be tried again.
    void setSource(const std::string& vertexSource, const std::string& fragmentSource);
    // Applied at the next link; a name already present keeps its first index.
    void addAttributeBinding(const std::string& name, int index);

    // Builds when needed, then makes the program current (0 when not built).
    void useProgram();
    void unuseProgram();

    bool isBuilt() const { return mProgram != 0; }
    bool buildFailed() const { return mBuildFailed; }
    uint32_t program() const { return mProgram; }
    const std::string& vertexSource() const { return mVertexSource; }
    const std::string& fragmentSource() const { return mFragmentSource; }

    // -1 when not built or unknown; found locations are cached, -1 is not.
    int32_t getUniformLocation(const std::string& name);
    int32_t getAttributeLocation(const std::string& name);

    void setUniform1i(const std::string& name, int v0);
    void setUniform2i(const std::string& name, int v0, int v1);
    void setUniform3i(const std::string& name, int v0, int v1, int v2);
    void setUniform4i(const std::string& name, int v0, int v1, int v2, int v3);
    void setUniform1f(const std::string& name, float v0);
    void setUniform2f(const std::string& name, float v0, float v1);
    void setUniform3f(const std::string& name, float v0, float v1, float v2);
    void setUniform4f(const std::string& name, float v0, float v1, float v2, float v3);
    void setUniform2f(const std::string& name, const Vec2& v);
    void setUniform3f(const std::string& name, const Vec3& v);
    void setUniform4f(const std::string& name, const Vec4& v);
    void setUniform4f(const std::string& name, const Color& c);

    void setUniform1iv(const std::string& name, const int* values, int count);
    void setUniform2iv(const std::string& name, const int* values, int count);
    void setUniform3iv(const std::string& name, const int* values, int count);
    void setUniform4iv(const std::string& name, const int* values, int count);
    void setUniform1fv(const std::string& name, const float* values, int count);
    void setUniform2fv(const std::string& name, const float* values, int count);
    void setUniform3fv(const std::string& name, const float* values, int count);
    void setUniform4fv(const std::string& name, const float* values, int count);

    // Column-major 4x4 matrices.
    void setUniformMatrix4f(const std::string& name, const Mat4* matrices, int count);
    // Each Affine [a b tx; c d ty] goes up as the 3x3 (a, c, 0, b, d, 0, tx, ty, 1).
    void setUniformMatrix3f(const std::string& name, const Affine* transforms, int count);

    // Selects GL_TEXTURE0 + unit (it stays selected), binds the texture to the
    // target there and points the sampler at the unit.
    void setUniformTexture(const std::string& name, int target, int texture, int unit);

    // Enables the attribute array and points it at 1..4 floats (or one int)
    // with that stride in bytes from data (an offset into a bound buffer).
    void setAttribute1fv(const std::string& name, const float* data, int stride);
    void setAttribute2fv(const std::string& name, const float* data, int stride);
    void setAttribute3fv(const std::string& name, const float* data, int stride);
    void setAttribute4fv(const std::string& name, const float* data, int stride);
    void setAttribute1iv(int index, const int* data, int stride);
    void setAttribute1fv(int index, const float* data, int stride);
    void setAttribute2fv(int index, const float* data, int stride);
    void setAttribute3fv(int index, const float* data, int stride);
    void setAttribute4fv(int index, const float* data, int stride);
    void disableVertexAttributeArray(const std::string& name);
    void disableVertexAttributeArray(int index);

private:
    bool build();
    // Compiles and links the texts; 0 (logged) on failure.
    uint32_t link();
    void setAttributeByIndex(int index, int components, const float* data, int stride);

    std::string mVertexSource;
    std::string mFragmentSource;
    uint32_t mProgram = 0;
    GLProgramCache::Handle mHandle;
    bool mBuildFailed = false;
    std::map<std::string, int32_t> mUniformLocations;
    std::map<std::string, int32_t> mAttributeLocations;
};

} // namespace Core
} // namespace ZKVideoEngine
