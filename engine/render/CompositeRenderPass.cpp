#include "engine/render/CompositeRenderPass.h"

#include "core/Affine.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

GLRenderDestination::PixelArea uniteAreas(const GLRenderDestination::PixelArea& a,
                                          const GLRenderDestination::PixelArea& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    GLRenderDestination::PixelArea out;
    out.x = std::min(a.x, b.x);
    out.y = std::min(a.y, b.y);
    out.width = std::max(a.x + a.width, b.x + b.width) - out.x;
    out.height = std::max(a.y + a.height, b.y + b.height) - out.y;
    return out;
}

} // namespace

bool neddLowP() {
    return false;
}

CompositeRenderPass::CompositeRenderPass(RenderLayer* layer, BlendMode blendMode, TrackMatteType matteType, int width,
                                         int height, bool useScreenTexture)
    : RenderPass(layer, false, width, height),
      mBlendMode(blendMode),
      mMatteType(matteType),
      mUseScreenTexture(useScreenTexture) {}

CompositeRenderPass::~CompositeRenderPass() {
    delete mShader;
    if (mVertexBuffer) Driver::GL()->glDeleteBuffers(1, &mVertexBuffer);
    delete mCopyPass;
}

void CompositeRenderPass::setBlendMode(BlendMode mode) {
    if (mode == mBlendMode) return;
    mBlendMode = mode;
    mShaderStale = true;
}

void CompositeRenderPass::setMatteType(TrackMatteType type) {
    if (type == mMatteType) return;
    mMatteType = type;
    mShaderStale = true;
}

void CompositeRenderPass::setUseScreenTexture(bool use) {
    if (use == mUseScreenTexture) return;
    mUseScreenTexture = use;
    mShaderStale = true;
}

void CompositeRenderPass::setResampleMode(LayerResampleMode mode) {
    RenderManager* renderer = parent() ? parent()->manager() : nullptr;
    if (!renderer || !renderer->enableAdvanceResample()) mode = LayerResamplePlain;
    if (mode == mResampleMode) return;
    mResampleMode = mode;
    mShaderStale = true;
}

void CompositeRenderPass::setOITLastDepthTexture(uint32_t texture) {
    if ((texture == 0) != (mOITLastDepthTexture == 0)) mShaderStale = true;
    mOITLastDepthTexture = texture;
}

void CompositeRenderPass::setSourceSize(int width, int height) {
    mSourceWidth = width;
    mSourceHeight = height;
}

void CompositeRenderPass::setMatteTexture(GLTexture texture) {
    if (mMatteType == TrackMatteNone) return;
    mMatteTexture = texture;
}

void CompositeRenderPass::setMatteTransform(const Mat4& m) {
    // A matte squeezed flat on any axis shows nothing; its inverse would not
    // mean anything either.
    mMatteDegenerate = false;
    for (int column = 0; column < 3; ++column) {
        const float* c = &m.m[column * 4];
        if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 1e-10f) mMatteDegenerate = true;
    }
    m.getInverse(mMatteInverse);
}

void CompositeRenderPass::prepareForFrame(const TimeUnit&) {
    if (mCopyPass) return;
    mCopyPass = new FullScreenRenderPass(parent(), false, 0, -1);
    mCopyPass->setJustCopy(true);
}

void CompositeRenderPass::unprepare() {
    RenderPass::unprepare();
    delete mCopyPass;
    mCopyPass = nullptr;
    mEdgeBuilder.clear();
    mCorners.clear();
    mVertexData.clear();
    delete mShader;
    mShader = nullptr;
    mShaderStale = true;
}

bool CompositeRenderPass::layerIs3D() const {
    return parent() && parent()->is3D();
}

bool CompositeRenderPass::layerIsAdjustment() const {
    return parent() && parent()->isAdjustmentLayer();
}

// The quad, the viewport, the matrices and the projection all come in
// pixels at the preview resolution, the unit the destination is made in.
void CompositeRenderPass::quadSize(float& w, float& h) const {
    const RenderLayer* layer = parent();
    w = static_cast<float>(mSourceWidth != 0 ? mSourceWidth : (layer ? layer->width(true) : width(true)));
    h = static_cast<float>(mSourceHeight != 0 ? mSourceHeight : (layer ? layer->height(true) : height(true)));
}

