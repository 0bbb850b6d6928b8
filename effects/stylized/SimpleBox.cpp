/*
 * Draws a cube whose faces carry the pictures of chosen layers and can swing open on hinges.
 * prepareForFrame reads the parameters and empties mVertices when the box has to be built anew.
 * drawSelf looks up the face textures, computes mMVP and calls buildGeometry, which generates the
 * box if needed, sorts its triangles with that matrix and uploads them. The triangles are then
 * drawn one by one with a depth buffer attached to the current destination. mMVP must therefore be
 * set before the geometry is built, and mFaces and mIndices must stay in the same order.
 */
#include "effects/stylized/SimpleBox.h"

#include "effects/basic/EffectFrame.h"
#include "effects/stylized/EffectCamera3D.h"
#include "effects/stylized/LayerPicture.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kVertex[] = R"(attribute vec3 position;
attribute vec2 input_uv;
uniform mat4 mvp;
varying vec2 uv;
void main() {
    uv = input_uv;
    gl_Position = mvp * vec4(position, 1.0);
})";

// fract repeats the picture, so a uvScale of 2 shows it twice along that axis. For a flipped
// texture, sign gives -1 and step gives 1, so y = 0.25 is read at 1 - 0.25 = 0.75; for an upright
// one y stays as it is.
const char kFragment[] = R"(varying vec2 uv;
uniform sampler2D videoTexture;
uniform lowp float flip;
uniform vec2 uvScale;
uniform vec2 uvOffset;
void main() {
    vec2 uv2 = uv * uvScale + uvOffset;
    gl_FragColor = texture2D(videoTexture, vec2(fract(uv2.x), fract(uv2.y * sign(flip) + step(flip, 0.0))));
})";

// The turn of a face whose fold is 1; smaller folds turn it in proportion.
const double kQuarterTurn = 1.5707963267948966;

// p turned by angle about the x axis through c (y towards z).
Vec3 aboutX(const Vec3& p, const Vec3& c, double angle) {
    // At a quarter turn the cosine is 0 and the sine 1, so a point 10 above c in y ends up level
    // with c and 10 further along z.
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double y = p.y - c.y, z = p.z - c.z;
    return Vec3(p.x, static_cast<float>(c.y + y * cs - z * sn), static_cast<float>(c.z + y * sn + z * cs));
}

// p turned by angle about the z axis through c (x towards y).
Vec3 aboutZ(const Vec3& p, const Vec3& c, double angle) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double x = p.x - c.x, y = p.y - c.y;
    return Vec3(static_cast<float>(c.x + x * cs - y * sn), static_cast<float>(c.y + x * sn + y * cs), p.z);
}

} // namespace

SimpleBox::SimpleBox(RenderLayer* layer)
    : GeneralEffectBase(layer), mCamera(new EffectCamera3D(layer ? layer->parentComp() : nullptr)) {}

// The copy makes its own camera, because the destructor deletes it and a shared pointer would be
// deleted twice. The parameter pointers are looked up anew as well.
SimpleBox::SimpleBox(const SimpleBox& other)
    : GeneralEffectBase(other), mCamera(new EffectCamera3D(other.parent() ? other.parent()->parentComp() : nullptr)) {
    loadParams();
}

SimpleBox::~SimpleBox() {
    delete mCamera;
    // Deleting the renderbuffer needs the GL context that made it to be current, so a box that has
    // drawn must be destroyed there.
    if (mDepthBuffer) Driver::GL()->glDeleteRenderbuffers(1, &mDepthBuffer);
}

void SimpleBox::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void SimpleBox::loadParams() {
    // The bound is one past parameter 52, the highest index prepareForFrame reads, and each slot
    // number equals its parameter index.
    for (int i = 0; i < 53; ++i) mParams[i] = paramForIndex(i);
}

