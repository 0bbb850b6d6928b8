// Shape painting on llvmpipe into a destination with a stencil attachment:
// the even-odd fill, anti-aliased edges, inverted fills, caps and joins, the
// transforms and brush changes after the first frame.
//
// Alpha is read as "covered" at 200 and above and "empty" at 50 and below;
// colours of covered pixels match within 3 levels.

#include <cmath>
#include <memory>

#include "core/Affine.h"
#include "shape/Brush.h"
#include "shape/DrawableShape.h"
#include "shape/Shape.h"
#include "shape/ShapePainter.h"
#include "tests/shape/ShapePaintTarget.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;
using zktest::Rgba8;

namespace {

const int kSide = 64;
const int kTolerance = 3;
const Rgba8 kRed = {255, 0, 0, 255};
const Rgba8 kGreen = {0, 255, 0, 255};
const Rgba8 kBlue = {0, 0, 255, 255};

bool covered(Rgba8 p) { return p.a >= 200; }
bool empty(Rgba8 p) { return p.a <= 50; }

class ShapePaintGLTest : public zktest::GLTest {
protected:
    ShapePaintGLTest() : zktest::GLTest(kSide, kSide) {}
    void SetUp() override {
        zktest::GLTest::SetUp();
        target.reset(new zktest::ShapePaintTarget(kSide, kSide));
    }
    void TearDown() override {
        target.reset();
        zktest::GLTest::TearDown();
    }
    // A drawable of the destination's size.
    std::unique_ptr<DrawableShape> drawable() {
        std::unique_ptr<DrawableShape> d(DrawableShape::create(nullptr, false));
        zktest::sizeDrawable(*d, *target);
        return d;
    }
    Rgba8 at(const zktest::Pixels& p, int x, int y) const { return target->at(p, x, y); }

    std::unique_ptr<zktest::ShapePaintTarget> target;
};

TEST_F(ShapePaintGLTest, OverlapOfTwoSquaresStaysEmptyUnderEvenOdd) {
    Shape shape;
    shape.rect(8, 8, 32, 32);
    shape.rect(24, 24, 32, 32);
    std::unique_ptr<Brush> red(Brush::solidColor(Color(1, 0, 0, 1)));
    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa ? "anti-aliased" : "aliased");
        auto d = drawable();
        d->setContentShape(&shape);
        d->setFillBrush(red.get());
        d->setAntiAlias(aa);
        zktest::Pixels out = target->paint(*d);
        ASSERT_NE(d->getFillPainter(), nullptr);
        EXPECT_EQ(d->getFillPainter()->mode(), ShapePainter::ModeStencilFill);
        EXPECT_TRUE(zktest::rgbaNear(at(out, 12, 12), kRed, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(at(out, 50, 50), kRed, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(at(out, 36, 12), kRed, kTolerance));
        EXPECT_EQ(at(out, 32, 32).a, 0);  // inside both squares
        EXPECT_EQ(at(out, 50, 12).a, 0);  // inside neither
        EXPECT_EQ(at(out, 4, 4).a, 0);
    }
    EXPECT_EQ(0u, zktest::glError());
}

TEST_F(ShapePaintGLTest, AntiAliasedCircleHasPartialAlphaOnlyAtItsEdge) {
    const float cx = 32, cy = 32, r = 20;
    std::unique_ptr<Shape> circle(Shape::createCircle(cx, cy, r));
    std::unique_ptr<Brush> white(Brush::solidColor(Color(1, 1, 1, 1)));
    auto d = drawable();
    d->setContentShape(circle.get());
    d->setFillBrush(white.get());
    d->setAntiAlias(true);
    zktest::Pixels out = target->paint(*d);
    EXPECT_EQ(d->getFillPainter()->mode(), ShapePainter::ModeConvexFill);

    int partial = 0;
    for (int y = 0; y < kSide; y++) {
        for (int x = 0; x < kSide; x++) {
            const float dist = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const Rgba8 p = at(out, x, y);
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " at distance " << dist);
            if (dist < r - 1) {
                EXPECT_GE(p.a, 250);
            }
            if (dist > r + 1) {
                EXPECT_LE(p.a, 5);
            }
            if (p.a > 5 && p.a < 250) {
                partial++;
                EXPECT_LE(std::fabs(dist - r), 1.0f);
            }
        }
    }
    EXPECT_GT(partial, 60);  // the edge really is smoothed, all round
    EXPECT_EQ(0u, zktest::glError());
}

