/*
 * Fills the function table with the addresses of the linked GL functions, expanding the header's
 * name list into one assignment for each member.
 */
#include "engine/gl/OpenGLSuite.h"

namespace ZKVideoEngine {
namespace Core {

OpenGLSuite::OpenGLSuite(const char* libraryPath) {
    if (libraryPath && libraryPath[0] != '\0' && library) return;
    loadFunctionsFromSystem();
}

OpenGLSuite::~OpenGLSuite() = default;

void OpenGLSuite::loadFunctionsFromSystem() {
    library = nullptr;
#define ZK_GL_LOAD(name) name = &::name;
    ZK_OPENGL_SUITE_ENTRIES(ZK_GL_LOAD)
#undef ZK_GL_LOAD
}

void OpenGLSuite::loadFunctionsFromDll(const char*) {}

} // namespace Core
} // namespace ZKVideoEngine
