#pragma once
// Base of objects whose derived data (lengths, bounds, look-up tables, vertex
// buffers) is rebuilt lazily: mutators only mark the object dirty, and the
// rebuild runs once, at the next read. No lock: an object and its cache
// belong to the thread that uses it.

namespace ZKVideoEngine {
namespace Core {

class CacheableObject {
public:
    CacheableObject() = default;
    virtual ~CacheableObject() = default;

    void markDirty() { mDirty = true; }
    void markDirty(bool dirty) { mDirty = dirty; }
    bool isDirty() const { return mDirty; }

    // When dirty: cache(), then clean; true. Otherwise false and nothing runs.
    bool updateCache();

    // Rebuilds the derived data. The base has none.
    virtual void cache();

private:
    bool mDirty = true;
};

} // namespace Core
} // namespace ZKVideoEngine
