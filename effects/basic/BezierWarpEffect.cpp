/*
 * Warps a layer by a closed outline of four Bezier edges, taken from one row of 24 numbers per
 * source frame. prepareForFrame() picks the row through willExtendLayerSize(), updateBuffer()
 * turns it into a mesh, its bounds and its outline, and the bounds enlarge the layer where the
 * warp leaves the input's rectangle. drawSelf() then uploads and draws the mesh and a thin soft
 * edge. The current row, the resolution ratio and the dirty and uploaded flags decide what is made
 * again, so an unchanged row reuses its mesh.
 */
#include "effects/basic/BezierWarpEffect.h"

#include "core/Affine.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/CornerPinEffect.h"
#include "effects/basic/EffectFrame.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Only alpha carries the outline's coverage.
const char kFragment[] = R"(varying vec4 textureCoords;
uniform sampler2D texture;
void main() {
    vec4 c = texture2DProj(texture, textureCoords.xyz);
    gl_FragColor = vec4(c.rgb, c.a * textureCoords.w);
})";

// The default for a missing number. A row whose first value is NaN yields no corners, and the size
// checks on corners then turn the warp off.
const float kNoPoint = std::numeric_limits<float>::quiet_NaN();
const float kCoordinateLimit = 1e6f;

// Twelve points as x, y pairs, clockwise from the top-left corner, each corner followed by the two
// handles of the edge that leaves it. BezierWarpData reads by position, so the order must not
// change.
std::vector<EffectValue> rowValues() {
    static const char* const kNames[24] = {
        "top-left x",         "top-left y",         "top-left handle x",     "top-left handle y",
        "top-right handle x", "top-right handle y", "top-right x",           "top-right y",
        "right-top handle x", "right-top handle y", "right-bottom handle x", "right-bottom handle y",
        "bottom-right x",     "bottom-right y",     "bottom-right handle x", "bottom-right handle y",
        "bottom-left handle x", "bottom-left handle y", "bottom-left x",     "bottom-left y",
        "left-bottom handle x", "left-bottom handle y", "left-top handle x", "left-top handle y"};
    std::vector<EffectValue> values;
    for (const char* name : kNames) values.push_back({name, kNoPoint, -kCoordinateLimit, kCoordinateLimit});
    return values;
}

Vec2 bezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    return Vec2(bezierPoint(p0.x, p1.x, p2.x, p3.x, t), bezierPoint(p0.y, p1.y, p2.y, p3.y, t));
}

} // namespace

float bezierPoint(float p0, float p1, float p2, float p3, float t) {
    // The cubic in powers of t. For 0, 0, 1, 1 at t = 0.5: c = 0, b = 3, a = -2, giving 0.75 -
    // 0.25 = 0.5. At t = 1 the terms add up to p3.
    const float c = 3 * (p1 - p0);
    const float b = 3 * (p2 - p1) - c;
    const float a = p3 - p0 - c - b;
    return (c * t + (b * t * t + a * t * t * t)) + p0;
}

BezierWarpEffect::BezierWarpData::BezierWarpData(const float* row) {
    if (!row || std::isnan(row[0])) return;
    auto point = [row](int k) { return Vec2(row[2 * k], row[2 * k + 1]); };
    // Every third point is a corner: top-left, top-right, bottom-right, bottom-left. Point 6, for
    // instance, is read from row[12] and row[13].
    corners = {point(0), point(3), point(6), point(9)};
    topLeftHandle = point(1);
    topRightHandle = point(2);
    rightTopHandle = point(4);
    rightBottomHandle = point(5);
    bottomRightHandle = point(7);
    bottomLeftHandle = point(8);
    leftBottomHandle = point(10);
    leftTopHandle = point(11);
}

BezierWarpEffect::BezierWarpEffect(RenderLayer* layer)
    : RenderEffect(layer), mRows("VE_Bezier_Warp", EffectRows::Form::Array, rowValues(), 24),
      mProgram([] { return ShaderSource{WarpMesh::vertexShader(), kFragment}; }), mMesh(2),
      mMeshPoints(kMeshColumns + 1, std::vector<Vec2>(kMeshRows + 1)),
      mOutlinePoints(2 * (kMeshColumns + kMeshRows)), mOutlineTexCoords(2 * (kMeshColumns + kMeshRows)) {}

// Apart from the base, only the rows come from the other effect; the program, the mesh and the
// working arrays are made new, so the two never write to the same buffers.
BezierWarpEffect::BezierWarpEffect(const BezierWarpEffect& other)
    : RenderEffect(other), mRows(other.mRows),
      mProgram([] { return ShaderSource{WarpMesh::vertexShader(), kFragment}; }), mMesh(2),
      mMeshPoints(kMeshColumns + 1, std::vector<Vec2>(kMeshRows + 1)),
      mOutlinePoints(2 * (kMeshColumns + kMeshRows)), mOutlineTexCoords(2 * (kMeshColumns + kMeshRows)) {}

