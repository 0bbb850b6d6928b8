#include "engine/gl/GLProgramCache.h"

#include "engine/gl/Driver.h"

#include <mutex>
#include <tuple>

namespace ZKVideoEngine {
namespace Core {
namespace {

struct Entry {
    uint32_t program = 0;
    size_t users = 0;
};

struct ContextCache {
    uint64_t serial = 0;
    std::map<GLProgramCache::Key, Entry> entries;
};

// Contexts by handle; serials tell a cache from a later one of a context
// that reuses the handle of a destroyed one.
struct Registry {
    std::mutex mutex;
    std::map<EGLContext, ContextCache> caches;
    uint64_t nextSerial = 1;
};

Registry& registry() {
    static Registry* instance = new Registry();  // lives as long as the process
    return *instance;
}

EGLContext currentContext() {
    EGLSuite* egl = Driver::EGL();
    return egl && egl->eglGetCurrentContext ? egl->eglGetCurrentContext() : EGL_NO_CONTEXT;
}

void deleteProgram(uint32_t program) {
    OpenGLSuite* gl = Driver::GL();
    GLint current = 0;
    gl->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<uint32_t>(current) == program) gl->glUseProgram(0);
    gl->glDeleteProgram(program);
}

} // namespace

bool GLProgramCache::Key::operator<(const Key& other) const {
    return std::tie(vertexSource, fragmentSource, attributeBindings) <
           std::tie(other.vertexSource, other.fragmentSource, other.attributeBindings);
}

GLProgramCache::Handle GLProgramCache::acquire(const Key& key, const std::function<uint32_t()>& link) {
    Handle handle;
    const EGLContext context = currentContext();
    if (context == EGL_NO_CONTEXT) {
        handle.program = link();
        return handle;
    }
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        ContextCache& cache = r.caches[context];
        if (cache.serial == 0) cache.serial = r.nextSerial++;
        auto found = cache.entries.find(key);
        if (found != cache.entries.end()) {
            ++found->second.users;
            handle.cache = cache.serial;
            handle.program = found->second.program;
            return handle;
        }
    }
    // Linking runs without the lock: only this thread uses this context.
    const uint32_t program = link();
    if (program == 0) return handle;
    std::lock_guard<std::mutex> lock(r.mutex);
    ContextCache& cache = r.caches[context];
    if (cache.serial == 0) cache.serial = r.nextSerial++;
    Entry& entry = cache.entries[key];
    if (entry.program == 0) entry.program = program;
    // A program linked meanwhile for the same key wins; the second is dropped.
    if (entry.program != program) deleteProgram(program);
    ++entry.users;
    handle.cache = cache.serial;
    handle.program = entry.program;
    return handle;
}

void GLProgramCache::release(Handle& handle) {
    const uint32_t program = handle.program;
    const uint64_t serial = handle.cache;
    handle = Handle();
    if (program == 0) return;
    if (serial == 0) {
        deleteProgram(program);
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& context : r.caches) {
        ContextCache& cache = context.second;
        if (cache.serial != serial) continue;
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
            if (it->second.program != program) continue;
            if (--it->second.users > 0) return;
            // GL names belong to their context: another one current here
            // could hold a program of the same name.
            if (currentContext() == context.first) deleteProgram(program);
            cache.entries.erase(it);
            return;
        }
        return;
    }
    // The context was destroyed first: the program went with it.
}

void GLProgramCache::forgetContext(EGLContext context) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.caches.erase(context);
}

size_t GLProgramCache::programCount(EGLContext context) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.caches.find(context);
    return found == r.caches.end() ? 0 : found->second.entries.size();
}

} // namespace Core
} // namespace ZKVideoEngine
