/*
 * Turns animated parameters into a grid of triangles around the y axis and draws it with a layer's
 * picture on it. prepareForFrame reads the parameters and, when the shape changes, empties the
 * vertex and index lists; that emptiness is the signal on which buildGeometry generates the grid
 * anew. drawSelf finds the picture, empties the lists too if the content size changed, computes
 * mMVP and only then calls buildGeometry, because the triangle order depends on that matrix.
 * Position, rotation and scale act through the matrix and the UV values through uniforms, so
 * changing them never regenerates vertices.
 */
#include "effects/stylized/SimpleCylinder.h"

#include "core/Log.h"
#include "effects/basic/EffectFrame.h"
#include "effects/stylized/EffectCamera3D.h"
#include "effects/stylized/LayerPicture.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A full turn in radians, equal to the float nearest two pi.
const double kTurn = 6.2831854820251465;

const char kVertex[] = R"(attribute vec3 position;
attribute vec2 input_uv;
uniform mat4 mvp;
varying vec2 uv;
void main() {
    uv = vec2(input_uv.x, 1.0 - input_uv.y);
    gl_Position = mvp * vec4(position, 1.0);
})";

const char kFragment[] = R"(varying vec2 uv;
uniform sampler2D videoTexture;
uniform float flip;
uniform vec2 uvScale;
uniform vec2 uvOffset;
void main() {
    vec2 uv2 = uv * uvScale + uvOffset;
    float y = flip == 1.0 ? fract(uv2.y) : 1.0 - fract(uv2.y);
    gl_FragColor = texture2D(videoTexture, vec2(fract(uv2.x), y));
})";

// A rounded count of segments: halves away from zero, clamped first so that
// no float is rounded past the integers.
int segments(float value) {
    // Written as a negated test so that NaN also gives 0, along with zero and negative values.
    if (!(value > 0)) return 0;
    const float clamped = std::min(value, float(SimpleCylinder::kMaxSegments));
    // For example, 2.5 gives 3, 0.4 gives 0 and 300 gives 256.
    return static_cast<int>(std::lround(clamped));
}

} // namespace

SimpleCylinder::SimpleCylinder(RenderLayer* layer)
    : GeneralEffectBase(layer),
      mUVScale(1, 1),
      mScale(1, 1, 1),
      mCamera(new EffectCamera3D(layer ? layer->parentComp() : nullptr)) {}

// The copy gets its own camera, and its mesh, program and sort state start from their defaults, so
// no GL object is shared and the first draw builds everything.
SimpleCylinder::SimpleCylinder(const SimpleCylinder& other)
    : GeneralEffectBase(other),
      mUVScale(1, 1),
      mScale(1, 1, 1),
      mCamera(new EffectCamera3D(other.parent() ? other.parent()->parentComp() : nullptr)) {
    // The initialiser list does not carry the parameter pointers over, so they are looked up again
    // on this object.
    loadParams();
}

SimpleCylinder::~SimpleCylinder() {
    delete mCamera;
    // The mesh deletes both its buffers: the index buffer used to be left behind.
}

void SimpleCylinder::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    // Must follow the base call, since the pointers are fetched from what it has loaded.
    loadParams();
}

void SimpleCylinder::loadParams() {
    for (int i = 0; i < 28; ++i) mParams[i] = paramForIndex(i);
}