BezierWarpEffect::~BezierWarpEffect() = default;

void BezierWarpEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    // "data" is an object whose "corner" is the row or a data-file name.
    const rapidjson::Value* data = Json::member(value, "data");
    const rapidjson::Value* corner = data && data->IsObject() ? Json::member(*data, "corner") : nullptr;
    mRows.loadOrLog(corner, config, "data.corner", "the layer is drawn without the warp");
}

long BezierWarpEffect::parameterFrame(const TimeUnit& time) const {
    return static_cast<long>(EffectFrame::sourceFrame(*this, time));
}

void BezierWarpEffect::prepareForFrame(const TimeUnit& time) {
    // Called for its side effects as much as for the size: this is where the frame's row is chosen
    // and the mesh rebuilt. The result is not needed here.
    if (parent()) willExtendLayerSize(parent()->layerSizeExtendData(), parameterFrame(time));
    RenderEffect::prepareForFrame(time);
}

bool BezierWarpEffect::willExtendLayerSize(LayerSizeExtendData& data, long frame) {
    if (mRows.count() == 0) return false;
    // Compared unsigned: a negative frame takes the last row.
    const uint64_t f = static_cast<uint64_t>(frame);
    // Frames past the end hold the last row: with 10 rows, frame 12 takes row 9.
    const int64_t index = f < mRows.count() ? static_cast<int64_t>(f) : static_cast<int64_t>(mRows.count()) - 1;
    if (index != mCurrentRow) {
        mCurrentRow = index;
        mCurrent = BezierWarpData(mRows.row(index));
        mDirty = true;
    }
    // Has to run before the bounds are read below, or they would belong to the previous row.
    updateBuffer();
    RenderLayer* layer = parent();
    if (mCurrent.corners.size() != 4 || !layer || layer->isCollapse() || layer->isAdjustmentLayer()) return false;
    // A warp that exactly fills the input's rectangle needs no larger layer.
    if (mBounds.getLeft() == 0 && mBounds.getTop() == 0 && mBounds.getSize().x == static_cast<float>(data.inputSize.x) &&
        mBounds.getSize().y == static_cast<float>(data.inputSize.y))
        return false;
    // Worked out before data.offset is overwritten, since it is the change from the earlier
    // offset. With left -20, top -10 and an old offset of (5, 0), the step is (15, 10) and the new
    // offset (20, 10).
    data.stepOffset = Vec2(-mBounds.getLeft() - data.offset.x, -mBounds.getTop() - data.offset.y);
    data.offset = Vec2(-mBounds.getLeft(), -mBounds.getTop());
    data.size = Vec2i(WarpMesh::grownSize(mBounds.getSize().x), WarpMesh::grownSize(mBounds.getSize().y));
    return true;
}

