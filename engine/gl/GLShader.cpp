/*
 * Turns two GLSL texts into a linked GL program and feeds it uniforms, textures and vertex
 * attributes. useProgram() is the entry point: it calls build(), which asks GLProgramCache for a
 * program and hands it link() as the way to make one. All later calls depend on mProgram, and the
 * setters quietly return while it is 0. They check that a program exists, not that it is current,
 * and glUniform calls write to the current program, so useProgram() has to come before them. Names
 * are turned into locations through two maps that fill up as names are found.
 */
#include "engine/gl/GLShader.h"

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Log.h"
#include "core/Mat4.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "core/Vec4.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLProgramCache.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {
namespace {

// GLSL ES compilers define GL_ES themselves; elsewhere the precision words are defined away. The
// fragment prefix also sets a default float precision, which GLSL ES does not supply for fragment
// shaders. As a prefix goes in front of the caller's text, that text cannot begin with a #version
// line, which GLSL requires ahead of everything but comments and blanks.
const char kVertexPrefix[] = "#ifndef GL_ES\n#define highp \n#define mediump \n#define lowp \n#endif\n";
const char kFragmentPrefix[] =
    "#ifndef GL_ES\n#define highp \n#define mediump \n#define lowp \n#else\nprecision highp float;\n #endif\n";

// Counts the terminating null, so a longer log is cut to 511 characters.
const int kInfoLogLength = 512;

// Compiles one stage; 0 (after logging) when it does not compile.
GLuint compileStage(GLenum type, const char* prefix, const std::string& source, const char* stageName) {
    OpenGLSuite* gl = Driver::GL();
    GLuint shader = gl->glCreateShader(type);
    const std::string text = prefix + source;
    const char* texts[] = {text.c_str()};
    // The null length array tells GL that the text is null-terminated. GL copies it during the
    // call, so the local string may go away afterwards.
    gl->glShaderSource(shader, 1, texts, nullptr);
    gl->glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;

    // Zeroed so that an empty string is logged if GL writes nothing.
    char log[kInfoLogLength] = {0};
    gl->glGetShaderInfoLog(shader, kInfoLogLength, nullptr, log);
    androidLogW("Shader %s error:\n%s\n", stageName, log);
    gl->glDeleteShader(shader);
    return 0;
}

} // namespace

GLShader::GLShader(const std::string& vertexSource, const std::string& fragmentSource)
    : mVertexSource(vertexSource), mFragmentSource(fragmentSource) {}

// The program is given back through the handle instead of being deleted here, as other shaders
// with equal texts and bindings may still draw with it.
GLShader::~GLShader() {
    mProgram = 0;
    GLProgramCache::release(mHandle);
}

// Equal texts return early and leave mBuildFailed as it is, so calling this every frame does not
// restart a failing build.
void GLShader::setSource(const std::string& vertexSource, const std::string& fragmentSource) {
    if (vertexSource == mVertexSource && fragmentSource == mFragmentSource) return;
    mVertexSource = vertexSource;
    mFragmentSource = fragmentSource;
    mBuildFailed = false;
}

// getAttributeLocation() stores what it finds in this same map, so a binding added after such a
// lookup of the name has no effect either.
void GLShader::addAttributeBinding(const std::string& name, int index) {
    mAttributeLocations.emplace(name, index);
}

// A failed build keeps no GL object and is not tried again until the texts
// change: the same texts would fail the same way on every frame.
bool GLShader::build() {
    // The bindings belong to the key because equal texts linked with different attribute indices
    // give programs that cannot stand in for each other.
    GLProgramCache::Key key{mVertexSource, mFragmentSource, mAttributeLocations};
    mHandle = GLProgramCache::acquire(key, [this] { return link(); });
    mProgram = mHandle.program;
    if (mProgram == 0) mBuildFailed = true;
    return mProgram != 0;
}

// Each early return first deletes the stages made so far, so a failure leaves no shader or program
// object behind.
uint32_t GLShader::link() {
    OpenGLSuite* gl = Driver::GL();
    GLuint vertex = compileStage(GL_VERTEX_SHADER, kVertexPrefix, mVertexSource, "vert");
    if (vertex == 0) return 0;
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, kFragmentPrefix, mFragmentSource, "frag");
    if (fragment == 0) {
        gl->glDeleteShader(vertex);
        return 0;
    }

    GLuint program = gl->glCreateProgram();
    gl->glAttachShader(program, vertex);
    gl->glAttachShader(program, fragment);
    // Bindings take effect only at link time, so this loop must stay ahead of glLinkProgram.
    // Negative indices are skipped: cast to GLuint, -1 would become 4294967295.
    for (const auto& binding : mAttributeLocations) {
        if (binding.second >= 0) gl->glBindAttribLocation(program, static_cast<GLuint>(binding.second), binding.first.c_str());
    }
    gl->glLinkProgram(program);
    GLint linked = GL_FALSE;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A linked program no longer needs its stages. A shader deleted while attached would live on
    // until detached, so both steps are done, and before the status check so that they cover
    // success and failure alike.
    gl->glDetachShader(program, vertex);
    gl->glDetachShader(program, fragment);
    gl->glDeleteShader(vertex);
    gl->glDeleteShader(fragment);
    if (linked != GL_TRUE) {
        char log[kInfoLogLength] = {0};
        gl->glGetProgramInfoLog(program, kInfoLogLength, nullptr, log);
        androidLogW("Program error:\n%s\n", log);
        gl->glDeleteProgram(program);
        return 0;
    }
    return program;
}

