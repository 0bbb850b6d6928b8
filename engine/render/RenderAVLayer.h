#pragma once

#include "core/Rect.h"
#include "core/Vec2.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/TrackMatteType.h"

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AEBlendPass;
class AEBlendPass2;
class Affine;
class AVSource;
class CompositeRenderPass;
class GLRenderDestination;
class MaskRender;
class RenderLayerStyle;
class Shape;

// The layer that shows a source (footage, a pre-composition, a solid, a
// text), composited onto its composition with a blend mode and an optional
// track matte, with optional layer styles. Compositions and adjustment
// layers derive from it.
//
// This holds the layer's structure: its source and the type bits the source
// kind gives, blend and matte settings, the compositing pass, the layer
// styles, and the projected bounds. Masks and the drawing of the source,
// matte, collapsed pre-compositions and styles build on it.
class RenderAVLayer : public RenderLayer {
public:
    explicit RenderAVLayer(RenderComp* comp);
    // The copy shows a duplicate of other's source, made by the renderer.
    RenderAVLayer(const RenderAVLayer& other);
    // The copy shares other's source.
    explicit RenderAVLayer(RenderAVLayer* other);
    ~RenderAVLayer() override;

    // ---- RenderPass ----
    void contentLoaded() override;
    void unprepare() override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    GLTexture getOutputTexture() override;
    GLTexture getSourceTexture() override;
    bool hasAnimation() override;
    // ---- RenderLayer ----
    bool layerHasContent() const override;
    void setParentComp(RenderComp* comp) override;

    void setAVSource(AVSource* source);
    void setSourceID(const std::string& id, bool attach);
    const std::string& sourceID() const { return mSourceID; }
    void removeSource();
    // The attached source when it still answers to the id, else the
    // renderer's source of that id (kept, not registered as a user).
    AVSource* layerSource();

    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const { return mBlendMode; }
    void setMatteType(TrackMatteType type);
    TrackMatteType matteType() const { return mMatteType; }
    // The next layer of the composition when a matte type is set, unless it
    // is a camera or is marked never to serve as a matte.
    RenderLayer* matteLayer() const;

    CompositeRenderPass* compositeRenderPass() const { return mCompositePass; }
    // Set by the composition around one draw: the layer is blended straight
    // into the bound destination, whose opaque picture lies beneath.
    void setBlendInPlace(bool inPlace) { mBlendInPlace = inPlace; }
    // Whether this layer may be: a plain 2D layer, Normal, without matte,
    // mask-free or masked, no effects, styles or adjustment.
    bool canBlendInPlace();
    // Mask enabled and present.
    bool hasMask() const;
    unsigned long numberLayerStyle() const { return mLayerStyles.size(); }
    const std::vector<RenderLayerStyle*>& layerStyles() const { return mLayerStyles; }
    GLTexture getPureSourceTexture();
    virtual bool isBareLayer() const { return false; }

    // ---- drawing (RenderAVLayerDraw.cpp) ----
    void prepareForFrame(const TimeUnit& time) override;
    // Source, mask, effect chain, collapse pre-pass, matte and styles, then
    // the compositing pass onto the bound destination; background is the
    // composition's picture below this layer.
    void drawSelf(GLTexture background, const TimeUnit& time) override;
    // Matte, base, source update and style passes; with drawMask the mask
    // is drawn too.
    void prepareForFrameWithMask(const TimeUnit& time, bool drawMask);
    GLRenderDestination* startToDrawStyle(const TimeUnit& time);
    void endOfDrawStyle(GLRenderDestination* layerPicture, GLTexture background, const TimeUnit& time);
    void useOITLastDepthTexture(unsigned id);
    // Layers for which this holds draw on their own, not in a 3D batch.
    bool break3DDepthTest();
    // The source times (by source id) this layer needs at composition time
    // t: its matte's first, then its source's, then its effects'.
    virtual void generateSourceTime(const TimeUnit& t, std::map<std::string, std::vector<double>>& times);

    // ---- mask (RenderAVLayerDraw.cpp) ----
    void setMaskShapeInverse(bool inverse);
    void setMaskShapeTransform(const Affine& transform);
    MaskRender* getMaskRender() const { return mMask; }
    void removeMaskRender();
    void setMaskShapeData(const std::vector<Shape*>& shapes, bool inverse);

    // Projected bounds (RenderAVLayerBounds.cpp).
    Vec2 getLimitDistanceToCamera(const TimeUnit& t, bool finalSize);
    void getLayerTightBoundingBox(long frame, Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, bool scaled);
    void getLayerTightBoundingBox(Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, bool scaled);
    bool isPointInLayerTightBoundingBox(long frame, const Vec2& point, bool scaled);
    bool isPointInLayerTightBoundingBox(const Vec2& point, bool scaled);
    Rect getLayerBoundingBox(bool scaled);

protected:
    // Set once a source past the largest side has been logged for this layer.
    mutable bool mOversizeLogged = false;
    void copyLayerStyles(const RenderAVLayer& other);
    void readLayerStyles(const rapidjson::Value& records, Config* config);
    // Drawing state kept across frames (RenderAVLayerDraw.cpp).
    void readMask(const rapidjson::Value& value, Config* config);
    void copyMask(const RenderAVLayer& other);
    void unprepareDrawing();
    void deleteDrawing();
    // The composition the mask is built on: an adjustment layer's works on
    // the composition's picture.
    RenderLayer* maskOwner();
    void setUpMatte(RenderLayer* matte);
    void setUpPlacement(CompositeRenderPass* pass, bool withTransform);

    AVSource* mSource = nullptr;
    std::string mSourceID;
    BlendMode mBlendMode = BlendModeNormal;
    TrackMatteType mMatteType = TrackMatteNone;
    CompositeRenderPass* mCompositePass;
    std::vector<RenderLayerStyle*> mLayerStyles;
    GLTexture mMatteTexture;
    GLRenderDestination* mMatteDestination = nullptr;
    CompositeRenderPass* mCollapsePass = nullptr;
    MaskRender* mMask = nullptr;
    bool mBlendInPlace = false;
    AEBlendPass* mStyleBlendPass = nullptr;
    AEBlendPass2* mStyleCopyPass = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
