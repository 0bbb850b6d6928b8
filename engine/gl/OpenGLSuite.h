/*
 * Keeps one list of GL function names and derives from it a class with a function pointer for each
 * name. The list is an X-macro: the class expands it once to declare the members, and
 * loadFunctionsFromSystem() expands it again to assign them, so the two cannot drift apart. A
 * caller reaches GL through a suite object, and a call such as gl->glClear(mask) reads like a
 * plain GL call but goes through the pointer. The members are writable, so the function behind a
 * name can be changed for one suite without touching its callers.
 */
#pragma once
// The OpenGL ES 3.0 entry-point table: every function of the core interface,
// first the OpenGL ES 2.0 ones in the order of gl2.h, then those added by 3.0
// in the order of gl3.h. Every GL call of the engine goes through
// Driver::GL()->glXxx(...).

#include <GLES3/gl3.h>

// X(name) for each of the 142 OpenGL ES 2.0 entries.
#define ZK_GLES2_SUITE_ENTRIES(X) \
    X(glActiveTexture) \
    X(glAttachShader) \
    X(glBindAttribLocation) \
    X(glBindBuffer) \
    X(glBindFramebuffer) \
    X(glBindRenderbuffer) \
    X(glBindTexture) \
    X(glBlendColor) \
    X(glBlendEquation) \
    X(glBlendEquationSeparate) \
    X(glBlendFunc) \
    X(glBlendFuncSeparate) \
    X(glBufferData) \
    X(glBufferSubData) \
    X(glCheckFramebufferStatus) \
    X(glClear) \
    X(glClearColor) \
    X(glClearDepthf) \
    X(glClearStencil) \
    X(glColorMask) \
    X(glCompileShader) \
    X(glCompressedTexImage2D) \
    X(glCompressedTexSubImage2D) \
    X(glCopyTexImage2D) \
    X(glCopyTexSubImage2D) \
    X(glCreateProgram) \
    X(glCreateShader) \
    X(glCullFace) \
    X(glDeleteBuffers) \
    X(glDeleteFramebuffers) \
    X(glDeleteProgram) \
    X(glDeleteRenderbuffers) \
    X(glDeleteShader) \
    X(glDeleteTextures) \
    X(glDepthFunc) \
    X(glDepthMask) \
    X(glDepthRangef) \
    X(glDetachShader) \
    X(glDisable) \
    X(glDisableVertexAttribArray) \
    X(glDrawArrays) \
    X(glDrawElements) \
    X(glEnable) \
    X(glEnableVertexAttribArray) \
    X(glFinish) \
    X(glFlush) \
    X(glFramebufferRenderbuffer) \
    X(glFramebufferTexture2D) \
    X(glFrontFace) \
    X(glGenBuffers) \
    X(glGenerateMipmap) \
    X(glGenFramebuffers) \
    X(glGenRenderbuffers) \
    X(glGenTextures) \
    X(glGetActiveAttrib) \
    X(glGetActiveUniform) \
    X(glGetAttachedShaders) \
    X(glGetAttribLocation) \
    X(glGetBooleanv) \
    X(glGetBufferParameteriv) \
    X(glGetError) \
    X(glGetFloatv) \
    X(glGetFramebufferAttachmentParameteriv) \
    X(glGetIntegerv) \
    X(glGetProgramiv) \
    X(glGetProgramInfoLog) \
    X(glGetRenderbufferParameteriv) \
    X(glGetShaderiv) \
    X(glGetShaderInfoLog) \
    X(glGetShaderPrecisionFormat) \
    X(glGetShaderSource) \
    X(glGetString) \
    X(glGetTexParameterfv) \
    X(glGetTexParameteriv) \
    X(glGetUniformfv) \
    X(glGetUniformiv) \
    X(glGetUniformLocation) \
    X(glGetVertexAttribfv) \
    X(glGetVertexAttribiv) \
    X(glGetVertexAttribPointerv) \
    X(glHint) \
    X(glIsBuffer) \
    X(glIsEnabled) \
    X(glIsFramebuffer) \
    X(glIsProgram) \
    X(glIsRenderbuffer) \
    X(glIsShader) \
    X(glIsTexture) \
    X(glLineWidth) \
    X(glLinkProgram) \
    X(glPixelStorei) \
    X(glPolygonOffset) \
    X(glReadPixels) \
    X(glReleaseShaderCompiler) \
    X(glRenderbufferStorage) \
    X(glSampleCoverage) \
    X(glScissor) \
    X(glShaderBinary) \
    X(glShaderSource) \
    X(glStencilFunc) \
    X(glStencilFuncSeparate) \
    X(glStencilMask) \
    X(glStencilMaskSeparate) \
    X(glStencilOp) \
    X(glStencilOpSeparate) \
    X(glTexImage2D) \
    X(glTexParameterf) \
    X(glTexParameterfv) \
    X(glTexParameteri) \
    X(glTexParameteriv) \
    X(glTexSubImage2D) \
    X(glUniform1f) \
    X(glUniform1fv) \
    X(glUniform1i) \
    X(glUniform1iv) \
    X(glUniform2f) \
    X(glUniform2fv) \
    X(glUniform2i) \
    X(glUniform2iv) \
    X(glUniform3f) \
    X(glUniform3fv) \
    X(glUniform3i) \
    X(glUniform3iv) \
    X(glUniform4f) \
    X(glUniform4fv) \
    X(glUniform4i) \
    X(glUniform4iv) \
    X(glUniformMatrix2fv) \
    X(glUniformMatrix3fv) \
    X(glUniformMatrix4fv) \
    X(glUseProgram) \
    X(glValidateProgram) \
    X(glVertexAttrib1f) \
    X(glVertexAttrib1fv) \
    X(glVertexAttrib2f) \
    X(glVertexAttrib2fv) \
    X(glVertexAttrib3f) \
    X(glVertexAttrib3fv) \
    X(glVertexAttrib4f) \
    X(glVertexAttrib4fv) \
    X(glVertexAttribPointer) \
    X(glViewport)

