/*
 * Draws one layer's quad into the bound destination, blended over the picture beneath by a
 * generated program, by the GL's own blending, or as one depth peel. The setters store the inputs
 * and mark the program stale only when its text has to change; other values travel as uniforms or
 * texture bindings. drawSelf() then builds the vertices, copies the picture beneath where the quad
 * will not cover it, rebuilds the program if needed, updates the destination's bookkeeping and
 * draws. That order matters, since the bounds and coverage checks read the vertices just built and
 * the copy must run before depth and stencil tests are on.
 */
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
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

bool neddLowP() {
    return false;
}

CompositeRenderPass::CompositeRenderPass(RenderLayer* layer, BlendMode blendMode, TrackMatteType matteType, int width,
                                         int height, bool useScreenTexture)
    : RenderPass(layer, false, width, height),
      mBlendMode(blendMode),
      mMatteType(matteType),
      mUseScreenTexture(useScreenTexture) {}

// Deletes GL objects, so the GL context must be current. The vertex buffer is freed only here;
// unprepare() leaves it in place.
CompositeRenderPass::~CompositeRenderPass() {
    if (mVertexBuffer) Driver::GL()->glDeleteBuffers(1, &mVertexBuffer);
    if (mNearestSampler) Driver::GL()->glDeleteSamplers(1, &mNearestSampler);
    delete mCopyPass;
}

void CompositeRenderPass::setBlendMode(BlendMode mode) {
    // Setting the same value again returns early, so a caller may set it before every draw without
    // forcing a rebuild.
    if (mode == mBlendMode) return;
    mBlendMode = mode;
    mProgram.markStale();
}

void CompositeRenderPass::setMatteType(TrackMatteType type) {
    if (type == mMatteType) return;
    mMatteType = type;
    mProgram.markStale();
}

void CompositeRenderPass::setUseScreenTexture(bool use) {
    if (use == mUseScreenTexture) return;
    mUseScreenTexture = use;
    mProgram.markStale();
}

void CompositeRenderPass::setResampleMode(LayerResampleMode mode) {
    RenderManager* renderer = parent() ? parent()->manager() : nullptr;
    // The fallback comes before the comparison, so a refused mode on a pass that is already plain
    // does not mark the program stale.
    if (!renderer || !renderer->enableAdvanceResample()) mode = LayerResamplePlain;
    if (mode == mResampleMode) return;
    mResampleMode = mode;
    mProgram.markStale();
}

void CompositeRenderPass::setSolidColour(const Color* colour) {
    // Only switching between a picture and a solid colour needs another program. A new colour
    // value goes in as a uniform.
    if ((colour != nullptr) != mSolid) mProgram.markStale();
    mSolid = colour != nullptr;
    if (!colour) return;
    // The value a texture cleared to this colour gives back when sampled:
    // the 8-bit step times the float nearest 1/255, as the GL widens it.
    auto step = [](float c) {
        // A channel of 0.5 gives 127.5, rounds to 128 and comes back as about 0.50196. Values
        // outside 0..1 are clamped first.
        const long n = std::lround(std::min(std::max(c, 0.f), 1.f) * 255);
        return static_cast<float>(n) * static_cast<float>(1.0 / 255.0);
    };
    mSolidColour = Color(step(colour->r()), step(colour->g()), step(colour->b()), step(colour->a()));
}

void CompositeRenderPass::setBlendInPlace(bool inPlace) {
    mBlendInPlace = inPlace;
}

void CompositeRenderPass::setOITLastDepthTexture(uint32_t texture) {
    // The program depends on whether there is a depth texture, not on which one, so going from one
    // peel's texture to the next costs no rebuild.
    if ((texture == 0) != (mOITLastDepthTexture == 0)) mProgram.markStale();
    mOITLastDepthTexture = texture;
}

void CompositeRenderPass::setSourceSize(int width, int height) {
    mSourceWidth = width;
    mSourceHeight = height;
}

