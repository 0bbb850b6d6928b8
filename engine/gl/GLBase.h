#pragma once
// Base of every object that owns GL resources.

namespace ZKVideoEngine {
namespace Core {

class GLBase {
public:
    // Version code of the current context's GL_VERSION text:
    // 0 none; 1, 2 for OpenGL ES 1.x, 2.x; 3, 4, 5 for OpenGL ES 3.0, 3.1,
    // 3.2 (5 also for any other OpenGL ES text); 20..34 for desktop texts
    // "1.0".."4.1" (34 for any other).
    static int getOpenGLVersion();
    // The mapping itself, for a given version text (null gives 0).
    static int openGLVersionCode(const char* versionText);
};

} // namespace Core
} // namespace ZKVideoEngine
