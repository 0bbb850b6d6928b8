/*
 * Checks that updateCache calls cache() only while the object is dirty, and reports whether it
 * did.
 */
#include "core/CacheableObject.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

// Counts the rebuilds and records the dirty flag as seen from inside cache().
class Counting : public CacheableObject {
public:
    int rebuilds = 0;
    bool dirtyDuringCache = false;
    void cache() override {
        ++rebuilds;
        dirtyDuringCache = isDirty();
    }
};

} // namespace

TEST(CacheableObject, RebuildsOnlyWhenDirty) {
    Counting object;
    EXPECT_TRUE(object.isDirty());
    EXPECT_TRUE(object.updateCache());
    EXPECT_EQ(object.rebuilds, 1);
    EXPECT_TRUE(object.dirtyDuringCache); // cleared only after cache() returns
    EXPECT_FALSE(object.updateCache());
    EXPECT_EQ(object.rebuilds, 1);
    object.markDirty();
    EXPECT_TRUE(object.updateCache());
    EXPECT_EQ(object.rebuilds, 2);
    object.markDirty(true);
    // The mark is a flag, not a counter: one false cancels any earlier marks.
    object.markDirty(false);
    EXPECT_FALSE(object.updateCache());
    EXPECT_EQ(object.rebuilds, 2);

    Counting fresh;
    fresh.markDirty(false);
    EXPECT_FALSE(fresh.updateCache());
    EXPECT_EQ(fresh.rebuilds, 0);

    // The base class works without an override.
    CacheableObject base;
    EXPECT_TRUE(base.updateCache());
    EXPECT_FALSE(base.isDirty());
}