void CompositeRenderPass::setMatteTexture(GLTexture texture) {
    // With no matte type set the texture is dropped, so setMatteType() has to come before this
    // call.
    if (mMatteType == TrackMatteNone) return;
    mMatteTexture = texture;
}

void CompositeRenderPass::setMatteTransform(const Mat4& m) {
    // A matte squeezed flat on any axis shows nothing; its inverse would not
    // mean anything either.
    mMatteDegenerate = false;
    // Each of the first three columns is an axis of the matrix. The test is on squared length, so
    // an axis shorter than 1e-5 counts as flat; a z scale of 0 gives 0 and sets the flag.
    // setUniforms() then sends a matte alpha of 0.
    for (int column = 0; column < 3; ++column) {
        const float* c = &m.m[column * 4];
        if (c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 1e-10f) mMatteDegenerate = true;
    }
    m.getInverse(mMatteInverse);
}

void CompositeRenderPass::prepareForFrame(const TimeUnit&) {
    // The copy pass is made once and kept until unprepare(). drawSelf() calls this itself if a
    // copy is needed and the pass is not there yet.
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
    mProgram.release();
    if (mNearestSampler) Driver::GL()->glDeleteSamplers(1, &mNearestSampler);
    // Zeroed so that the destructor does not delete the name again and the next draw generates a
    // new sampler.
    mNearestSampler = 0;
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
    // A source size of 0 means not set. Width and height fall back separately, first to the layer
    // and then to this pass.
    w = static_cast<float>(mSourceWidth != 0 ? mSourceWidth : (layer ? layer->width(true) : width(true)));
    h = static_cast<float>(mSourceHeight != 0 ? mSourceHeight : (layer ? layer->height(true) : height(true)));
}

void CompositeRenderPass::compositionSize(float& w, float& h) const {
    // A layer's pass parent is its composition.
    const RenderLayer* layer = parent();
    const RenderLayer* comp = layer ? layer->parent() : nullptr;
    // Falls back from the composition to the layer itself, and to this pass when there is no
    // layer.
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
    // Cleared even when no band gets built: with edge set but a scale of 0, drawStrips() would
    // otherwise find the band of an earlier draw.
    mEdgeBuilder.clear();
    if (edge) {
        float scale = mTransform.getAffine().averageScale();
        if (scale > 0.0f) {
            // One screen pixel, in layer units.
            mEdgeBuilder.setEdgeWidth(1.0f / scale);
            mEdgeBuilder.setVertexBuffer(&mCorners);
            mEdgeBuilder.setTextureCoordsBuffer3(&mCornerCoords);
            mEdgeBuilder.build();
            // The strip below indexes corners 0 to 3, so the inner polygon replaces the full quad
            // only if it still has four corners.
            if (mEdgeBuilder.innerVertices().size() == 4) quad = &mEdgeBuilder.innerVertices();
        }
    }

    // Corners go right side first, then left, so the strip forms triangles 1-2-0 and 2-0-3. Each
    // vertex is six floats, position then four coordinate values: for a 100 x 50 quad the first is
    // 100, 0, 1, 1, 0, 1. kStripCoords must stay in step with this order and with mCornerCoords.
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
    // In place, the picture beneath is the bound destination's own.
    const bool inPlace = mBlendInPlace && !depthPeel && !is3D && mDrawAsFinal;
    // Dropping the texture turns off the copy, the previousTexture binding and the program's blend
    // with it, leaving the mix to GL blending.
    if (inPlace) previous = GLTexture();
    const bool final = !depthPeel && mDrawAsFinal && previous.id != 0;
    RenderManager* renderer = parent() ? parent()->manager() : nullptr;
    const bool wholeFrame = renderer && renderer->wholeFrameDrawing();
    // Pixels the quad does not reach must still show the picture beneath.
    const bool coversAll = !wholeFrame && !is3D && !mEnableStencil && checkFullScreenDraw();
    const bool copyBeneath = final && !coversAll;
    // Beneath a composition's picture, the texture drawn into already holds
    // that picture outside the area its peer differs in: only that is copied.
    const bool beneathIsPeer = !wholeFrame && target && target->peerTexture() != 0 &&
                               previous.id == target->peerTexture() && !previous.flipped;
    if (depthPeel) {
        // A peel keeps fragments at least as far as the stored depth, the opposite of the
        // GL_LEQUAL used for an ordinary 3D layer.
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_GEQUAL);
    } else {
        // The copy is made before the depth and stencil tests are enabled, or they would cut holes
        // in the picture beneath.
        if (copyBeneath) {
            if (!mCopyPass) prepareForFrame(time);
            if (!beneathIsPeer) {
                mCopyPass->draw(previous, time);
            } else if (!target->differingArea().empty()) {
                target->copyFromPeer(target->differingArea());
            }
        }
        if (is3D) {
            gl->glDepthFunc(GL_LEQUAL);
            gl->glEnable(GL_DEPTH_TEST);
        }
    }
    if (mEnableStencil) {
        gl->glEnable(GL_STENCIL_TEST);
        // Only pixels whose stencil value is 0 are drawn. GL_KEEP throughout leaves the mask
        // unchanged for later draws.
        gl->glStencilFunc(GL_EQUAL, 0, 0xFF);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }

    // The program text differs with and without a picture beneath. mPreviousTexture must be stored
    // before use(), because the source generator reads it.
    if ((previous.id == 0) != (mPreviousTexture.id == 0)) mProgram.markStale();
    mPreviousTexture = previous;
    const bool built = mProgram.use();
    if (target) {
        // A clear put off by the composition is needed only where this draw
        // leaves pixels untouched.
        const bool overwritten = copyBeneath || (coversAll && built && !depthPeel);
        target->settleDeferredClear(overwritten);
        if (target->peerTexture() != 0) {
            // The whole area is the cautious answer, kept when the draw covers everything or when
            // the copy came from a texture other than the peer.
            GLRenderDestination::PixelArea differing = target->wholeArea();
            if (!coversAll && (copyBeneath ? beneathIsPeer : !overwritten)) {
                // The copy made both textures alike (or nothing was copied
                // over what already differed): this draw adds its own bounds.
                using Area = GLRenderDestination::PixelArea;
                differing = Area::unite(copyBeneath ? Area() : target->differingArea(),
                                        drawnArea(target->width(), target->height()));
            }
            target->setDifferingArea(differing);
        }
    }

    // Every pixel written with alpha 1: an opaque colour over an unturned
    // quad that holds the whole frame (no edge band, no stencil, no matte).
    mCoveredOpaquely = false;
    if (mSolid && mSolidColour.a() >= 1 && mAlpha >= 1 && mDrawAsFinal && !edge && !is3D && !depthPeel &&
        !mEnableStencil && mMatteType == TrackMatteNone && mBlendMode == BlendModeNormal && target) {
        mCoveredOpaquely = quadHoldsFrame(target->width(), target->height());
    }

    // The order of this list gives the texture units. The depth texture goes first when peeling
    // and pushes previousTexture to unit 1, which previousUnit below relies on.
    PassTextures textures;
    if (depthPeel) textures.push_back({"lastDepthTexture", mOITLastDepthTexture});
    if (previous.id != 0) textures.push_back({"previousTexture", previous.id});
    if (!mSolid) textures.push_back({"sourceTexture", mLayerTexture.id});
    if (mMatteType != TrackMatteNone) textures.push_back({"matteTexture", mMatteTexture.id});
    // The picture beneath has the destination's size and is read at pixel
    // centres, where nearest sampling gives the texel linear filtering
    // gives, for less work.
    const GLuint previousUnit = depthPeel ? 1 : 0;
    const bool nearest = previous.id != 0 && !wholeFrame;
    if (nearest && !mNearestSampler) {
        gl->glGenSamplers(1, &mNearestSampler);
        gl->glSamplerParameteri(mNearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glSamplerParameteri(mNearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glSamplerParameteri(mNearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glSamplerParameteri(mNearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    drawProgram(mProgram, textures, [&](GLShader& shader) { setUniforms(shader, previous); },
                [&](GLShader& shader) {
                    // A bound sampler object overrides the texture's own filtering on that unit,
                    // so it is unbound after the draw to leave later passes unaffected.
                    if (nearest) gl->glBindSampler(previousUnit, mNearestSampler);
                    if (inPlace) {
                        // Over an opaque picture "over" is the layer's alpha
                        // mix, and the alpha stays 1.
                        gl->glEnable(GL_BLEND);
                        // A layer value of 1 with alpha 0.25 over 0.5 gives 0.25 + 0.375 = 0.625.
                        // The alpha factors, zero and one, keep the destination's alpha.
                        gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                    }
                    drawStrips(shader, edge);
                    if (inPlace) gl->glDisable(GL_BLEND);
                    if (nearest) gl->glBindSampler(previousUnit, 0);
                });

    // Puts back the GL's default depth function and turns the test off, so that the next pass,
    // including a copy, is not depth tested.
    if (depthPeel || is3D) {
        gl->glDepthFunc(GL_LESS);
        gl->glDisable(GL_DEPTH_TEST);
    }
    if (mEnableStencil) gl->glDisable(GL_STENCIL_TEST);
}

void CompositeRenderPass::setUniforms(GLShader& shader, GLTexture previous) {
    if (mMatteType != TrackMatteNone) {
        shader.setUniform1f("flip_matte", mMatteTexture.flipped ? -1.0f : 1.0f);
        shader.setUniformMatrix4f("matteTransform", &mMatteInverse, 1);
        shader.setUniform2f("matteSize", mMatteSize);
        // A missing or flattened matte is expressed through the alpha alone, so neither case needs
        // its own program.
        const bool noMatte = mMatteDegenerate || mMatteTexture.id == 0;
        shader.setUniform1f("matteAlpha", noMatte ? 0.0f : mMatteAlpha);
    }
    float compW, compH, quadW, quadH;
    compositionSize(compW, compH);
    quadSize(quadW, quadH);
    shader.setUniformMatrix4f("transform", &mTransform, 1);
    if (layerIs3D()) shader.setUniformMatrix4f("camera", &mCamera, 1);
    shader.setUniform1f("flip_source", mLayerTexture.flipped ? -1.0f : 1.0f);
    shader.setUniform1f("flip_previous", previous.flipped ? -1.0f : 1.0f);
    shader.setUniformMatrix4f("projection", &mProjection, 1);
    shader.setUniform2f("viewPort", compW, compH);
    shader.setUniform2f("sourceSize", quadW, quadH);
    shader.setUniform1f("alpha", mAlpha);
    if (mSolid) shader.setUniform4f("solidColour", mSolidColour);
}

// The quad, then the edge band when there is one, from the dynamic buffer.
void CompositeRenderPass::drawStrips(GLShader& shader, bool edge) {
    OpenGLSuite* gl = Driver::GL();
    auto strip = [&](const std::vector<float>& vertices) {
        // Each upload replaces the buffer's contents. Reusing it for the band is fine because the
        // GL runs commands in order, and the quad's draw was issued with the earlier data.
        gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                         GL_DYNAMIC_DRAW);
        // The stride of 24 bytes is six floats. Attribute 0 reads the two position floats and
        // attribute 1 the four that start at byte 8. Both pointers are offsets into the bound
        // buffer, so glBindBuffer has to come first.
        shader.setAttribute2fv(0, nullptr, 24);
        shader.setAttribute4fv(1, reinterpret_cast<const float*>(8), 24);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 6));
    };
    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    strip(mVertexData);
    const std::vector<float>& band = mEdgeBuilder.result();
    // The band must use the same six-float layout as the quad, since it goes through the same
    // attribute setup.
    if (edge && !band.empty()) strip(band);
}

} // namespace Core
} // namespace ZKVideoEngine
