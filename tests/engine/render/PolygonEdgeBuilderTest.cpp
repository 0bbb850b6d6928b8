/*
 * Checks the soft edge band built along a polygon's outline. The builder takes an edge width, a
 * polygon and a texture coordinate for each vertex, and build turns them into inner and outer
 * vertices and an interleaved strip round the outline. One test follows a 100 x 100 square through
 * to the strip's floats. The other feeds unusable input, then takes the polygon away from a
 * builder that has already built, and expects empty outputs.
 */
#include "engine/render/PolygonEdgeBuilder.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

std::vector<Vec2> square(float size) {
    return {Vec2(0, 0), Vec2(size, 0), Vec2(size, size), Vec2(0, size)};
}

std::vector<Vec3> squareCoords() {
    // One per corner of the square, in the same order. y runs the other way: the corners at y 0
    // have coordinate 1.
    return {Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 0)};
}

} // namespace

TEST(PolygonEdgeBuilder, SquareBandStraddlesTheOutline) {
    std::vector<Vec2> polygon = square(100);
    std::vector<Vec3> coords = squareCoords();
    PolygonEdgeBuilder builder;
    builder.setEdgeWidth(1);
    builder.setVertexBuffer(&polygon);
    builder.setTextureCoordsBuffer3(&coords);
    builder.build();

    ASSERT_EQ(builder.innerVertices().size(), 4u);
    ASSERT_EQ(builder.outerVertices().size(), 4u);
    // Clockwise on a y-down screen: inner lies inside, by half of 1.01 on each axis.
    const Vec2 expectedInner[4] = {{0.505f, 0.505f}, {99.495f, 0.505f}, {99.495f, 99.495f}, {0.505f, 99.495f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(builder.innerVertices()[i].x, expectedInner[i].x, 1e-4);
        EXPECT_NEAR(builder.innerVertices()[i].y, expectedInner[i].y, 1e-4);
        // Outer mirrors inner about the vertex: at the first corner +0.505 on both axes inwards,
        // -0.505 outwards.
        Vec2 outerOffset = builder.outerVertices()[i] - polygon[i];
        Vec2 innerOffset = builder.innerVertices()[i] - polygon[i];
        EXPECT_NEAR(outerOffset.x, -innerOffset.x, 1e-4);
        EXPECT_NEAR(outerOffset.y, -innerOffset.y, 1e-4);
    }

    // 2 (n + 1) vertices of 6 floats, closing on vertex 0: outer then inner,
    // coverage 0 outside and 1 inside, texture coordinates carried along.
    const std::vector<float>& strip = builder.result();
    ASSERT_EQ(strip.size(), 60u);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The fifth pair wraps to vertex 0, which closes the band.
        int i = k % 4;
        // A pair takes 12 floats, six for each side: position at 0 and 1, texture coordinates from
        // 2, coverage at 5.
        const float* outer = &strip[k * 12];
        const float* inner = outer + 6;
        EXPECT_FLOAT_EQ(outer[0], builder.outerVertices()[i].x);
        EXPECT_FLOAT_EQ(inner[1], builder.innerVertices()[i].y);
        EXPECT_FLOAT_EQ(outer[2], coords[i].x);
        EXPECT_FLOAT_EQ(inner[3], coords[i].y);
        EXPECT_FLOAT_EQ(outer[5], 0.0f);
        EXPECT_FLOAT_EQ(inner[5], 1.0f);
    }
}

TEST(PolygonEdgeBuilder, RejectedInputLeavesEveryOutputEmpty) {
    struct Case {
        const char* what;
        std::vector<Vec2> polygon;
        std::vector<Vec3> coords;
        float width;
    };
    // Each row has a single defect and is otherwise usable, so that defect alone must cause the
    // rejection.
    const Case cases[] = {
        {"two vertices", {Vec2(0, 0), Vec2(1, 0)}, {Vec3(), Vec3()}, 1},
        {"fewer coordinates than vertices", square(10), {Vec3(), Vec3(), Vec3()}, 1},
        {"no coordinates", square(10), {}, 1},
        {"zero edge width", square(10), squareCoords(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec2> polygon = c.polygon;
        std::vector<Vec3> coords = c.coords;
        PolygonEdgeBuilder builder;
        builder.setEdgeWidth(c.width);
        builder.setVertexBuffer(&polygon);
        builder.setTextureCoordsBuffer3(&coords);
        builder.build();
        EXPECT_TRUE(builder.result().empty());
        EXPECT_TRUE(builder.innerVertices().empty());
        EXPECT_TRUE(builder.outerVertices().empty());
    }

    // A builder that built once and then loses its input empties its outputs.
    std::vector<Vec2> polygon = square(10);
    std::vector<Vec3> coords = squareCoords();
    PolygonEdgeBuilder builder;
    // No edge width is set: the default has to give a band by itself, or the assertion below stops
    // the test.
    builder.setVertexBuffer(&polygon);
    builder.setTextureCoordsBuffer3(&coords);
    builder.build();
    ASSERT_FALSE(builder.result().empty());
    builder.setVertexBuffer(nullptr);
    builder.build();
    EXPECT_TRUE(builder.result().empty());
}