// X(name) for each of the 104 entries added by OpenGL ES 3.0.
#define ZK_GLES3_SUITE_ENTRIES(X) \
    X(glReadBuffer) \
    X(glDrawRangeElements) \
    X(glTexImage3D) \
    X(glTexSubImage3D) \
    X(glCopyTexSubImage3D) \
    X(glCompressedTexImage3D) \
    X(glCompressedTexSubImage3D) \
    X(glGenQueries) \
    X(glDeleteQueries) \
    X(glIsQuery) \
    X(glBeginQuery) \
    X(glEndQuery) \
    X(glGetQueryiv) \
    X(glGetQueryObjectuiv) \
    X(glUnmapBuffer) \
    X(glGetBufferPointerv) \
    X(glDrawBuffers) \
    X(glUniformMatrix2x3fv) \
    X(glUniformMatrix3x2fv) \
    X(glUniformMatrix2x4fv) \
    X(glUniformMatrix4x2fv) \
    X(glUniformMatrix3x4fv) \
    X(glUniformMatrix4x3fv) \
    X(glBlitFramebuffer) \
    X(glRenderbufferStorageMultisample) \
    X(glFramebufferTextureLayer) \
    X(glMapBufferRange) \
    X(glFlushMappedBufferRange) \
    X(glBindVertexArray) \
    X(glDeleteVertexArrays) \
    X(glGenVertexArrays) \
    X(glIsVertexArray) \
    X(glGetIntegeri_v) \
    X(glBeginTransformFeedback) \
    X(glEndTransformFeedback) \
    X(glBindBufferRange) \
    X(glBindBufferBase) \
    X(glTransformFeedbackVaryings) \
    X(glGetTransformFeedbackVarying) \
    X(glVertexAttribIPointer) \
    X(glGetVertexAttribIiv) \
    X(glGetVertexAttribIuiv) \
    X(glVertexAttribI4i) \
    X(glVertexAttribI4ui) \
    X(glVertexAttribI4iv) \
    X(glVertexAttribI4uiv) \
    X(glGetUniformuiv) \
    X(glGetFragDataLocation) \
    X(glUniform1ui) \
    X(glUniform2ui) \
    X(glUniform3ui) \
    X(glUniform4ui) \
    X(glUniform1uiv) \
    X(glUniform2uiv) \
    X(glUniform3uiv) \
    X(glUniform4uiv) \
    X(glClearBufferiv) \
    X(glClearBufferuiv) \
    X(glClearBufferfv) \
    X(glClearBufferfi) \
    X(glGetStringi) \
    X(glCopyBufferSubData) \
    X(glGetUniformIndices) \
    X(glGetActiveUniformsiv) \
    X(glGetUniformBlockIndex) \
    X(glGetActiveUniformBlockiv) \
    X(glGetActiveUniformBlockName) \
    X(glUniformBlockBinding) \
    X(glDrawArraysInstanced) \
    X(glDrawElementsInstanced) \
    X(glFenceSync) \
    X(glIsSync) \
    X(glDeleteSync) \
    X(glClientWaitSync) \
    X(glWaitSync) \
    X(glGetInteger64v) \
    X(glGetSynciv) \
    X(glGetInteger64i_v) \
    X(glGetBufferParameteri64v) \
    X(glGenSamplers) \
    X(glDeleteSamplers) \
    X(glIsSampler) \
    X(glBindSampler) \
    X(glSamplerParameteri) \
    X(glSamplerParameteriv) \
    X(glSamplerParameterf) \
    X(glSamplerParameterfv) \
    X(glGetSamplerParameteriv) \
    X(glGetSamplerParameterfv) \
    X(glVertexAttribDivisor) \
    X(glBindTransformFeedback) \
    X(glDeleteTransformFeedbacks) \
    X(glGenTransformFeedbacks) \
    X(glIsTransformFeedback) \
    X(glPauseTransformFeedback) \
    X(glResumeTransformFeedback) \
    X(glGetProgramBinary) \
    X(glProgramBinary) \
    X(glProgramParameteri) \
    X(glInvalidateFramebuffer) \
    X(glInvalidateSubFramebuffer) \
    X(glTexStorage2D) \
    X(glTexStorage3D) \
    X(glGetInternalformativ)