// After a failed build this makes program 0 current, so the program of an earlier step does not
// stay in use by accident.
void GLShader::useProgram() {
    if (mProgram == 0 && !mBuildFailed) build();
    Driver::GL()->glUseProgram(mProgram);
}

void GLShader::unuseProgram() { Driver::GL()->glUseProgram(0); }

// Cached locations stay valid because a program, once built, is not linked again by this object. A
// name that is not found goes back to GL on each call.
int32_t GLShader::getUniformLocation(const std::string& name) {
    if (mProgram == 0) return -1;
    auto it = mUniformLocations.find(name);
    if (it != mUniformLocations.end()) return it->second;
    GLint location = Driver::GL()->glGetUniformLocation(mProgram, name.c_str());
    if (location != -1) mUniformLocations[name] = location;
    return location;
}

// A name bound beforehand is answered from the map without asking GL: after binding a name to 2,
// the result is 2 even if the linked program does not use that attribute.
int32_t GLShader::getAttributeLocation(const std::string& name) {
    if (mProgram == 0) return -1;
    auto it = mAttributeLocations.find(name);
    if (it != mAttributeLocations.end()) return it->second;
    GLint location = Driver::GL()->glGetAttribLocation(mProgram, name.c_str());
    if (location != -1) mAttributeLocations[name] = location;
    return location;
}

// Every uniform setter: nothing without a program or a location.
#define ZK_UNIFORM_LOCATION_OR_RETURN(name)     \
    const int32_t location = getUniformLocation(name); \
    if (location == -1) return

// The macro declares the local named location that the next line uses, and returns from the setter
// itself when there is none.
void GLShader::setUniform1i(const std::string& name, int v0) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform1i(location, v0);
}
void GLShader::setUniform2i(const std::string& name, int v0, int v1) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform2i(location, v0, v1);
}
void GLShader::setUniform3i(const std::string& name, int v0, int v1, int v2) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform3i(location, v0, v1, v2);
}
void GLShader::setUniform4i(const std::string& name, int v0, int v1, int v2, int v3) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform4i(location, v0, v1, v2, v3);
}
void GLShader::setUniform1f(const std::string& name, float v0) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform1f(location, v0);
}
void GLShader::setUniform2f(const std::string& name, float v0, float v1) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform2f(location, v0, v1);
}
void GLShader::setUniform3f(const std::string& name, float v0, float v1, float v2) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform3f(location, v0, v1, v2);
}
void GLShader::setUniform4f(const std::string& name, float v0, float v1, float v2, float v3) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform4f(location, v0, v1, v2, v3);
}
void GLShader::setUniform2f(const std::string& name, const Vec2& v) { setUniform2f(name, v.x, v.y); }
void GLShader::setUniform3f(const std::string& name, const Vec3& v) { setUniform3f(name, v.x, v.y, v.z); }
void GLShader::setUniform4f(const std::string& name, const Vec4& v) { setUniform4f(name, v.x, v.y, v.z, v.w); }
// The channels go up in r, g, b, a order just as Color returns them; nothing is premultiplied
// here.
void GLShader::setUniform4f(const std::string& name, const Color& c) { setUniform4f(name, c.r(), c.g(), c.b(), c.a()); }

void GLShader::setUniform1iv(const std::string& name, const int* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform1iv(location, count, values);
}
// In the array setters count is the number of vectors, not of numbers: a count of 3 here reads 6
// ints from values.
void GLShader::setUniform2iv(const std::string& name, const int* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform2iv(location, count, values);
}
void GLShader::setUniform3iv(const std::string& name, const int* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform3iv(location, count, values);
}
void GLShader::setUniform4iv(const std::string& name, const int* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform4iv(location, count, values);
}
void GLShader::setUniform1fv(const std::string& name, const float* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform1fv(location, count, values);
}
void GLShader::setUniform2fv(const std::string& name, const float* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform2fv(location, count, values);
}
void GLShader::setUniform3fv(const std::string& name, const float* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform3fv(location, count, values);
}
void GLShader::setUniform4fv(const std::string& name, const float* values, int count) {
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    Driver::GL()->glUniform4fv(location, count, values);
}