void SimpleCylinder::prepareForFrame(const TimeUnit& time) {
    using P = GeneralEffectParam1;
    const long f = static_cast<long>(time.frame(false));
    P::LoadParamValueForFrame(mParams[1], f, &mLayerId);
    // The locals start from the held values so that the old and new shape can be compared below.
    float top = mTopRadius, bottom = mBottomRadius;
    float columns = mColumnsGiven, rows = mRowsGiven;
    float startPercent = mStartPercent, endPercent = mEndPercent;
    P::LoadParamValueForFrame(mParams[2], f, &top, false);
    P::LoadParamValueForFrame(mParams[3], f, &bottom, false);
    P::LoadParamValueForFrame(mParams[4], f, &columns, false);
    P::LoadParamValueForFrame(mParams[5], f, &rows, false);
    P::LoadParamValueForFrame(mParams[6], f, &startPercent, false);
    P::LoadParamValueForFrame(mParams[7], f, &endPercent, false);
    const float start = static_cast<float>(startPercent / 100.0 * kTurn);
    // The span is signed: 25 and 75 percent give a start of a quarter turn and a span of half a
    // turn, while an end below the start runs the other way round.
    const float span = static_cast<float>(endPercent / 100.0 * kTurn) - start;
    const int n = segments(columns), m = segments(rows);
    // Testing the raw counts limits the warning to frames where they change. It is given only if
    // clamping altered the rounded count: 300 warns, 12.4 drawn as 12 does not.
    if (columns != mColumnsGiven || rows != mRowsGiven) {
        mColumnsGiven = columns;
        mRowsGiven = rows;
        if (float(n) != std::round(columns) || float(m) != std::round(rows))
            androidLogW("Simple cylinder: %g columns and %g rows are drawn as %d and %d (0 to %d each)",
                        double(columns), double(rows), n, m, kMaxSegments);
    }
    // Counts are compared after rounding, so an animation from 12.1 to 12.4 columns keeps the
    // mesh.
    if (top != mTopRadius || bottom != mBottomRadius || n != mColumns || m != mRows ||
        startPercent != mStartPercent || endPercent != mEndPercent) {
        mStartPercent = startPercent;
        mEndPercent = endPercent;
        mTopRadius = top;
        mBottomRadius = bottom;
        mColumns = n;
        mRows = m;
        mStart = start;
        mSpan = span;
        mVertices.clear();
        mIndices.clear();
    }
    P::LoadParamValueForFrame(mParams[9], f, &mUVOffset.x, true);
    P::LoadParamValueForFrame(mParams[10], f, &mUVOffset.y, true);
    P::LoadParamValueForFrame(mParams[11], f, &mUVScale.x, true);
    P::LoadParamValueForFrame(mParams[12], f, &mUVScale.y, true);
    P::LoadParamValueForFrame(mParams[15], f, &mPosition.x, false);
    P::LoadParamValueForFrame(mParams[16], f, &mPosition.y, false);
    P::LoadParamValueForFrame(mParams[17], f, &mPosition.z, false);
    P::LoadParamValueForFrame(mParams[20], f, &mRotation.x, false);
    P::LoadParamValueForFrame(mParams[21], f, &mRotation.y, false);
    P::LoadParamValueForFrame(mParams[22], f, &mRotation.z, false);
    P::LoadParamValueForFrame(mParams[25], f, &mScale.x, true);
    P::LoadParamValueForFrame(mParams[26], f, &mScale.y, true);
    P::LoadParamValueForFrame(mParams[27], f, &mScale.z, true);
    if (parent()) willExtendLayerSize(parent()->layerSizeExtendData(), f);
    RenderEffect::prepareForFrame(time);
}

bool SimpleCylinder::willExtendLayerSize(LayerSizeExtendData& data, long) {
    RenderLayer* layer = parent();
    if (!layer || layer->isCollapse() || layer->isAdjustmentLayer()) return false;
    // The drum draws into the layer's own area, whatever grew it before.
    if (data.size != data.baseSize) {
        // The old offset and size must be saved before they are overwritten. With size 140 x 120,
        // base 100 x 100 and offset (20, 10), stepOffset becomes (-20, -10), inputSize 140 x 120,
        // offset zero and size 100 x 100.
        data.stepOffset = Vec2(-data.offset.x, -data.offset.y);
        data.offset = Vec2();
        data.inputSize = data.size;
        data.size = data.baseSize;
    }
    return true;
}

// Needs at least one column and one row, as both are divisors; buildGeometry checks this. Four
// columns and one row give 10 vertices and 8 triangles.
void SimpleCylinder::generateTorso() {
    const int n = mColumns, m = mRows;
    const float h = static_cast<float>(mTextureSize.y);
    std::vector<std::vector<uint32_t>> rowIndex(static_cast<size_t>(m) + 1);
    for (int i = 0; i <= m; ++i) {
        const float e = float(i) / m;
        // The radius runs linearly from top to bottom: 100 and 50 give 75 halfway down.
        const float d = mTopRadius + e * (mBottomRadius - mTopRadius);
        const float y = h / 2 - e * h;
        // Runs to n inclusive: on a full turn the last column lies on the first, but needs its own
        // vertices because its u is 1 instead of 0.
        for (int j = 0; j <= n; ++j) {
            const float t = float(j) / n;
            const float a = t * mSpan + mStart;
            rowIndex[static_cast<size_t>(i)].push_back(static_cast<uint32_t>(mVertices.size()));
            // Angle 0 faces +z and a quarter turn faces +x.
            mVertices.push_back({d * std::sin(a), y, d * std::cos(a), t, 1 - e});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < m; ++i) {
            const std::vector<uint32_t>& A = rowIndex[static_cast<size_t>(i)];
            const std::vector<uint32_t>& B = rowIndex[static_cast<size_t>(i) + 1];
            // Both triangles of a cell share the diagonal from B[j] to A[j + 1] and have the same
            // winding.
            const uint32_t tri[6] = {A[j], B[j], A[j + 1], B[j], B[j + 1], A[j + 1]};
            mIndices.insert(mIndices.end(), tri, tri + 6);
        }
    }
}