void SimpleBox::prepareForFrame(const TimeUnit& time) {
    using P = GeneralEffectParam1;
    const long f = static_cast<long>(time.frame(false));
    if (RenderLayer* layer = parent()) {
        const Vec2i content = layer->layerSizeExtendData().baseSize;
        // The edge is half the shorter side of the content, cut to whole pixels: 1920 x 1080 gives
        // 540. The corner positions depend on it, so a new value discards the vertices and the
        // next draw builds them again.
        const int edge = static_cast<int>(std::min(content.x, content.y) * 0.5);
        if (edge != mEdge) {
            mEdge = edge;
            mVertices.clear();
        }
    }
    // Each face has a block of five parameter indices starting at 3, of which the first three are
    // read: face 0 uses 3, 4 and 5, face 5 uses 28, 29 and 30.
    for (int k = 0; k < kFaces; ++k) {
        FaceState& face = mFaceState[k];
        P::LoadParamValueForFrame(mParams[3 + 5 * k], f, &face.shown);
        P::LoadParamValueForFrame(mParams[4 + 5 * k], f, &face.layerId);
        // The parameter says how far the face is closed, while fold says how far it is open.
        // Without the parameter, closed stays 1 and the fold is 0, so the face sits in its place
        // on the cube.
        float closed = 1;
        if (mParams[5 + 5 * k]) P::LoadParamValueForFrame(mParams[5 + 5 * k], f, &closed, true);
        if (std::fabs((1 - closed) - face.fold) > 1e-6f) {
            face.fold = 1 - closed;
            if (face.shown && !face.layerId.empty()) mVertices.clear();
        }
    }
    P::LoadParamValueForFrame(mParams[34], f, &mUVOffset.x, true);
    P::LoadParamValueForFrame(mParams[35], f, &mUVOffset.y, true);
    P::LoadParamValueForFrame(mParams[36], f, &mUVScale.x, true);
    P::LoadParamValueForFrame(mParams[37], f, &mUVScale.y, true);
    P::LoadParamValueForFrame(mParams[40], f, &mPosition.x, false);
    P::LoadParamValueForFrame(mParams[41], f, &mPosition.y, false);
    P::LoadParamValueForFrame(mParams[42], f, &mPosition.z, false);
    P::LoadParamValueForFrame(mParams[45], f, &mRotation.x, false);
    P::LoadParamValueForFrame(mParams[46], f, &mRotation.y, false);
    P::LoadParamValueForFrame(mParams[47], f, &mRotation.z, false);
    P::LoadParamValueForFrame(mParams[50], f, &mScale.x, true);
    P::LoadParamValueForFrame(mParams[51], f, &mScale.y, true);
    P::LoadParamValueForFrame(mParams[52], f, &mScale.z, true);
    RenderEffect::prepareForFrame(time);
}

// Builds the cube around the origin, with y = a as the base and z = b as the front. Each side face
// turns outward about its bottom edge, so with all folds at 1 the box lies flat in the plane of
// its base.
void SimpleBox::generateBox() {
    const float a = -mEdge / 2.0f, b = mEdge / 2.0f;
    const Vec3 corners[kFaces][4] = {
        {{a, b, b}, {b, b, b}, {b, a, b}, {a, a, b}}, {{a, b, a}, {b, b, a}, {b, a, a}, {a, a, a}},
        {{a, b, a}, {b, b, a}, {b, b, b}, {a, b, b}}, {{a, a, a}, {b, a, a}, {b, a, b}, {a, a, b}},
        {{a, b, a}, {a, b, b}, {a, a, b}, {a, a, a}}, {{b, b, a}, {b, b, b}, {b, a, b}, {b, a, a}},
    };
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const double q = kQuarterTurn;
    auto place = [&](int face, Vec3 p) {
        const double f = mFaceState[face].fold;
        switch (face) {
        case 0: return aboutX(p, Vec3(0, a, b), f * q);
        case 1: return aboutX(p, Vec3(0, a, a), -f * q);
        case 2: // the lid turns on its own hinge, then with the back face
            // The order of the two turns matters, as the inner one uses the hinge where it lies
            // before the back face moves. With an edge of 540 the lid's front edge at y = 270, z =
            // 270 first rises to y = 810, z = -270; a fully open back face then lays it down at y
            // = -270, z = -1350.
            return aboutX(aboutX(p, Vec3(0, b, a), -f * q), Vec3(0, a, a), -mFaceState[1].fold * q);
        case 4: return aboutZ(p, Vec3(a, a, 0), f * q);
        case 5: return aboutZ(p, Vec3(b, a, 0), -f * q);
        default: return p; // the base stays
        }
    };
    const int order[kFaces] = {4, 5, 0, 1, 2, 3};
    mVertices.clear();
    mIndices.clear();
    mFaces.clear();
    for (int face : order) {
        // Vertex numbers follow the position in order, not the face number: face 0 comes third, so
        // its corners are vertices 8 to 11.
        const uint32_t first = static_cast<uint32_t>(mVertices.size());
        for (int c = 0; c < 4; ++c) {
            const Vec3 p = place(face, corners[face][c]);
            mVertices.push_back({p.x, p.y, p.z, uvs[c][0], uvs[c][1]});
        }
        // The two triangles share the diagonal between corners 0 and 2; for face 0 they are 8, 9,
        // 10 and 10, 11, 8.
        const uint32_t tris[2][3] = {{first, first + 1, first + 2}, {first + 2, first + 3, first}};
        for (const auto& t : tris) {
            mIndices.insert(mIndices.end(), t, t + 3);
            // The record carries its own indices and face number, so that sorting moves them
            // together and the draw can still find the texture.
            mFaces.push_back({face, 0, {t[0], t[1], t[2]}});
        }
    }
}

