/*
 * Maps a layer onto a quadrilateral in two stages. During preparation the row of the frame becomes
 * four corners with projective texture coordinates, and the layer's recorded size and offset grow
 * to the corners' bounding box. Drawing then scales the corners to preview pixels, rebuilds the
 * quad and its edge band if their inputs changed, and draws both. The pin data links the stages:
 * while it is null, neither the size change nor the draw takes place.
 */
#include "effects/basic/CornerPinEffect.h"

#include "core/Affine.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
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

// All four channels carry the edge coverage: the edge fades to transparent.
const char kFragment[] = R"(varying vec4 textureCoords;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2DProj(texture, textureCoords.xyz) * textureCoords.w;
})";

// A row without its eight numbers reads as "no quad" (not a number), so the
// frames that use it keep the layer as it is instead of pinning it to zero.
const float kNoCorner = std::numeric_limits<float>::quiet_NaN();
const float kCoordinateLimit = 1e6f;

// Every column gets the same default and the same limits, in the order computeVertex reads them.
std::vector<EffectValue> rowValues() {
    const char* names[] = {"x0", "y0", "x1", "y1", "x2", "y2", "x3", "y3"};
    std::vector<EffectValue> values;
    for (const char* name : names) values.push_back({name, kNoCorner, -kCoordinateLimit, kCoordinateLimit});
    return values;
}

void pushVertex(std::vector<float>& out, const Vec2& p, const Vec3& t, float coverage) {
    out.insert(out.end(), {p.x, p.y, t.x, t.y, t.z, coverage});
}

} // namespace

CornerPinEffect::CornerPinData::CornerPinData(const Vec2& bl, const Vec2& br, const Vec2& tr, const Vec2& tl)
    : CornerPinData(bl, Vec3(0, 0, 1), br, Vec3(1, 0, 1), tr, Vec3(1, 1, 1), tl, Vec3(0, 1, 1)) {}

// The arguments start at the bottom left, but storage starts at the top left and follows the
// outline, the order UpdateQuadPack needs to find the diagonals.
CornerPinEffect::CornerPinData::CornerPinData(const Vec2& bl, const Vec3& tbl, const Vec2& br, const Vec3& tbr,
                                              const Vec2& tr, const Vec3& ttr, const Vec2& tl, const Vec3& ttl)
    : corners{tl, tr, br, bl}, texCorners{ttl, ttr, tbr, tbl} {
    // The texture corners are both input and output. If the quad is rejected they keep the
    // coordinates passed in, which gives a plain mapping without perspective.
    UpdateQuadPack(corners[0], corners[1], corners[2], corners[3], texCorners[0], texCorners[1], texCorners[2],
                   texCorners[3], texCorners[0], texCorners[1], texCorners[2], texCorners[3]);
}

// The corners and coordinates come in by value, so an output may be the same object as an input.
void CornerPinEffect::UpdateQuadPack(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec3 t0, Vec3 t1, Vec3 t2, Vec3 t3,
                                     Vec3& o0, Vec3& o1, Vec3& o2, Vec3& o3) {
    const Vec2 d1 = p2 - p0, d2 = p3 - p1;
    const float c = d1.x * d2.y - d1.y * d2.x;
    if (c == 0) return;
    // u is how far along the diagonal p1 to p3 the crossing lies, and w below is the same for p0
    // to p2. For (1,1), (2,1), (3,0), (0,0) both are 1/4.
    const float u = (d1.x * (p0.y - p1.y) - d1.y * (p0.x - p1.x)) / c;
    if (!(u > 0 && u < 1)) return;
    const float w = (d2.x * (p0.y - p1.y) - (p0.x - p1.x) * d2.y) / c;
    if (!(w > 0 && w < 1)) return;
    // Each corner is divided by the crossing's fractional distance from the opposite corner. In
    // that example the short top edge gets q = 4/3 and the long bottom edge q = 4. A parallelogram
    // crosses at 1/2, so every q is 2 and no perspective appears.
    o2 = Vec3(t2.x / w, t2.y / w, 1 / w);
    o1 = Vec3(t1.x / (1 - u), t1.y / (1 - u), 1 / (1 - u));
    o0 = Vec3(t0.x / (1 - w), t0.y / (1 - w), 1 / (1 - w));
    o3 = Vec3(t3.x / u, t3.y / u, 1 / u);
}