void BezierWarpEffect::updateBuffer() {
    const float ratio = manager() ? manager()->getSettings()->convertByResolutionRatio(1.0f) : 1.0f;
    if (mCurrentRow < 0 || mCurrent.corners.size() != 4) return;
    // The ratio is checked beside the dirty flag because the mesh points are stored already
    // multiplied by it; a new resolution makes them stale even when the row is the same.
    if (!mDirty && ratio == mBuiltRatio) return;
    const int R = kMeshColumns, C = kMeshRows;
    const BezierWarpData& d = mCurrent;
    const float big = std::numeric_limits<float>::max();
    Vec2 lo(big, big), hi(-big, -big);
    for (int i = 0; i <= R; ++i) {
        for (int j = 0; j <= C; ++j) {
            // Despite the names of the constants, i runs across the layer from left to right and j
            // runs down it.
            const float u = float(j) / float(C), v = float(i) / float(R);
            const Vec2 left = bezier(*d.tl(), d.leftTopHandle, d.leftBottomHandle, *d.bl(), u);
            const Vec2 right = bezier(*d.tr(), d.rightTopHandle, d.rightBottomHandle, *d.br(), u);
            // The inner handles blend linearly between the top and bottom edges' handles.
            const Vec2 a = d.bottomLeftHandle + (d.topLeftHandle - d.bottomLeftHandle) * (1 - u);
            const Vec2 b = d.bottomRightHandle + (d.topRightHandle - d.bottomRightHandle) * (1 - u);
            // Each line across the mesh is its own Bezier curve between the left and right edges.
            // At u = 0 the blended handles are the top edge's and at u = 1 the bottom edge's, so
            // the mesh meets both edges exactly.
            const Vec2 p = bezier(left, a, b, right, v);
            // The bounds are gathered before the ratio is applied, because they are compared with
            // the layer's input size, while the mesh points are scaled.
            lo = Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
            mMeshPoints[i][j] = p * ratio;
        }
    }
    mBounds = Rect(lo, hi - lo);
    mMeshVertices.clear();
    // Each cell takes two triangles, six vertices of six floats: position, three texture
    // coordinates and coverage.
    mMeshVertices.reserve(static_cast<size_t>(R) * C * 36);
    const int N = 2 * (R + C);
    const float fr = 1.0f / R, fc = 1.0f / C;
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < C; ++j) {
            const Vec2 p0 = mMeshPoints[i][j], p1 = mMeshPoints[i + 1][j];
            const Vec2 p2 = mMeshPoints[i + 1][j + 1], p3 = mMeshPoints[i][j + 1];
            // y is flipped, as j counts down from the top while the texture coordinate is 1 there.
            // The third value starts at 1, which leaves x and y unchanged when texture2DProj
            // divides by it.
            Vec3 t0(fr * i, 1 - fc * j, 1), t1(fr * (i + 1), 1 - fc * j, 1);
            Vec3 t2(fr * (i + 1), 1 - fc * (j + 1), 1), t3(fr * i, 1 - fc * (j + 1), 1);
            // A cell that folds over keeps its plain coordinates.
            CornerPinEffect::UpdateQuadPack(p0, p1, p2, p3, t0, t1, t2, t3, t0, t1, t2, t3);
            const Vec2* ps[6] = {&p0, &p1, &p2, &p2, &p3, &p0};
            const Vec3* ts[6] = {&t0, &t1, &t2, &t2, &t3, &t0};
            // The closing 1.0 is the coverage that the shader multiplies into alpha, so the inside
            // of the mesh is not faded.
            for (int k = 0; k < 6; ++k)
                mMeshVertices.insert(mMeshVertices.end(), {ps[k]->x, ps[k]->y, ts[k]->x, ts[k]->y, ts[k]->z, 1.0f});
            // The outline, clockwise from the top-left corner.
            auto put = [&](int index, const Vec2& p, const Vec3& t) {
                mOutlinePoints[index] = p;
                mOutlineTexCoords[index] = t;
            };
            // Each border point gets one index. With 4 cells each way N is 16: the top edge fills
            // 0 to 3, the right edge 4 to 7, the bottom-right corner 8, the bottom edge 9 to 12
            // and the left edge 13 to 15.
            if (i == 0 && j == 0) put(0, p0, t0);
            if (i == 0 && j >= 1) put(N - j, p0, t0);
            if (i >= 1 && j == 0) put(i, p0, t0);
            if (j == C - 1) put(2 * R + C - i, p3, t3);
            if (i == R - 1 && i >= 1) {
                put(R + j, p1, t1);
                if (j == C - 1) put(R + C, p2, t2);
            }
        }
    }
    mBuiltRatio = ratio;
    mDirty = false;
    // Only the arrays are new at this point; clearing the flag makes the next drawSelf() send them
    // to the mesh.
    mUploaded = false;
}

void BezierWarpEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    RenderLayer* layer = parent();
    if (texture.id == 0 || mRows.count() == 0 || mCurrent.corners.size() != 4 || !layer) return;
    // Catches a resolution ratio that changed after the frame was prepared; otherwise it returns
    // at once.
    updateBuffer();
    if (!mUploaded) {
        mMesh.upload(0, mMeshVertices);
        mUploaded = true;
    }
    // About one screen pixel wide whatever the layer's scale.
    const float scale = layer->getCurrentWorldTransform(false).getAffine().averageScale();
    // The width is in layer units, so it is the inverse of the scale: at 0.5 the edge is 2 units
    // wide. A scale of 0 falls back to 1 instead of dividing by it.
    mEdgeBuilder.setEdgeWidth(scale > 0 ? 1 / scale : 1);
    mEdgeBuilder.setTextureCoordsBuffer3(&mOutlineTexCoords);
    mEdgeBuilder.setVertexBuffer(&mOutlinePoints);
    mEdgeBuilder.build();
    // Sent on every draw, unlike the mesh above, because the edge's width follows the layer's
    // scale, which can change while the row does not.
    mMesh.upload(1, mEdgeBuilder.result());
    drawProgram(mProgram, {{"texture", texture.id}},
                [&](GLShader& shader) { mMesh.setUniforms(shader, *this, texture); },
                [&](GLShader& shader) {
                    mMesh.draw(shader, 0, GL_TRIANGLES);
                    // The edge is a strip of its own, drawn after the triangles of the mesh.
                    mMesh.draw(shader, 1, GL_TRIANGLE_STRIP);
                });
}

} // namespace Core
} // namespace ZKVideoEngine
