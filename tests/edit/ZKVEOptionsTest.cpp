/*
 * Checks what an options object starts with, how the preview scale bears on width and height, and
 * that copies and assignments share nothing with their source.
 */
#include "edit/ZKVEOptions.h"

#include <gtest/gtest.h>

using namespace ZKEdit;

TEST(ZKVEOptions, DefaultsScaledSizeAndCopies) {
    ZKVEOptions options(1080, 1920);
    EXPECT_EQ(options.fps(), 30);
    EXPECT_TRUE(options.audioManagerEnabled());
    EXPECT_FALSE(options.sourceManagerEnabled());
    EXPECT_EQ(options.sourceManagerCacheSize(), 300);
    EXPECT_EQ(options.previewScale(), 100);
    EXPECT_EQ(options.defaultFont(), "");

    struct Case { int scale, side, scaled; };
    // Scaled sides are cut down to whole pixels, not rounded: 1081 at 75 percent is 810.75 and
    // gives 810.
    const Case kCases[] = {{50, 1080, 540}, {33, 100, 33}, {100, 1081, 1081}, {75, 1081, 810}, {0, 1080, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scale);
        ZKVEOptions o(c.side, c.side, 25);
        o.setPreviewScale(static_cast<ZKVEPreviewScale>(c.scale));
        EXPECT_EQ(o.width(true), c.scaled);
        EXPECT_EQ(o.height(true), c.scaled);
        EXPECT_EQ(o.width(false), c.side);
        EXPECT_EQ(o.fps(), 25);
    }

    ZKVEOptions copy(options);
    copy.setSize(10, 20);
    copy.setDefaultFontFile("/f.ttf");
    EXPECT_EQ(options.width(false), 1080);
    EXPECT_EQ(options.defaultFont(), "");
    // Assignment takes over the copy's fps of 30, and the 60 set afterwards must not reach it.
    options = copy;
    copy.setFps(60);
    EXPECT_EQ(options.height(false), 20);
    EXPECT_EQ(options.fps(), 30);
}