CornerPinEffect::CornerPinEffect(RenderLayer* layer)
    : RenderEffect(layer), mRows("VE_Corner_Pin", EffectRows::Form::Array, rowValues(), 8),
      mProgram([] { return ShaderSource{WarpMesh::vertexShader(), kFragment}; }), mMesh(2) {}

// Only the rows are copied here. Pin data, current row and vertices start empty, so the two
// objects never delete the same pin data.
CornerPinEffect::CornerPinEffect(const CornerPinEffect& other)
    : RenderEffect(other), mRows(other.mRows),
      mProgram([] { return ShaderSource{WarpMesh::vertexShader(), kFragment}; }), mMesh(2) {}

CornerPinEffect::~CornerPinEffect() {
    delete mPinData;
}

void CornerPinEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.loadOrLog(Json::member(value, "data"), config, "data", "it keeps its defaults");
}

long CornerPinEffect::parameterFrame(const TimeUnit& time) const {
    return static_cast<long>(EffectFrame::sourceFrame(*this, time));
}

void CornerPinEffect::prepareForFrame(const TimeUnit& time) {
    if (parent()) willExtendLayerSize(parent()->layerSizeExtendData(), parameterFrame(time));
    RenderEffect::prepareForFrame(time);
}

// With the row back at -1, computeVertex does nothing until a row is picked again, and the dirty
// flag forces a new upload after the mesh is released.
void CornerPinEffect::unprepare() {
    RenderEffect::unprepare();
    delete mPinData;
    mPinData = nullptr;
    mCurrentRow = -1;
    mMesh.release();
    mDirty = true;
}

// Returns true only when it has changed the size data. Past the end the last row holds: with 3
// rows, frame 7 uses row 2.
bool CornerPinEffect::willExtendLayerSize(LayerSizeExtendData& data, long frame) {
    if (mRows.count() == 0) return false;
    // Before the first frame the first row holds.
    const int64_t index = frame < 0 ? 0 : std::min<int64_t>(frame, static_cast<int64_t>(mRows.count()) - 1);
    if (index != mCurrentRow) {
        mCurrentRow = index;
        mDirty = true;
    }
    // Runs even when the row is unchanged, because the input size or offset may differ. It must
    // come before the offset is overwritten below, since it reads the incoming one.
    computeVertex(data);
    RenderLayer* layer = parent();
    if (!mPinData || !layer || layer->isCollapse() || layer->isAdjustmentLayer()) return false;
    Vec2 lo = mPinData->corners[0], hi = lo;
    for (const Vec2& c : mPinData->corners) {
        lo = Vec2(std::min(lo.x, c.x), std::min(lo.y, c.y));
        hi = Vec2(std::max(hi.x, c.x), std::max(hi.y, c.y));
    }
    // A box that matches the input exactly needs no growth, so the size data is left alone.
    if (lo.x == 0 && lo.y == 0 && hi.x == static_cast<float>(data.inputSize.x) &&
        hi.y == static_cast<float>(data.inputSize.y))
        return false;
    // The step is the new offset minus the old one, so it has to be taken before the offset is
    // replaced. Corners from -10 to 110 with an old offset of 4 give a step of 6, an offset of 10
    // and a width of 120 before grownSize.
    data.stepOffset = Vec2(-lo.x - data.offset.x, -lo.y - data.offset.y);
    data.offset = Vec2(-lo.x, -lo.y);
    data.size = Vec2i(WarpMesh::grownSize(hi.x - lo.x), WarpMesh::grownSize(hi.y - lo.y));
    return true;
}

