#pragma once

#include "core/Color.h"

#include "core/Mat4.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "engine/render/BlendMode.h"
#include "engine/render/LayerResampleMode.h"
#include "engine/render/PolygonEdgeBuilder.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderPass.h"
#include "engine/render/TrackMatteType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FullScreenRenderPass;
class GLShader;

// Whether the compositing shaders need low precision; never on the devices
// the engine supports.
bool neddLowP();

// Puts one layer's picture onto its composition in a single draw: places the
// layer quad with its transform, camera and projection, samples the picture
// with the layer's resampling mode, applies the track matte, the opacity, the
// anti-aliased edge of a rotated quad and the stencil of a mask, and blends
// the result over the picture beneath (or peels one depth layer). The program
// is generated from the settings and rebuilt when one of them changes. It
// draws into the destination that is bound.
class CompositeRenderPass : public RenderPass {
public:
    CompositeRenderPass(RenderLayer* layer, BlendMode blendMode, TrackMatteType matteType, int width, int height,
                        bool useScreenTexture);
    ~CompositeRenderPass() override;
    CompositeRenderPass(const CompositeRenderPass&) = delete;
    CompositeRenderPass& operator=(const CompositeRenderPass&) = delete;

    // The texture argument is the picture beneath (id 0 for none).
    void drawSelf(GLTexture previous, const TimeUnit& time) override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;

    void setBlendMode(BlendMode mode);
    void setMatteType(TrackMatteType type);
    void setUseScreenTexture(bool use);
    // Modes 1 to 3 only where the layer's renderer allows them; else 0.
    void setResampleMode(LayerResampleMode mode);
    void setOITLastDepthTexture(uint32_t texture);

    void setDrawEdge(bool draw) { mDrawEdge = draw; }
    void setEnableStencil(bool enable) { mEnableStencil = enable; }
    void setDrawAsFinal(bool final) { mDrawAsFinal = final; }
    void setAlpha(float alpha) { mAlpha = alpha; }
    void setSourceTexture(GLTexture texture) { mLayerTexture = texture; }
    void setSourceSize(int width, int height);
    void setCamera(const Mat4& camera) { mCamera = camera; }
    void setTransform(const Mat4& transform) { mTransform = transform; }
    void setProjection(const Mat4& projection) { mProjection = projection; }
    void setMatteAlpha(float alpha) { mMatteAlpha = alpha; }
    void setMatteSize(const Vec2& size) { mMatteSize = size; }
    void setMatteTexture(GLTexture texture);
    void setMatteTransform(const Mat4& transform);
    // A layer whose source is one colour is composited from that colour (in
    // 8-bit steps, as its texture holds it), with no texture read; null for a
    // picture.
    void setSolidColour(const Color* colour);
    // Blends the layer straight into the bound destination, which holds an
    // opaque picture, with the GL's own blending: no picture beneath is read
    // or copied. The composition asks for it only where that is exact.
    void setBlendInPlace(bool inPlace);
    bool blendsInPlace() const { return mBlendInPlace; }
    // Whether the last draw wrote every pixel of the composition with alpha 1
    // from an opaque colour: a plain 2D quad, unturned, over the whole frame.
    bool lastDrawCoveredOpaquely() const { return mCoveredOpaquely; }
    // Before a draw that may not reach the pass.
    void forgetCoverage() { mCoveredOpaquely = false; }

    BlendMode blendMode() const { return mBlendMode; }
    TrackMatteType matteType() const { return mMatteType; }
    LayerResampleMode resampleMode() const { return mResampleMode; }
    bool matteDegenerate() const { return mMatteDegenerate; }
    bool shaderStale() const { return mProgram.stale(); }

    // Whether camera x transform turns the quad (any Euler angle above 1e-6).
    bool checkRotation() const;
    // Whether the projected layer quad covers the whole composition.
    bool checkFullScreenDraw() const;

    // The fragment text for the current settings (what the next build uses).
    std::string fragmentSource(bool hasPrevious) const;
    std::string vertexSource() const;

private:
    void updateBuffer(bool edge);
    // Bounds, in the window pixels of a width x height destination, of the
    // quad and edge band last built; the whole destination when a vertex
    // lies behind the camera.
    GLRenderDestination::PixelArea drawnArea(int width, int height) const;
    // Whether the quad last built is unturned and reaches past every edge of
    // a width x height destination.
    bool quadHoldsFrame(int width, int height) const;
    void quadSize(float& w, float& h) const;
    void compositionSize(float& w, float& h) const;
    bool layerIs3D() const;
    bool layerIsAdjustment() const;
    std::string shaderDefines(bool hasPrevious) const;
    void setUniforms(GLShader& shader, GLTexture previous);
    void drawStrips(GLShader& shader, bool edge);

    bool mDrawEdge = true;
    int mSourceWidth = 0;
    int mSourceHeight = 0;
    GLTexture mPreviousTexture;
    bool mEnableStencil = false;
    bool mMatteDegenerate = false;
    bool mDrawAsFinal = true;
    float mAlpha = 1.0f;
    Mat4 mCamera;
    Mat4 mTransform;
    Mat4 mProjection;
    PassProgram mProgram{[this] { return ShaderSource{vertexSource(), fragmentSource(mPreviousTexture.id != 0)}; }};
    BlendMode mBlendMode;
    Vec2 mMatteSize;
    Mat4 mMatteInverse;
    float mMatteAlpha = 1.0f;
    GLTexture mMatteTexture;
    GLTexture mLayerTexture;
    uint32_t mOITLastDepthTexture = 0;
    uint32_t mVertexBuffer = 0;
    uint32_t mNearestSampler = 0;
    TrackMatteType mMatteType;
    LayerResampleMode mResampleMode = LayerResamplePlain;
    FullScreenRenderPass* mCopyPass = nullptr;
    bool mUseScreenTexture;
    bool mSolid = false;
    Color mSolidColour;
    bool mBlendInPlace = false;
    bool mCoveredOpaquely = false;
    PolygonEdgeBuilder mEdgeBuilder;
    std::vector<Vec2> mCorners;
    std::vector<Vec3> mCornerCoords;
    std::vector<float> mVertexData;
};

} // namespace Core
} // namespace ZKVideoEngine