// Put a new entry in one of the two lists and it is both declared and loaded. The name must be
// declared by the included GL header, since both expansions refer to the global function, and it
// may appear only once, since a repeat would declare the same member twice. Nothing separates the
// expansions, so X has to supply its own semicolon. For glClear the member macro gives
// decltype(&::glClear) glClear = nullptr; and the load macro gives glClear = &::glClear;
#define ZK_OPENGL_SUITE_ENTRIES(X) ZK_GLES2_SUITE_ENTRIES(X) ZK_GLES3_SUITE_ENTRIES(X)

namespace ZKVideoEngine {
namespace Core {

// Members start as null and are filled by the constructor body, so a finished suite can be called
// through at once. The pointers are plain addresses and the suite holds no GL objects. Having a
// suite does not replace the need for a current GL context on the calling thread when a GL
// function is run through it.
class OpenGLSuite {
public:
    // Loading from a named library is not supported here: the table always
    // holds the linked entries.
    explicit OpenGLSuite(const char* libraryPath);
    // Virtual, so that a class derived from the suite can be deleted through an OpenGLSuite
    // pointer. The suite itself has nothing to release.
    virtual ~OpenGLSuite();
    // Not copyable, so code shares a suite by pointer, as GLShader does with the one from
    // Driver::GL(), and a pointer changed in it is seen by everyone who uses it.
    OpenGLSuite(const OpenGLSuite&) = delete;
    OpenGLSuite& operator=(const OpenGLSuite&) = delete;

    // Points every entry at the function linked into the program and resets library to null.
    // Calling it again overwrites any entry that was changed since.
    void loadFunctionsFromSystem();
    // Has an empty body: the argument is ignored and the table keeps the pointers it had.
    void loadFunctionsFromDll(const char* libraryPath);

    // Stays null after construction and after loadFunctionsFromSystem(); no handle is opened or
    // closed through it.
    void* library = nullptr;
// decltype gives each pointer the exact type of the GL function, calling convention included, so a
// wrong argument fails to compile just as in a direct call. The leading :: is needed because the
// member has the same name as the global function and would otherwise hide it.
#define ZK_GL_MEMBER(name) decltype(&::name) name = nullptr;
    ZK_OPENGL_SUITE_ENTRIES(ZK_GL_MEMBER)
#undef ZK_GL_MEMBER
};

} // namespace Core
} // namespace ZKVideoEngine
