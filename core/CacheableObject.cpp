#include "core/CacheableObject.h"

namespace ZKVideoEngine {
namespace Core {

bool CacheableObject::updateCache() {
    if (!mDirty) {
        return false;
    }
    cache();
    // Cleared only after cache() returns, so a rebuild that reads other
    // cached values of the object does not see itself as clean half-way.
    mDirty = false;
    return true;
}

void CacheableObject::cache() {}

} // namespace Core
} // namespace ZKVideoEngine