void GLShader::setUniformMatrix4f(const std::string& name, const Mat4* matrices, int count) {
    if (!matrices || count <= 0) return;
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    // The matrices are repacked into one tight float array, as GL expects, whatever else a Mat4
    // may hold. Matrix 1 starts at element 16. The size is widened before multiplying so that the
    // product is not computed in int.
    std::vector<float> values(static_cast<size_t>(count) * 16);
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 16; ++k) values[i * 16 + k] = matrices[i].m[k];
    }
    Driver::GL()->glUniformMatrix4fv(location, count, GL_FALSE, values.data());
}

void GLShader::setUniformMatrix3f(const std::string& name, const Affine* transforms, int count) {
    if (!transforms || count <= 0) return;
    ZK_UNIFORM_LOCATION_OR_RETURN(name);
    std::vector<float> values(static_cast<size_t>(count) * 9);
    for (int i = 0; i < count; ++i) {
        const Affine& t = transforms[i];
        // Written column by column, since the upload does not transpose. An identity with
        // translation (5, 7) becomes 1,0,0, 0,1,0, 5,7,1, which takes (x, y, 1) to (x + 5, y + 7,
        // 1).
        const float column[9] = {t.m00, t.m10, 0.f, t.m01, t.m11, 0.f, t.m02, t.m12, 1.f};
        for (int k = 0; k < 9; ++k) values[i * 9 + k] = column[k];
    }
    Driver::GL()->glUniformMatrix3fv(location, count, GL_FALSE, values.data());
}

#undef ZK_UNIFORM_LOCATION_OR_RETURN

// The sampler receives the unit number, not the texture name: unit 2 selects GL_TEXTURE2 and
// stores 2. The texture is bound even when the program has no such sampler.
void GLShader::setUniformTexture(const std::string& name, int target, int texture, int unit) {
    if (mProgram == 0) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glActiveTexture(GL_TEXTURE0 + unit);
    gl->glBindTexture(static_cast<GLenum>(target), static_cast<GLuint>(texture));
    const int32_t location = getUniformLocation(name);
    if (location != -1) gl->glUniform1i(location, unit);
}

// The negative check also catches the -1 of a failed name lookup, so the named setters need no
// check of their own. A stride of 0 means tightly packed values. The array stays enabled until
// disableVertexAttributeArray() is called.
void GLShader::setAttributeByIndex(int index, int components, const float* data, int stride) {
    if (mProgram == 0 || index < 0) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glEnableVertexAttribArray(static_cast<GLuint>(index));
    gl->glVertexAttribPointer(static_cast<GLuint>(index), components, GL_FLOAT, GL_FALSE, stride, data);
}

void GLShader::setAttribute1fv(const std::string& name, const float* data, int stride) {
    setAttributeByIndex(getAttributeLocation(name), 1, data, stride);
}
void GLShader::setAttribute2fv(const std::string& name, const float* data, int stride) {
    setAttributeByIndex(getAttributeLocation(name), 2, data, stride);
}
void GLShader::setAttribute3fv(const std::string& name, const float* data, int stride) {
    setAttributeByIndex(getAttributeLocation(name), 3, data, stride);
}
void GLShader::setAttribute4fv(const std::string& name, const float* data, int stride) {
    setAttributeByIndex(getAttributeLocation(name), 4, data, stride);
}
void GLShader::setAttribute1fv(int index, const float* data, int stride) { setAttributeByIndex(index, 1, data, stride); }
void GLShader::setAttribute2fv(int index, const float* data, int stride) { setAttributeByIndex(index, 2, data, stride); }
void GLShader::setAttribute3fv(int index, const float* data, int stride) { setAttributeByIndex(index, 3, data, stride); }
void GLShader::setAttribute4fv(int index, const float* data, int stride) { setAttributeByIndex(index, 4, data, stride); }

// glVertexAttribPointer converts integers to float, and GL_FALSE keeps their value, so 7 reaches
// the shader as 7.0. The shader input must therefore be a float type.
void GLShader::setAttribute1iv(int index, const int* data, int stride) {
    if (mProgram == 0 || index < 0) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glEnableVertexAttribArray(static_cast<GLuint>(index));
    gl->glVertexAttribPointer(static_cast<GLuint>(index), 1, GL_INT, GL_FALSE, stride, data);
}

// Having no program also ends here, because the lookup then returns -1.
void GLShader::disableVertexAttributeArray(const std::string& name) {
    const int32_t location = getAttributeLocation(name);
    if (location == -1) return;
    Driver::GL()->glDisableVertexAttribArray(static_cast<GLuint>(location));
}

void GLShader::disableVertexAttributeArray(int index) {
    if (mProgram == 0 || index < 0) return;
    Driver::GL()->glDisableVertexAttribArray(static_cast<GLuint>(index));
}

} // namespace Core
} // namespace ZKVideoEngine
