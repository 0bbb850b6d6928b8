#pragma once
// Linked GL programs shared by every shader of one EGL context that has the
// same two texts and attribute bindings. A scene of many layers builds each
// kind of program once instead of once per layer. Programs are counted by
// their users and deleted, on the GL thread of their context, with the last
// one; a context that is torn down takes its programs with it.
//
// Lock order: one mutex over the whole registry, never held while GL builds.

#include <EGL/egl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLProgramCache {
public:
    struct Key {
        std::string vertexSource;
        std::string fragmentSource;
        std::map<std::string, int32_t> attributeBindings;
        bool operator<(const Key& other) const;
    };
    // One user's share of a program; program 0 is no program.
    struct Handle {
        uint64_t cache = 0;  // 0: built outside any cache (no current context)
        uint32_t program = 0;
    };

    // The current context's program for the key, made with link (which
    // returns 0 on failure) when the context has none yet. Failures are not
    // kept, so every user tries (and logs) once.
    static Handle acquire(const Key& key, const std::function<uint32_t()>& link);
    // The user is done with the program; the last user deletes it.
    static void release(Handle& handle);
    // The context is being destroyed: its programs go with it, no GL call.
    static void forgetContext(EGLContext context);
    // Programs held for the context now.
    static size_t programCount(EGLContext context);
};

} // namespace Core
} // namespace ZKVideoEngine