void SimpleCylinder::sortTriangles() {
    const size_t count = mIndices.size() / 3;
    mFaces.resize(count);
    for (size_t k = 0; k < count; ++k) {
        Face& face = mFaces[k];
        Vec3 centroid;
        for (int c = 0; c < 3; ++c) {
            face.index[c] = mIndices[k * 3 + c];
            const PointData& p = mVertices[face.index[c]];
            centroid = centroid + Vec3(p.x / 3, p.y / 3, p.z / 3);
        }
        // One depth per triangle, taken at its centroid, so mMVP must already be that of the
        // current draw.
        face.depth = mMVP.multAndProject(centroid).z;
    }
    std::sort(mFaces.begin(), mFaces.end(), FaceSort);
    // Only whole triangles move; the vertices stay put and each triangle keeps its winding.
    for (size_t k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c) mIndices[k * 3 + c] = mFaces[k].index[c];
}

void SimpleCylinder::buildGeometry() {
    if (mVertices.empty() || mIndices.empty()) {
        mVertices.clear();
        mIndices.clear();
        // New indices are in grid order, so the sort must run even if the view is unchanged.
        mSorted = false;
        if (mColumns > 0 && mRows > 0) {
            mIndices.reserve(static_cast<size_t>(mColumns) * mRows * 6);
            mVertices.reserve(static_cast<size_t>(mColumns + 1) * (mRows + 1));
            generateTorso();
        }
    }
    // The order back to front holds until the mesh or the view changes.
    if (mSorted && mMVP == mSortedMVP && mMesh.vertexBuffer() != 0) return;
    sortTriangles();
    mMesh.upload(mVertices.data(), mVertices.size() * sizeof(PointData), mIndices.data(), mIndices.size());
    mSortedMVP = mMVP;
    mSorted = true;
    ++mUploads;
}

ShaderSource SimpleCylinder::shaderSource() const {
    return {kVertex, kFragment};
}

void SimpleCylinder::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id == 0) return;
    OpenGLSuite* gl = Driver::GL();
    const Vec2i size = EffectFrame::drawSize(*this);
    const LayerPicture::Result picture = LayerPicture::find(*this, mLayerId, texture, time);
    if (picture.layer && !isStandalone()) {
        const Vec2i content = picture.layer->layerSizeExtendData().baseSize;
        // The content height sets the drum's height, so a new size needs new vertices.
        if (content != mTextureSize) {
            mTextureSize = content;
            mVertices.clear();
            mIndices.clear();
        }
    }
    const float ratio = EffectCamera3D::ratioOf(*this);
    mModel = EffectCamera3D::model(mPosition, mRotation, mScale, ratio);
    RenderComp* comp = parent() ? parent()->parentComp() : nullptr;
    // Version 1 inside a composition takes the camera's view size from the composition; otherwise
    // the effect's own draw size is used.
    const bool compFilm = std::fabs(defineVersion() - 1.0f) <= 1e-6f && comp;
    const Mat4 viewProjection = compFilm
                                    ? mCamera->viewProjection(comp, comp->width(true), comp->height(true), ratio)
                                    : mCamera->viewProjection(comp, size.x, size.y, ratio);
    Mat4::mult(viewProjection, mModel, mMVP);
    buildGeometry();
    const GLTexture shown = picture.texture;
    drawProgram(mProgram, {{"videoTexture", shown.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", shown.flipped ? 1.0f : 0.0f);
        shader.setUniform2f("uvScale", mUVScale.x, mUVScale.y);
        shader.setUniform2f("uvOffset", mUVOffset.x, mUVOffset.y);
        shader.setUniformMatrix4f("mvp", &mMVP, 1);
    }, [&](GLShader& shader) {
        if (mIndices.empty()) return;
        mMesh.bind();
        shader.setAttribute3fv(0, nullptr, sizeof(PointData));
        // u and v start 12 bytes into each 20-byte vertex.
        shader.setAttribute2fv("input_uv", reinterpret_cast<const float*>(3 * sizeof(float)), sizeof(PointData));
        gl->glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage accumulates: 0.5 over 0.5 gives 0.75.
        gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Indices are 32-bit because a full 256 x 256 grid has 257 x 257 = 66049 vertices, more
        // than 16 bits can address.
        gl->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mIndices.size()), GL_UNSIGNED_INT, nullptr);
        // The contract: blending is off when a pass returns.
        gl->glDisable(GL_BLEND);
        shader.disableVertexAttributeArray("input_uv");
        MeshBuffers::unbind();
    });
}

void SimpleCylinder::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    // A local copy is used so that asking about another time leaves the layer chosen for the
    // current frame untouched.
    std::string id = mLayerId;
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], static_cast<long>(time.frame(false)), &id);
    RenderLayer* layer = getLayerFromParam(id, time);
    if (!layer || layer == parent()) return;
    if (auto* av = dynamic_cast<RenderAVLayer*>(layer)) av->generateSourceTime(time, times);
}

} // namespace Core
} // namespace ZKVideoEngine
