#pragma once

#include "core/Mat4.h"
#include "core/TimeUnit.h"
#include "core/Vec3.h"
#include "engine/render/CoordinateSystemMode.h"
#include "engine/render/LayerResampleMode.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderPass.h"
#include "engine/render/TransformManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLFrameBufferManager;
class RenderComp;
class RenderEffect;
class RenderManager;
class ShrinkPass;
class TimeRemapper;

// Base of every layer of a composition: its identity, kind bits, place in the
// composition's time, per-frame transform with a parent layer, local matrix
// and effect chain. A layer is a render pass whose pass parent is its
// composition; it draws into whatever destination its caller has bound.
class RenderLayer : public RenderPass {
public:
    static const int64_t kTypeAV = 0x1;
    static const int64_t kTypeNoTrackMatte = 0x2;
    static const int64_t kTypeCamera = 0x4;
    static const int64_t kTypeTextSource = 0x8;
    static const int64_t kTypeSolidSource = 0x40;
    static const int64_t kTypeStillSource = 0x80;
    static const int64_t kTypeAdjustment = 0x200;
    static const int64_t kTypeNull = 0x400;
    static const int64_t kTypePreCompSource = 0x1000;
    static const int64_t kTypeSequenceSource = 0x4000;
    static const int64_t kTypeVideoSource = 0x8000;
    static const int64_t kType3D = 0x10000;
    static const int64_t kTypeCollapse = 0x20000;

    RenderLayer(RenderComp* comp, long type, bool useNewDestination);
    RenderLayer(const RenderLayer& other);
    ~RenderLayer() override;

    // ---- RenderPass ----
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void contentLoaded() override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    GLTexture getOutputTexture() override;
    bool hasAnimation() override;

    // ---- added ----
    virtual bool layerHasContent() const;
    // A hook for owners that drive layer properties per frame.
    virtual void preparePropertyForFrame(const TimeUnit& time);
    virtual TimeUnit layerStartTime() const;
    virtual TimeUnit layerInPoint() const;
    virtual TimeUnit layerOutPoint() const;
    virtual TimeUnit layerDuration() const;
    virtual void setLayerStartTime(const TimeUnit& time);
    virtual void setLayerInPoint(const TimeUnit& time);
    virtual void setLayerDuration(const TimeUnit& time);
    virtual void offsetLayerTime(const TimeUnit& delta);
    virtual TimeUnit currentLocalTime();
    virtual bool visibleAtCurrentTime();
    virtual GLFrameBufferManager* frameBufferManager();
    virtual void setParentComp(RenderComp* comp);
    virtual RenderManager* manager();

    // Identity and type.
    const std::string& layerID() const { return mLayerID; }
    const std::string& uiKey() const { return mUIKey; }
    void setUIKey(const std::string& key) { mUIKey = key; }
    const std::string& extraData() const { return mExtraData; }
    int64_t layerType() const { return mLayerType; }
    // add true ORs the bits into the set; false replaces the set.
    void setLayerType(long bits, bool add);
    bool is3D() const { return (mLayerType & kType3D) != 0; }
    bool isCollapse() const { return (mLayerType & kTypeCollapse) != 0; }
    bool isAdjustmentLayer() const { return (mLayerType & kTypeAdjustment) != 0; }
    LayerResampleMode resampleMode() const { return mResampleMode; }
    void setResampleMode(LayerResampleMode mode) { mResampleMode = mode; }
    // The effects run at this share of the layer's size (0 < scale <= 1), for
    // a layer shown much smaller than its source: the source is drawn down
    // first and the chain's picture is stretched back over the layer.
    void setEffectScale(float scale);
    float effectScale() const { return mEffectScale; }
    bool enabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    RenderComp* parentComp() const { return mParentComp; }
    double stretch() const { return mStretch; }
    void setStretch(double stretch);

    // Parent layer and collapse.
    const std::string& linkedLayerID() const { return mLinkedLayerID; }
    void setLinkedLayerID(const std::string& id) { mLinkedLayerID = id; }
    RenderLayer* linkedLayer() const;
    void setCollapseID(const std::string& compName, const std::string& layerID);
    const std::string& collapseCompName() const { return mCollapseCompName; }
    const std::string& collapseCompLayerID() const { return mCollapseLayerID; }
    RenderLayer* collapseCompLayer();
    bool shouldCollapse() const;

    // Time. Every result is at the parent composition's frame rate.
    TimeUnit localTimeToParentTime(const TimeUnit& t) const;
    TimeUnit localTimeToSourceTime(const TimeUnit& t) const;
    TimeUnit parentTimeToLocalTime(const TimeUnit& t) const;
    TimeUnit parentTimeToSourceTime(const TimeUnit& t) const;
    bool visibleAt(const TimeUnit& t) const;
    bool usableAt(const TimeUnit& t);
    // The remapper is copied; the caller keeps its own.
    void setTimeReMapper(const TimeRemapper* remapper);
    TimeRemapper* getTimeRemapper() const { return mTimeRemapper; }

    // Effects; the layer owns the effects in its chain.
    void addEffect(RenderEffect* effect);
    void insertEffectAt(RenderEffect* effect, unsigned long index);
    void removeEffect(RenderEffect* effect, bool destroy);
    unsigned long numEffects() const { return mEffects.size(); }
    unsigned long numValidEffects() const;
    RenderEffect* getEffectByIndex(unsigned long index) const;
    RenderEffect* getEffectByName(const std::string& name) const;