void CompositeRenderPass::compositionSize(float& w, float& h) const {
    // A layer's pass parent is its composition.
    const RenderLayer* layer = parent();
    const RenderLayer* comp = layer ? layer->parent() : nullptr;
    const RenderPass* area = comp ? static_cast<const RenderPass*>(comp) : layer ? static_cast<const RenderPass*>(layer) : this;
    w = static_cast<float>(area->width(true));
    h = static_cast<float>(area->height(true));
}

void CompositeRenderPass::updateBuffer(bool edge) {
    if (!mVertexBuffer) Driver::GL()->glGenBuffers(1, &mVertexBuffer);
    float w, h;
    quadSize(w, h);
    mCorners = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    mCornerCoords = {Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 0)};

    const std::vector<Vec2>* quad = &mCorners;
    mEdgeBuilder.clear();
    if (edge) {
        float scale = mTransform.getAffine().averageScale();
        if (scale > 0.0f) {
            // One screen pixel, in layer units.
            mEdgeBuilder.setEdgeWidth(1.0f / scale);
            mEdgeBuilder.setVertexBuffer(&mCorners);
            mEdgeBuilder.setTextureCoordsBuffer3(&mCornerCoords);
            mEdgeBuilder.build();
            if (mEdgeBuilder.innerVertices().size() == 4) quad = &mEdgeBuilder.innerVertices();
        }
    }

    static const int kStripOrder[4] = {1, 2, 0, 3};
    static const float kStripCoords[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    mVertexData.clear();
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = (*quad)[kStripOrder[i]];
        mVertexData.insert(mVertexData.end(), {p.x, p.y, kStripCoords[i][0], kStripCoords[i][1], 0.0f, 1.0f});
    }
}

