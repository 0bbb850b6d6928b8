// Where the compositing pass's quad lands: whether it is turned, and whether
// it covers the whole composition (then the picture beneath needs no copy).
#include "engine/render/CompositeRenderPass.h"

#include "core/Euler.h"
#include "core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Within a quarter pixel of the edge from a to b, its ends stretched by as much.
bool nearEdge(const Vec2& p, const Vec2& a, const Vec2& b) {
    // The dot product with the unit direction gives how far along the edge p lies, the cross
    // product how far to its side. For an edge from (0, 0) to (100, 0), the point (-0.2, 0.1)
    // passes and (-0.3, 0) fails.
    Vec2 ab = b - a;
    float length = ab.length();
    // An edge without length has no direction to divide out, so it counts as a point; 0.0625 is
    // the quarter pixel squared.
    if (length <= 0.0f) return (p - a).lengthSquare() < 0.0625f;
    Vec2 dir = ab / length;
    Vec2 ap = p - a;
    float along = ap.dot(dir);
    float across = ap.cross(dir);
    return across * across < 0.0625f && along > -0.25f && along < length + 0.25f;
}

// Even-odd rule over the quad's four edges.
bool insideQuad(const Vec2& p, const Vec2 quad[4]) {
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Vec2& a = quad[i];
        const Vec2& b = quad[j];
        // One end must lie strictly beyond p.y and the other not. A corner exactly level with p is
        // thus counted consistently by its two edges, and a level edge is skipped, which keeps the
        // division below away from zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// Measures to the endless line through a and b, not to the piece between them: the cross product
// is the parallelogram's area, and dividing by its base leaves the height.
float distanceToLine(const Vec2& p, const Vec2& a, const Vec2& b) {
    Vec2 ab = b - a;
    float length = ab.length();
    if (length <= 0.0f) return (p - a).length();
    return std::fabs((p - a).cross(ab)) / length;
}

} // namespace

// Bounds the projected quad and its edge strip in target pixels, clamped to the target. When a
// point can't be projected, the answer is the whole target, so nothing drawn is left out.
GLRenderDestination::PixelArea CompositeRenderPass::drawnArea(int width, int height) const {
    GLRenderDestination::PixelArea whole;
    whole.width = width;
    whole.height = height;
    float W, H;
    compositionSize(W, H);
    const Mat4 m = layerIs3D() ? mProjection * mCamera * mTransform : mProjection * mTransform;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    auto add = [&](const std::vector<float>& strip) {
        // Each vertex takes six floats, and the first two are its position.
        for (size_t i = 0; i + 1 < strip.size(); i += 6) {
            const Vec4 p = m * Vec4(strip[i] - W / 2, H / 2 - strip[i + 1], 0, 1);
            // Near or behind the eye the division by w means nothing. Written as a negation, the
            // test also turns away NaN.
            if (!(p.w > 1e-6f)) return false;
            // Maps -1..1 to 0..width: 0.5 on a width of 1080 gives 810. The y below is not
            // flipped, so it counts upward as GL pixels do.
            const float x = (p.x / p.w + 1) * width / 2;
            const float y = (p.y / p.w + 1) * height / 2;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        return true;
    };
    if (!add(mVertexData) || !add(mEdgeBuilder.result())) return whole;
    // Without a vertex the bounds are still infinite and inverted, which ends here.
    if (!(minX <= maxX && minY <= maxY)) return GLRenderDestination::PixelArea();
    // A pixel of margin on each side covers the rasteriser's rounding.
    const float x0 = std::max(std::floor(minX) - 1, 0.0f);
    const float y0 = std::max(std::floor(minY) - 1, 0.0f);
    // With minX 10.4, maxX 20.2 and a width of 100, x runs from 9 to 22, an area 13 wide. Clamping
    // comes before the integer casts, which could not hold a far-off coordinate.
    const float x1 = std::min(std::ceil(maxX) + 1, static_cast<float>(width));
    const float y1 = std::min(std::ceil(maxY) + 1, static_cast<float>(height));
    GLRenderDestination::PixelArea area;
    if (x1 <= x0 || y1 <= y0) return area;
    area.x = static_cast<int>(x0);
    area.y = static_cast<int>(y0);
    area.width = static_cast<int>(x1 - x0);
    area.height = static_cast<int>(y1 - y0);
    return area;
}

bool CompositeRenderPass::quadHoldsFrame(int width, int height) const {
    // The bounds of a turned quad can reach past every edge while its corners leave gaps, so a
    // turned layer never qualifies. The 24 floats are four vertices of six.
    if (layerIs3D() || checkRotation() || mVertexData.size() < 24) return false;
    float W, H;
    compositionSize(W, H);
    const Mat4 m = mProjection * mTransform;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t i = 0; i + 1 < mVertexData.size(); i += 6) {
        const Vec4 p = m * Vec4(mVertexData[i] - W / 2, H / 2 - mVertexData[i + 1], 0, 1);
        if (!(p.w > 1e-6f)) return false;
        const float x = (p.x / p.w + 1) * width / 2;
        const float y = (p.y / p.w + 1) * height / 2;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Unturned, the quad is its bounds: it must reach past every edge.
    return minX <= 0 && minY <= 0 && maxX >= width && maxY >= height;
}

// Looks at camera and layer together, so a turn that one undoes in the other counts as none.
bool CompositeRenderPass::checkRotation() const {
    Mat4 m = mCamera * mTransform;
    Vec3 position, scale;
    Quaternion q;
    m.decompose(position, q, scale);
    Euler e;
    e.setWithQuaternion(q, Euler::XYZ);
    return std::fabs(e.x) > 1e-6f || std::fabs(e.y) > 1e-6f || std::fabs(e.z) > 1e-6f;
}

// Works in composition pixels, y down, and needs both tests: a large enough area may still lie off
// to one side, and the corner test allows a small slack at the edges.
bool CompositeRenderPass::checkFullScreenDraw() const {
    float W, H, w, h;
    compositionSize(W, H);
    quadSize(w, h);
    const Mat4 m = mProjection * mCamera * mTransform;
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    Vec2 quad[4];
    for (int i = 0; i < 4; ++i) {
        Vec3 p = m.multAndProject(Vec3(corners[i].x - W / 2, H / 2 - corners[i].y, 0));
        quad[i] = Vec2((p.x + 1) * W / 2, (1 - p.y) * H / 2);
    }

    // Half the diagonal times the two heights above it: a 300 x 400 rectangle has a diagonal of
    // 500 and heights of 240, so 250 * 480 = 120000.
    float diagonal = (quad[2] - quad[0]).length();
    float area = diagonal / 2 *
                 (distanceToLine(quad[1], quad[0], quad[2]) + distanceToLine(quad[3], quad[0], quad[2]));
    // Allows about half a pixel missing along one horizontal and one vertical edge: 1499.75 square
    // pixels at 1920 x 1080.
    if (W * H - area > W / 2 + (H - 0.5f) / 2) return false;

    const Vec2 compCorners[4] = {Vec2(0, H), Vec2(0, 0), Vec2(W, H), Vec2(W, 0)};
    for (const Vec2& c : compCorners) {
        bool inside = false;
        // A quad that fits exactly has the corners on its edges, where the even-odd rule fails for
        // (W, H); the edge test therefore comes first.
        for (int i = 0; i < 4 && !inside; ++i) inside = nearEdge(c, quad[i], quad[(i + 1) % 4]);
        if (!inside) inside = insideQuad(c, quad);
        if (!inside) return false;
    }
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine
