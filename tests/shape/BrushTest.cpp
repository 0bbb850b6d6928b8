// Brush records: factories, colour stops and their limits, image-pattern
// tiles, and the feature word each style draws with.

#include <memory>

#include "core/Affine.h"
#include "shape/Brush.h"
#include "shape/BrushShader.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

// Builds brushes through the static factories and reads them back through their getters, with the
// colours here as shared fixtures that differ from one another. The factories return raw pointers
// the caller must delete, so most tests wrap them in a unique_ptr. A style decides which calls
// apply: a call meant for another style returns false or leaves the brush as it was. Multi-stop
// gradients start empty and gain stops one by one, kept as parallel colour and stop arrays. The
// last test turns a brush into the integer its shader is chosen by.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

TEST(Brush, TwoColourFactoriesGiveSolidBrushesForEqualColours) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so each case fixes its
        // own geometry and the loop supplies only the colours.
        Brush* (*make)(Color, Color);
        int style;
    };
    const Case kCases[] = {
        {"linear", [](Color a, Color b) { return Brush::linearGradient(0, 0, 100, 0, a, b); }, Brush::StyleLinear},
        {"radial", [](Color a, Color b) { return Brush::radialGradient(5, 5, 10, a, b); }, Brush::StyleRadial},
        {"sweep", [](Color a, Color b) { return Brush::sweepGradient(5, 5, a, b); }, Brush::StyleSweep},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Brush> same(c.make(kRed, kRed));
        EXPECT_EQ(same->getStyle(), Brush::StyleSolid);
        EXPECT_EQ(same->getStopCount(), 1);
        EXPECT_FLOAT_EQ(same->getStops()[0], 0);
        Color solid;
        EXPECT_TRUE(same->getSolidColor(solid));
        EXPECT_TRUE(solid == kRed);
        // The colour getters follow the style the brush ended up with, not the factory that was
        // called, so a collapsed gradient has no start colour to give.
        EXPECT_FALSE(same->getSimpleGradientStartColor(solid));

        std::unique_ptr<Brush> two(c.make(kRed, kBlue));
        EXPECT_EQ(two->getStyle(), c.style);
        Color start, end;
        EXPECT_TRUE(two->getSimpleGradientStartColor(start));
        EXPECT_TRUE(two->getSimpleGradientEndColor(end));
        EXPECT_TRUE(start == kRed);
        EXPECT_TRUE(end == kBlue);
        EXPECT_TRUE(two->setSimpleGradientEndColor(kGreen));
        EXPECT_TRUE(two->getSimpleGradientEndColor(end));
        EXPECT_TRUE(end == kGreen);
        EXPECT_EQ(two->getStopCount(), 2);
        EXPECT_FALSE(two->setSolidColor(kGreen));
        // A two-colour gradient is fixed at two stops: its end colour can be replaced, but adding
        // a stop is refused.
        EXPECT_FALSE(two->complexGradientAddColorStop(kGreen, 0.5f));
    }
}

TEST(Brush, MultiStopGradientsHoldAtMostTwentyOneStops) {
    std::unique_ptr<Brush> b(Brush::complexLinearGradient(0, 0, 10, 0));
    // Dividing by 20 spreads the 21 stops from 0 to 1 in steps of 0.05. They must all differ,
    // because a repeated stop replaces a colour instead of raising the count.
    for (int i = 0; i < Brush::kMaxStops; i++) EXPECT_TRUE(b->complexGradientAddColorStop(kRed, i / 20.0f));
    // 0.33 falls between the stops 0.30 and 0.35, so it would need a new entry and the full brush
    // refuses it.
    EXPECT_FALSE(b->complexGradientAddColorStop(kBlue, 0.33f));
    EXPECT_EQ(b->getStopCount(), Brush::kMaxStops);
    EXPECT_EQ(b->getColors().size(), static_cast<size_t>(Brush::kMaxStops));

    std::unique_ptr<Brush> c(Brush::complexRadialGradient(0, 0, 1, 1, 5));
    // Stops are clamped to 0..1: -0.5 is stored as 0 and 1.5 as 1, so three adds leave two stops.
    EXPECT_TRUE(c->complexGradientAddColorStop(kRed, -0.5f));
    EXPECT_TRUE(c->complexGradientAddColorStop(kGreen, 1.5f));
    EXPECT_TRUE(c->complexGradientAddColorStop(kBlue, 1.0f));  // the same stop: its colour is replaced
    EXPECT_EQ(c->getStopCount(), 2);
    float stop = -1;
    Color colour;
    EXPECT_TRUE(c->getStopForComplexGradientAtIndex(0, stop));
    EXPECT_FLOAT_EQ(stop, 0);
    EXPECT_TRUE(c->getStopForComplexGradientAtIndex(1, stop));
    EXPECT_FLOAT_EQ(stop, 1);
    EXPECT_TRUE(c->getColorForComplexGradientAtIndex(1, colour));
    EXPECT_TRUE(colour == kBlue);
}