// Blending depends on the order of drawing, and the depth test alone can't settle it for
// translucent pictures, so the triangles are ordered by the transformed z of their centres.
void SimpleBox::sortTriangles() {
    for (Face& face : mFaces) {
        Vec3 centroid;
        for (uint32_t i : face.index) {
            const PointData& p = mVertices[i];
            centroid = centroid + Vec3(p.x / 3, p.y / 3, p.z / 3);
        }
        face.depth = mMVP.mult(centroid).z;
    }
    std::sort(mFaces.begin(), mFaces.end(), FaceSort);
    // The index list is rewritten from the sorted faces, so that triple t in the buffer belongs to
    // mFaces[t]; drawSelf relies on this when it computes its offsets.
    mIndices.clear();
    for (const Face& face : mFaces) mIndices.insert(mIndices.end(), face.index, face.index + 3);
}

// The corners are kept between draws until something empties them, but sorting and upload are
// repeated for each draw, because the matrix can change while the corners don't.
void SimpleBox::buildGeometry() {
    if (mVertices.empty() || mIndices.empty()) generateBox();
    sortTriangles();
    mMesh.upload(mVertices.data(), mVertices.size() * sizeof(PointData), mIndices.data(), mIndices.size());
}

ShaderSource SimpleBox::shaderSource() const {
    return {kVertex, kFragment};
}

// Faces that fail this test are skipped while drawing, but their triangles remain in the buffers,
// so the offsets of the others still hold.
bool SimpleBox::drawable(int face) const {
    const FaceState& s = mFaceState[face];
    return s.shown && !s.layerId.empty() && s.texture.id != 0;
}