void CornerPinEffect::computeVertex(const LayerSizeExtendData& data) {
    if (mCurrentRow < 0) return;
    const float* row = mRows.row(mCurrentRow);
    const float W = static_cast<float>(data.inputSize.x), H = static_cast<float>(data.inputSize.y);
    if (!row || std::isnan(row[0]) || W <= 0 || H <= 0) {
        // Without pin data willExtendLayerSize reports no change and drawSelf returns early.
        delete mPinData;
        mPinData = nullptr;
        return;
    }
    // Only the layer's own rectangle of the input is pinned.
    const float w0 = static_cast<float>(data.baseSize.x), h0 = static_cast<float>(data.baseSize.y);
    const Vec2 o = data.offset;
    // Pixel y runs down while v runs up, hence the 1 - y / H. With an input 200 wide, an offset of
    // 50 and a base width of 100, u runs from 0.25 to 0.75.
    const Vec3 tbl(o.x / W, 1 - (o.y + h0) / H, 1), tbr((o.x + w0) / W, 1 - (o.y + h0) / H, 1);
    const Vec3 ttr((o.x + w0) / W, 1 - o.y / H, 1), ttl(o.x / W, 1 - o.y / H, 1);
    // The row lists upper-left, upper-right, lower-left, lower-right.
    const Vec2 ul(row[0], row[1]), ur(row[2], row[3]), ll(row[4], row[5]), lr(row[6], row[7]);
    const CornerPinData pin(ll, tbl, lr, tbr, ur, ttr, ul, ttl);
    if (!mPinData) {
        mPinData = new CornerPinData(pin);
    } else {
        mPinData->corners = pin.corners;
        mPinData->texCorners = pin.texCorners;
    }
}

void CornerPinEffect::buildVertices(float edgeWidth) {
    RenderManager* renderer = manager();
    // A copy is scaled, so the pin data stays in full-size pixels for the bounding box.
    std::vector<Vec2> corners = mPinData->corners;
    if (renderer)
        for (Vec2& c : corners) c = renderer->getSettings()->convertByResolutionRatio(c);
    // Anything the vertices are made of changing rebuilds them.
    if (!mDirty && corners == mBuiltCorners && mPinData->texCorners == mBuiltTexCorners && edgeWidth == mBuiltEdgeWidth)
        return;
    // The edge builder is given the addresses of these members, so they must hold the new values
    // before build() runs.
    mBuiltCorners = corners;
    mBuiltTexCorners = mPinData->texCorners;
    mBuiltEdgeWidth = edgeWidth;
    mEdgeBuilder.setEdgeWidth(edgeWidth);
    mEdgeBuilder.setTextureCoordsBuffer3(&mBuiltTexCorners);
    mEdgeBuilder.setVertexBuffer(&mBuiltCorners);
    mEdgeBuilder.build();
    const std::vector<Vec2>& inner = mEdgeBuilder.innerVertices();
    std::vector<float> quad;
    if (inner.size() == 4) {
        // Top right, bottom right, top left, bottom left: in this order a strip's two triangles
        // share a diagonal and fill the quad. Any other number of inner vertices uploads an empty
        // strip.
        for (int i : {1, 2, 0, 3}) pushVertex(quad, inner[i], mBuiltTexCorners[i], 1);
    }
    mMesh.upload(0, quad);
    mMesh.upload(1, mEdgeBuilder.result());
    mDirty = false;
}

void CornerPinEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    RenderLayer* layer = parent();
    if (texture.id == 0 || mRows.count() == 0 || !mPinData || !layer) return;
    // About one screen pixel wide whatever the layer's scale.
    const float scale = layer->getCurrentWorldTransform(true).getAffine().averageScale();
    // At a layer scale of 0.5 the band is built 2 units wide. A scale of zero or less falls back
    // to 1, which avoids dividing by zero.
    buildVertices(scale > 0 ? 1 / scale : 1);
    // The quad and its edge band are two strips: joined as one, the
    // triangles between them smeared the left edge.
    drawProgram(mProgram, {{"texture", texture.id}},
                [&](GLShader& shader) { mMesh.setUniforms(shader, *this, texture); },
                [&](GLShader& shader) {
                    mMesh.draw(shader, 0, GL_TRIANGLE_STRIP);
                    mMesh.draw(shader, 1, GL_TRIANGLE_STRIP);
                });
}

} // namespace Core
} // namespace ZKVideoEngine