TEST_F(ShapePaintGLTest, InverseShapePaintsOnlyOutside) {
    Shape square;
    square.rect(16, 16, 32, 32);
    std::unique_ptr<Brush> green(Brush::solidColor(Color(0, 1, 0, 1)));
    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa ? "anti-aliased" : "aliased");
        auto d = drawable();
        d->setContentShape(&square);
        d->setFillBrush(green.get());
        d->setAntiAlias(aa);
        d->setShapeInverse(true);
        zktest::Pixels out = target->paint(*d);
        EXPECT_TRUE(zktest::rgbaNear(at(out, 2, 2), kGreen, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(at(out, 61, 61), kGreen, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(at(out, 32, 8), kGreen, kTolerance));
        // Inside, the cover writes the colour channels and leaves alpha alone.
        EXPECT_TRUE(zktest::rgbaNear(at(out, 32, 32), {0, 255, 0, 0}, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(at(out, 20, 44), {0, 255, 0, 0}, kTolerance));
    }
    EXPECT_EQ(0u, zktest::glError());
}

enum Expect { Covered, Empty };

struct CoverCase {
    int dx, dy;  // from the end or corner point, in pixels
    Expect expect[3];  // by style number: round, square/bevel, butt/miter
};

// Points around the ends of a horizontal stroke 16 wide (half width 8.5 with
// the fringe), each well clear of the edges the cap styles draw.
TEST_F(ShapePaintGLTest, CapsCoverThePixelsTheyShould) {
    const CoverCase kCases[] = {
        //           round    square   butt
        {3, 0, {Covered, Covered, Empty}},
        {7, 7, {Empty, Covered, Empty}},
        {-2, 7, {Covered, Covered, Covered}},
        {12, 0, {Empty, Empty, Empty}},
        {0, 11, {Empty, Empty, Empty}},
    };
    const float ax = 16.5f, bx = 44.5f, y = 32.5f;
    std::unique_ptr<Shape> line(Shape::createLine(ax, y, bx, y));
    std::unique_ptr<Brush> blue(Brush::solidColor(Color(0, 0, 1, 1)));
    const DrawableShapeCapStyle caps[] = {DrawableShapeCapRound, DrawableShapeCapSquare, DrawableShapeCapButt};
    for (DrawableShapeCapStyle cap : caps) {
        auto d = drawable();
        d->setContentShape(line.get());
        d->setStrokeBrush(blue.get());
        d->setStrokeWidth(16);
        d->setAntiAlias(true);
        d->setLineCap(cap);
        zktest::Pixels out = target->paint(*d);
        for (const CoverCase& c : kCases) {
            // The same offsets at the end and, mirrored, at the start.
            const int px[2] = {static_cast<int>(bx - 0.5f) + c.dx, static_cast<int>(ax - 0.5f) - c.dx};
            for (int x : px) {
                SCOPED_TRACE(::testing::Message() << "cap " << cap << " pixel " << x << "," << (int)y + c.dy);
                const Rgba8 p = at(out, x, static_cast<int>(y) + c.dy);
                if (c.expect[cap] == Covered) {
                    EXPECT_TRUE(zktest::rgbaNear(p, kBlue, kTolerance));
                } else {
                    EXPECT_TRUE(empty(p)) << "alpha " << int(p.a);
                }
            }
        }
    }
    EXPECT_EQ(0u, zktest::glError());
}

// A right-angle corner of a stroke 16 wide: right along y = 44.5, then up.
// The outside of the turn lies towards +x, +y of the corner.
TEST_F(ShapePaintGLTest, JoinsCoverThePixelsTheyShould) {
    const CoverCase kCases[] = {
        //           round    bevel    miter
        {7, 7, {Empty, Empty, Covered}},
        {6, 4, {Covered, Empty, Covered}},
        {3, 3, {Covered, Covered, Covered}},
        {-4, -4, {Covered, Covered, Covered}},
        {11, 11, {Empty, Empty, Empty}},
    };
    const float cx = 36.5f, cy = 44.5f;
    Shape polyline;
    polyline.moveTo(8.5f, cy);
    polyline.lineTo(cx, cy);
    polyline.lineTo(cx, 8.5f);
    std::unique_ptr<Brush> blue(Brush::solidColor(Color(0, 0, 1, 1)));
    const DrawableShapeJoinStyle joins[] = {DrawableShapeJoinRound, DrawableShapeJoinBevel, DrawableShapeJoinMiter};
    for (DrawableShapeJoinStyle join : joins) {
        auto d = drawable();
        d->setContentShape(&polyline);
        d->setStrokeBrush(blue.get());
        d->setStrokeWidth(16);
        d->setAntiAlias(true);
        d->setLineJoin(join);
        zktest::Pixels out = target->paint(*d);
        for (const CoverCase& c : kCases) {
            const int x = static_cast<int>(cx) + c.dx, y = static_cast<int>(cy) + c.dy;
            SCOPED_TRACE(::testing::Message() << "join " << join << " pixel " << x << "," << y);
            const Rgba8 p = at(out, x, y);
            if (c.expect[join] == Covered) {
                EXPECT_TRUE(zktest::rgbaNear(p, kBlue, kTolerance));
            } else {
                EXPECT_TRUE(empty(p)) << "alpha " << int(p.a);
            }
        }
    }
    EXPECT_EQ(0u, zktest::glError());
}

TEST_F(ShapePaintGLTest, FillThenStrokeWithNothingBeforeAShape) {
    Shape square;
    square.rect(16, 16, 32, 32);
    std::unique_ptr<Brush> red(Brush::solidColor(Color(1, 0, 0, 1)));
    std::unique_ptr<Brush> blue(Brush::solidColor(Color(0, 0, 1, 1)));
    auto d = drawable();
    d->setFillBrush(red.get());
    d->setStrokeBrush(blue.get());
    d->setStrokeWidth(6);

    zktest::Pixels none = target->paint(*d);  // no content shape: nothing built or drawn
    EXPECT_EQ(d->getFillPainter(), nullptr);
    EXPECT_EQ(at(none, 32, 32).a, 0);

    d->setContentShape(&square);
    zktest::Pixels out = target->paint(*d);
    EXPECT_TRUE(zktest::rgbaNear(at(out, 32, 32), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(at(out, 16, 32), kBlue, kTolerance));  // the stroke lies over the fill's edge
    EXPECT_TRUE(zktest::rgbaNear(at(out, 13, 32), kBlue, kTolerance));
    EXPECT_EQ(at(out, 8, 32).a, 0);
    EXPECT_EQ(0u, zktest::glError());
}

TEST_F(ShapePaintGLTest, LocalTransformScalesThePictureAndTheFringe) {
    Shape square;
    square.rect(8, 8, 16, 16);
    std::unique_ptr<Brush> red(Brush::solidColor(Color(1, 0, 0, 1)));
    auto d = drawable();
    d->setContentShape(&square);
    d->setFillBrush(red.get());
    d->setAntiAlias(true);
    Affine twice(true);
    twice.scale(2, 2);
    d->setLocalTransform(twice);
    EXPECT_FLOAT_EQ(d->getInverseScale(), 0.5f);

    zktest::Pixels out = target->paint(*d);
    EXPECT_TRUE(zktest::rgbaNear(at(out, 17, 17), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(at(out, 46, 46), kRed, kTolerance));
    EXPECT_TRUE(empty(at(out, 14, 30)));
    EXPECT_TRUE(empty(at(out, 49, 30)));
    // Half a unit of fringe in shape space is still one pixel on screen: the
    // edge at x = 16 fades between the pixel centres 15.5 and 16.5 (a fringe
    // of two pixels would leave 16 at three quarters).
    EXPECT_LE(at(out, 15, 30).a, 25);
    EXPECT_GE(at(out, 16, 30).a, 230);
    EXPECT_TRUE(covered(at(out, 17, 30)));

    // A third transform moving everything right by 8 pixels (the centred
    // frame is y-up, so x keeps its sense).
    Mat4 shift(true);
    shift.setTranslate(8, 0, 0);
    d->setThirdTransform(shift);
    EXPECT_FLOAT_EQ(d->getInverseScale(), 0.5f);
    out = target->paint(*d);
    EXPECT_TRUE(empty(at(out, 20, 30)));
    EXPECT_TRUE(zktest::rgbaNear(at(out, 26, 30), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(at(out, 54, 30), kRed, kTolerance));
    EXPECT_EQ(0u, zktest::glError());
}

// The painter used to keep the brush it was made with: after the caller
// swapped brushes (and deleted the old one) it painted with a dead brush.
TEST_F(ShapePaintGLTest, PaintsWithTheCurrentBrushAfterAChange) {
    Shape square;
    square.rect(8, 8, 48, 48);
    auto d = drawable();
    d->setContentShape(&square);
    Brush* red = Brush::solidColor(Color(1, 0, 0, 1));
    d->setFillBrush(red);
    EXPECT_TRUE(zktest::rgbaNear(at(target->paint(*d), 32, 32), kRed, kTolerance));

    std::unique_ptr<Brush> gradient(Brush::linearGradient(8, 0, 56, 0, Color(0, 1, 0, 1), Color(0, 0, 1, 1)));
    d->setFillBrush(gradient.get());
    delete red;
    zktest::Pixels out = target->paint(*d);
    EXPECT_EQ(d->getFillPainter()->brush(), gradient.get());
    EXPECT_TRUE(zktest::rgbaNear(at(out, 8, 32), kGreen, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(at(out, 55, 32), kBlue, kTolerance));

    d->setFillBrush(nullptr);  // no brush: the old painter must not draw
    EXPECT_EQ(at(target->paint(*d), 32, 32).a, 0);
    EXPECT_EQ(0u, zktest::glError());
}

} // namespace