    // Transform and keyframes.
    TransformManager* transformManager() { return &mTransformManager; }
    Vec3 getAnchor(long frame) const { return mTransformManager.anchor(frame); }
    Vec3 getPosition(long frame) const { return mTransformManager.position(frame); }
    Vec3 getScale(long frame) const { return mTransformManager.scale(frame); }
    Vec3 getRotation(long frame) const { return mTransformManager.rotation(frame); }
    float getAlpha(long frame);
    float getCurrentAlpha();
    void setAnchorAtTime(const Vec3& v, long frame);
    void setPositionAtTime(const Vec3& v, long frame);
    void setScaleAtTime(const Vec3& v, long frame);
    void setRotationAtTime(const Vec3& degrees, long frame);
    void setAlphaAtTime(float alpha, long frame);
    void setTransformAtTime(const Vec3& anchor, const Vec3& position, const Vec3& rotation, const Vec3& scale,
                            long frame);
    void applyNewTransform(const rapidjson::Value& record, bool atCurrentTime);

    // Local matrices.
    void setLayerLocalAETransform(const Mat4& m);
    const Mat4& getLayerLocalTransform() const { return mLayerLocalTransform; }
    const Mat4& getLayerLocalAETransform() const { return mLayerLocalAETransform; }

    // Local and world transforms (RenderLayerTransform.cpp). Parents are
    // always evaluated without their anchor offset; "scaled" converts to
    // preview size.
    Mat4 getTransformInternal(long frame, bool withAnchorOffset);
    Mat4 getTransform2dInternal(long frame, bool withAnchorOffset);
    Mat4 getAETransformInternal(long frame, bool withAnchorOffset);
    Mat4 getAETransform2dInternal(long frame, bool withAnchorOffset);
    Mat4 getCurrentWorldTransformInternal(bool withAnchorOffset);
    Mat4 getCurrentWorldTransform2dInternal(bool withAnchorOffset);
    Mat4 getCurrentWorldAETransformInternal(bool withAnchorOffset);
    Mat4 getCurrentWorldAETransform2dInternal(bool withAnchorOffset);
    Mat4 getWorldTransformNoCollapseInternal(long frame, bool withAnchorOffset);
    Mat4 getWorldTransformNoCollapse2dInternal(long frame, bool withAnchorOffset);
    Mat4 getWorldAETransformNoCollapseInternal(long frame, bool withAnchorOffset);
    Mat4 getWorldAETransformNoCollapse2dInternal(long frame, bool withAnchorOffset);
    Mat4 getTransform(long frame, bool scaled);
    Mat4 getAETransform(long frame, bool scaled);
    Mat4 getCurrentWorldTransform(bool scaled);
    Mat4 getCurrentWorldAETransform(bool scaled);
    Mat4 getWorldTransformNoCollapse(long frame, bool scaled);
    Mat4 getWorldAETransformNoCollapse(long frame, bool scaled);
    Mat4 getWorldAETransformNoCollapse2d(long frame, bool scaled);
    Vec3 localPointToCompPoint(const Vec3& point, CoordinateSystemMode mode, long frame);
    Vec3 compPointToLocalPoint(const Vec3& point, CoordinateSystemMode mode, long frame);

    // Size bookkeeping of the effect chain.
    LayerSizeExtendData& layerSizeExtendData() { return mSizeExtend; }
    // Predicts the chain's growth at t without drawing: out is the local AE
    // matrix the chain would leave. The layer is not changed.
    LayerSizeExtendData calculateFinalSize(const TimeUnit& t, Mat4& out);

    bool cameraView() const { return mCameraView; }

protected:
    void markCompDirty();
    // The composition's size as floats, 0 without one.
    float compWidth() const;
    float compHeight() const;

    std::string mLayerID;
    std::string mUIKey;
    std::string mExtraData;
    TimeUnit mStartTime;
    TimeUnit mInPoint;
    TimeUnit mDuration;
    bool mEnabled = true;
    double mStretch = 1.0;
    TimeRemapper* mTimeRemapper = nullptr;
    std::string mLinkedLayerID;
    std::string mCollapseCompName;
    std::string mCollapseLayerID;
    RenderComp* mParentComp;
    int64_t mLayerType;
    LayerResampleMode mResampleMode = LayerResamplePlain;
    bool mCameraView = false;
    Mat4 mLayerLocalTransform;
    Mat4 mLayerLocalAETransform;
    LayerSizeExtendData mSizeExtend;
    TransformManager mTransformManager;
    std::vector<RenderEffect*> mEffects;
    float mEffectScale = 1.f;

private:
    // The layer's size the effects run at (the base size but for an effect scale).
    Vec2i effectSize() const;
    ShrinkPass* mShrinkPass = nullptr;
    enum class WorldForm { GL, GL2D, AE, AE2D };
    enum class WorldFrame { Current, Given };
    Mat4 localForm(WorldForm form, long frame, bool withAnchorOffset);
    Mat4 worldForm(WorldForm form, WorldFrame when, long frame, bool withAnchorOffset, int depth);
    Mat4 cameraViewFromAE(const Mat4& ae) const;
    Mat4 toPreviewSize(const Mat4& m, bool isAE);
    long currentCompFrame() const;
    void readRange(const rapidjson::Value& range);
    void readRemap(const rapidjson::Value& remap, Config* config);
    void readEffects(const rapidjson::Value& effects, Config* config);

    bool mParentCycleLogged = false;
};

} // namespace Core
} // namespace ZKVideoEngine