TEST(Brush, IndexedAccessorsRefuseIndexesPastTheStops) {
    std::unique_ptr<Brush> b(Brush::complexSweepGradient(0, 0));
    b->complexGradientAddColorStop(kRed, 0);
    b->complexGradientAddColorStop(kGreen, 0.5f);
    // Neither -1 nor blue is held by this brush, so finding them unchanged later shows that a
    // refused getter does not write to its output.
    float stop = -1;
    Color colour = kBlue;
    EXPECT_FALSE(b->getStopForComplexGradientAtIndex(2, stop));
    EXPECT_FALSE(b->setStopForComplexGradientAtIndex(2, 0.7f));
    EXPECT_FALSE(b->getColorForComplexGradientAtIndex(2, colour));
    EXPECT_FALSE(b->setColorForComplexGradientAtIndex(2, kBlue));
    EXPECT_FLOAT_EQ(stop, -1);
    EXPECT_TRUE(colour == kBlue);

    EXPECT_TRUE(b->setColorForComplexGradientAtIndex(1, kBlue));
    // Moving 0.5 to 0.7 meets no other stop, so index 1 keeps its place and its colour.
    EXPECT_TRUE(b->setStopForComplexGradientAtIndex(1, 0.7f));
    EXPECT_TRUE(b->getStopForComplexGradientAtIndex(1, stop));
    EXPECT_FLOAT_EQ(stop, 0.7f);
    EXPECT_TRUE(b->getColorForComplexGradientAtIndex(1, colour));
    EXPECT_TRUE(colour == kBlue);

    // Index 0 is refused here although a solid brush reports one stop: these accessors go by
    // style, not by count.
    std::unique_ptr<Brush> solid(Brush::solidColor(kRed));
    EXPECT_FALSE(solid->getStopForComplexGradientAtIndex(0, stop));
    EXPECT_FALSE(solid->complexGradientTransform(Mat4(true)));
}

// Moving a stop onto another one used to leave the dropped colour in the
// arrays the shader reads, which walk as many entries as the stop map holds.
TEST(Brush, AStopMergedIntoAnotherLeavesTheArrays) {
    std::unique_ptr<Brush> b(Brush::complexLinearGradient(0, 0, 10, 0));
    b->complexGradientAddColorStop(kRed, 0);
    b->complexGradientAddColorStop(kGreen, 0.5f);
    b->complexGradientAddColorStop(kBlue, 1);
    // Green moves from 0.5 onto blue's stop at 1. Blue survives, leaving the stops 0 and 1 with
    // the colours red and blue.
    EXPECT_TRUE(b->setStopForComplexGradientAtIndex(1, 1.0f));
    EXPECT_EQ(b->getStopCount(), 2);
    ASSERT_EQ(b->getColors().size(), 2u);
    ASSERT_EQ(b->getStops().size(), 2u);
    EXPECT_TRUE(b->getColors()[1] == kBlue);
    EXPECT_FLOAT_EQ(b->getStops()[1], 1);

    // The map follows the arrays: the stop 1 still finds blue.
    b->insertColorRecord(1, kGreen);
    EXPECT_TRUE(b->getColors()[1] == kGreen);
    EXPECT_EQ(b->getColors().size(), 2u);
}