void SimpleBox::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id == 0 || !parent()) return;
    GLFrameBufferManager* frameBuffers = parent()->frameBufferManager();
    GLRenderDestination* destination = frameBuffers ? frameBuffers->currentDestination() : nullptr;
    if (!destination) return;
    OpenGLSuite* gl = Driver::GL();
    // The depth buffer follows the destination: one kept at its first size
    // would leave a later, larger destination drawn only in part.
    const Vec2i target(destination->width(), destination->height());
    if (mDepthBuffer && target != mDepthSize) {
        gl->glDeleteRenderbuffers(1, &mDepthBuffer);
        mDepthBuffer = 0;
    }
    if (!mDepthBuffer) {
        gl->glGenRenderbuffers(1, &mDepthBuffer);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, mDepthBuffer);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, target.x, target.y);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        mDepthSize = target;
    }
    destination->setAttachment(GL_DEPTH_ATTACHMENT, static_cast<int>(mDepthBuffer), false);

    for (int k = 0; k < kFaces; ++k) {
        FaceState& face = mFaceState[k];
        // A skipped face may still hold the texture of an earlier draw; drawable() tests the same
        // two conditions again, so that texture isn't used.
        if (!face.shown || face.layerId.empty()) continue;
        const LayerPicture::Result picture = LayerPicture::find(*this, face.layerId, texture, time);
        face.texture = picture.texture;
        if (picture.layer && picture.layer != parent()) face.contentSize = picture.layer->layerSizeExtendData().baseSize;
    }
    const Vec2i size = EffectFrame::drawSize(*this);
    const float ratio = EffectCamera3D::ratioOf(*this);
    RenderComp* comp = parent()->parentComp();
    Mat4::mult(mCamera->viewProjection(comp, size.x, size.y, ratio),
               EffectCamera3D::model(mPosition, mRotation, mScale, ratio), mMVP);
    // This has to follow the matrix product above, as the sort reads mMVP.
    buildGeometry();

    drawProgram(mProgram, {}, [&](GLShader& shader) {
        shader.setUniform2f("uvScale", mUVScale.x, mUVScale.y);
        shader.setUniform2f("uvOffset", mUVOffset.x, mUVOffset.y);
        shader.setUniformMatrix4f("mvp", &mMVP, 1);
    }, [&](GLShader& shader) {
        gl->glEnable(GL_DEPTH_TEST);
        // The renderbuffer holds undefined values when new and the depths of the last draw
        // afterwards, and either could reject triangles of this one.
        gl->glClear(GL_DEPTH_BUFFER_BIT);
        gl->glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
        // 0.75, where the colour factors would give only 0.5.
        gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        mMesh.bind();
        // With the mesh bound, the pointers are byte offsets into its vertex buffer: the position
        // starts at 0 and the texture coordinates after three floats, at byte 12.
        shader.setAttribute3fv(0, nullptr, sizeof(PointData));
        shader.setAttribute2fv("input_uv", reinterpret_cast<const float*>(3 * sizeof(float)), sizeof(PointData));
        // Neighbours in the sorted order can belong to different faces and so need different
        // textures, which is why each triangle has a draw call of its own.
        for (size_t t = 0; t < mFaces.size(); ++t) {
            const int face = mFaces[t].face;
            if (!drawable(face)) continue;
            const GLTexture picture = mFaceState[face].texture;
            shader.setUniformTexture("videoTexture", GL_TEXTURE_2D, static_cast<int>(picture.id), 0);
            shader.setUniform1f("flip", picture.flipped ? -1.0f : 1.0f);
            // The offset is in bytes: triangle 5 starts at 5 * 3 * 4 = 60.
            gl->glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(t * 3 * sizeof(uint32_t)));
        }
        shader.disableVertexAttributeArray("input_uv");
        MeshBuffers::unbind();
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_DEPTH_TEST);
    });
    // The destination outlives this draw, while the renderbuffer may be deleted at the next change
    // of size, so it is not left attached.
    destination->removeAttachment(GL_DEPTH_ATTACHMENT);
}

void SimpleBox::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    for (int k = 0; k < kFaces; ++k) {
        // The values for the requested time go into locals that start from the current state, so
        // asking about another time does not disturb the faces prepared for drawing.
        bool shown = mFaceState[k].shown;
        std::string id = mFaceState[k].layerId;
        const long f = static_cast<long>(time.frame(false));
        GeneralEffectParam1::LoadParamValueForFrame(mParams[3 + 5 * k], f, &shown);
        GeneralEffectParam1::LoadParamValueForFrame(mParams[4 + 5 * k], f, &id);
        if (!shown) continue;
        RenderLayer* layer = getLayerFromParam(id, time);
        // The box's own layer is left out, and the cast below passes the request on only to layers
        // that are a RenderAVLayer.
        if (!layer || layer == parent()) continue;
        if (auto* av = dynamic_cast<RenderAVLayer*>(layer)) av->generateSourceTime(time, times);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