void CompositeRenderPass::drawSelf(GLTexture previous, const TimeUnit& time) {
    OpenGLSuite* gl = Driver::GL();
    const bool is3D = layerIs3D();
    const bool edge = mDrawEdge && checkRotation();
    updateBuffer(edge);

    GLFrameBufferManager* frameBuffers = parent() ? parent()->frameBufferManager() : nullptr;
    GLRenderDestination* target = frameBuffers ? frameBuffers->currentDestination() : nullptr;
    const bool depthPeel = mOITLastDepthTexture != 0;
    const bool final = !depthPeel && mDrawAsFinal && previous.id != 0;
    // Pixels the quad does not reach must still show the picture beneath.
    const bool coversAll = !is3D && !mEnableStencil && checkFullScreenDraw();
    const bool copyBeneath = final && !coversAll;
    // Beneath a composition's picture, the texture drawn into already holds
    // that picture outside the area its peer differs in: only that is copied.
    const bool beneathIsPeer = target && target->peerTexture() != 0 && previous.id == target->peerTexture() &&
                               !previous.flipped && !gl->glIsEnabled(GL_SCISSOR_TEST);
    if (depthPeel) {
        gl->glDisable(GL_BLEND);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_GEQUAL);
    } else {
        if (copyBeneath) {
            gl->glDisable(GL_DEPTH_TEST);
            if (!mCopyPass) prepareForFrame(time);
            if (!beneathIsPeer) {
                mCopyPass->draw(previous, time);
            } else if (!target->differingArea().empty()) {
                const GLRenderDestination::PixelArea& area = target->differingArea();
                gl->glEnable(GL_SCISSOR_TEST);
                gl->glScissor(area.x, area.y, area.width, area.height);
                mCopyPass->draw(previous, time);
                gl->glDisable(GL_SCISSOR_TEST);
            }
        }
        gl->glDisable(GL_BLEND);
        if (is3D) {
            gl->glDepthFunc(GL_LEQUAL);
            gl->glEnable(GL_DEPTH_TEST);
        } else {
            gl->glDisable(GL_DEPTH_TEST);
        }
    }
    if (mEnableStencil) {
        gl->glEnable(GL_STENCIL_TEST);
        gl->glStencilFunc(GL_EQUAL, 0, 0xFF);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }

    if ((previous.id == 0) != (mPreviousTexture.id == 0)) mShaderStale = true;
    mPreviousTexture = previous;
    const bool hasPrevious = previous.id != 0;
    if (!mShader || mShaderStale) {
        delete mShader;
        mShader = new GLShader(vertexSource(), fragmentSource(hasPrevious));
        mShader->addAttributeBinding("position", 0);
        mShader->addAttributeBinding("inCoords", 1);
        mShaderStale = false;
    }
    mShader->useProgram();
    if (target) {
        // A clear put off by the composition is needed only where this draw
        // leaves pixels untouched.
        const bool overwritten = copyBeneath || (final && mShader->isBuilt());
        target->settleDeferredClear(overwritten);
        if (target->peerTexture() != 0) {
            GLRenderDestination::PixelArea differing = target->wholeArea();
            if (!coversAll && (copyBeneath ? beneathIsPeer : !overwritten)) {
                // The copy made both textures alike (or nothing was copied
                // over what already differed): this draw adds its own bounds.
                differing = uniteAreas(copyBeneath ? GLRenderDestination::PixelArea() : target->differingArea(),
                                       drawnArea(target->width(), target->height()));
            }
            target->setDifferingArea(differing);
        }
    }

    int unit = 0;
    if (depthPeel) mShader->setUniformTexture("lastDepthTexture", GL_TEXTURE_2D, static_cast<int>(mOITLastDepthTexture), unit++);
    if (hasPrevious) mShader->setUniformTexture("previousTexture", GL_TEXTURE_2D, static_cast<int>(previous.id), unit++);
    mShader->setUniformTexture("sourceTexture", GL_TEXTURE_2D, static_cast<int>(mLayerTexture.id), unit++);
    if (mMatteType != TrackMatteNone) {
        mShader->setUniformTexture("matteTexture", GL_TEXTURE_2D, static_cast<int>(mMatteTexture.id), unit++);
        mShader->setUniform1f("flip_matte", mMatteTexture.flipped ? -1.0f : 1.0f);
        mShader->setUniformMatrix4f("matteTransform", &mMatteInverse, 1);
        mShader->setUniform2f("matteSize", mMatteSize);
        const bool noMatte = mMatteDegenerate || mMatteTexture.id == 0;
        mShader->setUniform1f("matteAlpha", noMatte ? 0.0f : mMatteAlpha);
    }
    const int usedUnits = unit;

    float compW, compH, quadW, quadH;
    compositionSize(compW, compH);
    quadSize(quadW, quadH);
    mShader->setUniformMatrix4f("transform", &mTransform, 1);
    if (is3D) mShader->setUniformMatrix4f("camera", &mCamera, 1);
    mShader->setUniform1f("flip_source", mLayerTexture.flipped ? -1.0f : 1.0f);
    mShader->setUniform1f("flip_previous", previous.flipped ? -1.0f : 1.0f);
    mShader->setUniformMatrix4f("projection", &mProjection, 1);
    mShader->setUniform2f("viewPort", compW, compH);
    mShader->setUniform2f("sourceSize", quadW, quadH);
    mShader->setUniform1f("alpha", mAlpha);

    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    if (mShader->isBuilt()) {
        gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mVertexData.size() * sizeof(float)),
                         mVertexData.data(), GL_DYNAMIC_DRAW);
        mShader->setAttribute2fv(0, nullptr, 24);
        mShader->setAttribute4fv(1, reinterpret_cast<const float*>(8), 24);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        const std::vector<float>& band = mEdgeBuilder.result();
        if (edge && !band.empty()) {
            gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(band.size() * sizeof(float)), band.data(),
                             GL_DYNAMIC_DRAW);
            mShader->setAttribute2fv(0, nullptr, 24);
            mShader->setAttribute4fv(1, reinterpret_cast<const float*>(8), 24);
            gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(band.size() / 6));
        }
        mShader->disableVertexAttributeArray(0);
        mShader->disableVertexAttributeArray(1);
    }

    if (depthPeel || is3D) {
        gl->glDepthFunc(GL_LESS);
        gl->glDisable(GL_DEPTH_TEST);
    }
    if (mEnableStencil) gl->glDisable(GL_STENCIL_TEST);
    mShader->unuseProgram();
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int i = usedUnits - 1; i >= 0; --i) {
        gl->glActiveTexture(GL_TEXTURE0 + i);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