TEST(Brush, ImagePatternTiles) {
    const GLTexture picture(7, true);
    // With an empty rectangle the tile takes the picture's size, 200 by 100, and the transform
    // stays identity. The alpha of 1.5 is clamped to 1.
    std::unique_ptr<Brush> whole(Brush::imagePattern(picture, Vec2(200, 100), Rect(), 0, 1.5f));
    EXPECT_EQ(whole->getStyle(), Brush::StyleImagePattern);
    EXPECT_FLOAT_EQ(whole->getExtent().x, 200);
    EXPECT_FLOAT_EQ(whole->getExtent().y, 100);
    EXPECT_TRUE(whole->getXform() == Mat4(true));
    EXPECT_FLOAT_EQ(whole->getAlpha(), 1);
    EXPECT_EQ(whole->getImagePattern().id, 7u);
    EXPECT_TRUE(whole->getImagePattern().flipped);

    // Origin at the tile's corner, turned a quarter (clockwise on screen).
    whole->setImagePattern(GLTexture(9), Vec2(200, 100), Rect(10, 20, 30, 40), 90, 0.25f);
    const Mat4 x = whole->getXform();
    // The local point (1, 0) lands on (10, 21), one unit below the origin (10, 20) since y grows
    // downwards. The rotation is therefore about the tile's corner, and the extent is the
    // rectangle's width, 30, not the picture's 200.
    Vec4 origin = x.mult(Vec4(0, 0, 0, 1)), along = x.mult(Vec4(1, 0, 0, 1));
    EXPECT_NEAR(origin.x, 10, 1e-5);
    EXPECT_NEAR(origin.y, 20, 1e-5);
    EXPECT_NEAR(along.x, 10, 1e-5);
    EXPECT_NEAR(along.y, 21, 1e-5);
    EXPECT_FLOAT_EQ(whole->getExtent().x, 30);
    EXPECT_FLOAT_EQ(whole->getAlpha(), 0.25f);
    // The one-argument form swaps the texture and keeps the tile set before.
    whole->setImagePattern(GLTexture(11));
    EXPECT_EQ(whole->getImagePattern().id, 11u);
    EXPECT_FLOAT_EQ(whole->getExtent().x, 30);

    std::unique_ptr<Brush> gradient(Brush::linearGradient(0, 0, 1, 0, kRed, kBlue));
    // Both forms leave a gradient untouched: the extent stays 1 instead of becoming 5, and the
    // texture id stays 0.
    gradient->setImagePattern(picture, Vec2(5, 5), Rect(), 45, 0.5f);
    gradient->setImagePattern(picture);
    EXPECT_EQ(gradient->getStyle(), Brush::StyleLinear);
    EXPECT_EQ(gradient->getImagePattern().id, 0u);
    EXPECT_TRUE(gradient->getXform() == Mat4(true));
    EXPECT_FLOAT_EQ(gradient->getExtent().x, 1);
    EXPECT_FLOAT_EQ(gradient->getAlpha(), 1);
}

TEST(Brush, EachStyleHasItsFeatureWord) {
    struct Case {
        // The table owns these brushes until the loop deletes them. The checks there are EXPECT,
        // since a failing ASSERT would return early and leak the rest.
        Brush* brush;
        int features;
    };
    const Case kCases[] = {
        {Brush::solidColor(kRed), 0x300},
        {Brush::linearGradient(0, 0, 1, 0, kRed, kBlue), 0x602},
        {Brush::radialGradient(0, 0, 1, kRed, kBlue), 0x604},
        {Brush::sweepGradient(0, 0, kRed, kBlue), 0x608},
        {Brush::complexLinearGradient(0, 0, 1, 0), 0xA20},
        {Brush::complexRadialGradient(0, 0, 0, 0, 1), 0xA40},
        {Brush::complexSweepGradient(0, 0), 0xA80},
        {Brush::imagePattern(GLTexture(), Vec2(1, 1), Rect(), 0, 1), 0x1000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.brush->getStyle());
        EXPECT_EQ(BrushShader::getBrushShaderFeatures(c.brush, false), c.features);
        // The flag only adds the lowest bit, which no word in the table has set: 0x602 becomes
        // 0x603.
        EXPECT_EQ(BrushShader::getBrushShaderFeatures(c.brush, true), c.features | 0x1);
        delete c.brush;
    }
}

} // namespace
