/*
 * Places a layer in its composition's time and space and runs its picture through a chain of
 * effects. Each frame prepareForFrame puts the size back to the ungrown base, drawSelf feeds each
 * valid effect the output of the valid one before it, and getOutputTexture hands out the last
 * result. mSizeExtend is shared with the effects: they size their destinations from it, and growth
 * recorded there shifts the layer's matrix. Times are converted in two steps, from composition to
 * local and from local to source. Editing the chain or a keyframe through the setters marks the
 * composition dirty.
 */
#include "engine/render/RenderLayer.h"

#include "core/Log.h"
#include "core/TimeRemapper.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderEffectManager.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShrinkPass.h"
#include "engine/render/TemplateJson.h"
#include "media/AVSource.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A stretch of this magnitude or less counts as zero: the layer is not visible and its source time
// is not divided.
const float kStretchEpsilon = 1e-6f;

TimeUnit zeroTime(RenderComp* comp) {
    return comp ? TimeUnit(int64_t(0), comp->frameRate()) : TimeUnit();
}

// An element that is not an integer, such as 12.5 or a string, also reads as 0, since GetInt may
// only be called on an int.
int intAt(const rapidjson::Value& array, rapidjson::SizeType i) {
    // A short "range" reads its missing elements as 0 instead of past the end.
    if (i >= array.Size() || !array[i].IsInt()) return 0;
    return array[i].GetInt();
}

} // namespace

RenderLayer::RenderLayer(RenderComp* comp, long type, bool useNewDestination)
    : RenderPass(comp, useNewDestination, 0, 0),
      mLayerID("add_new_layer_" + Unique::getUniqueCounter()),
      mStartTime(zeroTime(comp)),
      mInPoint(zeroTime(comp)),
      mDuration(zeroTime(comp)),
      mParentComp(comp),
      mLayerType(type) {}

// The copy gets its own remapper and its own effects, because the destructor deletes both. It
// stays attached to the same composition pointer and keeps the same layer ID. The size record and
// the shrink pass are not taken from the other layer.
RenderLayer::RenderLayer(const RenderLayer& other)
    : RenderPass(other),
      mLayerID(other.mLayerID),
      mUIKey(other.mUIKey),
      mExtraData(other.mExtraData),
      mStartTime(other.mStartTime),
      mInPoint(other.mInPoint),
      mDuration(other.mDuration),
      mEnabled(other.mEnabled),
      mStretch(other.mStretch),
      mTimeRemapper(other.mTimeRemapper ? new TimeRemapper(*other.mTimeRemapper) : nullptr),
      mLinkedLayerID(other.mLinkedLayerID),
      mCollapseCompName(other.mCollapseCompName),
      mCollapseLayerID(other.mCollapseLayerID),
      mParentComp(other.mParentComp),
      mLayerType(other.mLayerType),
      mResampleMode(other.mResampleMode),
      mCameraView(other.mCameraView),
      mLayerLocalTransform(other.mLayerLocalTransform),
      mLayerLocalAETransform(other.mLayerLocalAETransform),
      mTransformManager(other.mTransformManager),
      mEffectScale(other.mEffectScale) {
    for (RenderEffect* effect : other.mEffects) {
        RenderEffect* clone = RenderEffectManager::cloneEffect(effect, this);
        // An effect without a clone function is left out, so the copy's chain can be shorter than
        // the original's.
        if (clone) mEffects.push_back(clone);
    }
}

// The layer owns the effects in its chain. One taken out with removeEffect and destroy false is no
// longer deleted here and belongs to the caller.
RenderLayer::~RenderLayer() {
    delete mTimeRemapper;
    for (RenderEffect* effect : mEffects) delete effect;
    delete mShrinkPass;
}

void RenderLayer::setEffectScale(float scale) {
    // Only values strictly between 0 and 1 shrink the chain. Zero, negative values, NaN and
    // anything from 1 up all give 1, so later divisions by the scale are safe from zero.
    mEffectScale = scale > 0 && scale < 1 ? scale : 1.f;
}

Vec2i RenderLayer::effectSize() const {
    const Vec2i base = mSizeExtend.baseSize;
    if (mEffectScale >= 1) return base;
    // A base of 1001 x 500 at scale 0.5 gives 501 x 250, as lround rounds halves away from zero.
    // The lower bound of 1 keeps a thin layer from losing a side entirely.
    return Vec2i(std::max(1, static_cast<int>(std::lround(base.x * mEffectScale))),
                 std::max(1, static_cast<int>(std::lround(base.y * mEffectScale))));
}

// ---- identity, parent, composition ----

void RenderLayer::setLayerType(long bits, bool add) {
    // With add the bits are merged into the present type; without it they replace the whole mask.
    mLayerType = add ? (mLayerType | bits) : bits;
}

void RenderLayer::setEnabled(bool enabled) {
    mEnabled = enabled;
    markCompDirty();
}

// The sign sets the direction in which local time runs, the magnitude how slowly the source plays:
// 2 means half speed.
void RenderLayer::setStretch(double stretch) {
    mStretch = stretch;
    markCompDirty();
}

void RenderLayer::markCompDirty() {
    if (mParentComp) mParentComp->markContentDirty(true);
}

float RenderLayer::compWidth() const {
    return mParentComp ? static_cast<float>(mParentComp->width(false)) : 0.0f;
}

float RenderLayer::compHeight() const {
    return mParentComp ? static_cast<float>(mParentComp->height(false)) : 0.0f;
}

bool RenderLayer::layerHasContent() const {
    return (mLayerType & kTypeNull) == 0;
}

void RenderLayer::preparePropertyForFrame(const TimeUnit&) {}

GLFrameBufferManager* RenderLayer::frameBufferManager() {
    // The pass parent is the composition; the chain ends at the renderer.
    return parent() ? parent()->frameBufferManager() : nullptr;
}

RenderManager* RenderLayer::manager() {
    return parent() ? parent()->manager() : nullptr;
}

// The pointer is changed before marking, so it is the new composition that becomes dirty. The pass
// parent has to change with it, because manager() and frameBufferManager() go through that parent.
void RenderLayer::setParentComp(RenderComp* comp) {
    mParentComp = comp;
    setParent(comp);
    markCompDirty();
}

// Looked up by ID on each call, so no pointer to the linked layer is held that could outlive it.
RenderLayer* RenderLayer::linkedLayer() const {
    return mParentComp ? mParentComp->layer(mLinkedLayerID) : nullptr;
}

void RenderLayer::setCollapseID(const std::string& compName, const std::string& layerID) {
    mCollapseCompName = compName;
    mCollapseLayerID = layerID;
}

RenderLayer* RenderLayer::collapseCompLayer() {
    if (mCollapseCompName.empty()) return nullptr;
    RenderManager* renderer = manager();
    if (!renderer) return nullptr;
    // The renderer is a composition too, so its own name is tried before its list of compositions.
    RenderComp* comp = renderer->name() == mCollapseCompName ? renderer : renderer->comp(mCollapseCompName);
    return comp ? comp->layer(mCollapseLayerID) : nullptr;
}

bool RenderLayer::shouldCollapse() const {
    return isCollapse() && !mEffects.empty();
}

// ---- time ----

TimeUnit RenderLayer::layerStartTime() const {
    return mStartTime;
}

TimeUnit RenderLayer::layerInPoint() const {
    return mInPoint;
}

TimeUnit RenderLayer::layerOutPoint() const {
    return mInPoint + mDuration;
}

TimeUnit RenderLayer::layerDuration() const {
    return mDuration;
}

void RenderLayer::setLayerStartTime(const TimeUnit& time) {
    mStartTime.setTime(time.seconds());
}

void RenderLayer::setLayerInPoint(const TimeUnit& time) {
    mInPoint.setTime(time.seconds());
}

void RenderLayer::setLayerDuration(const TimeUnit& time) {
    mDuration.setTime(time.seconds());
}

// The duration stays as it is, so the out point moves by the same delta.
void RenderLayer::offsetLayerTime(const TimeUnit& delta) {
    setLayerStartTime(mStartTime + delta);
    setLayerInPoint(mInPoint + delta);
}

TimeUnit RenderLayer::currentLocalTime() {
    if (!mParentComp) return TimeUnit();
    return parentTimeToLocalTime(mParentComp->currentLocalTime());
}

bool RenderLayer::visibleAtCurrentTime() {
    return mParentComp && visibleAt(mParentComp->currentLocalTime());
}

// Only the sign of the stretch is applied here; the magnitude waits for localTimeToSourceTime.
// With a start of 2 s and a negative stretch, composition time 1 s is local time (1 - 2) * -1 = 1
// s, so local time grows towards earlier composition times.
TimeUnit RenderLayer::parentTimeToLocalTime(const TimeUnit& t) const {
    double fps = mParentComp ? mParentComp->frameRate() : t.fps();
    double sign = mStretch >= 0 ? 1.0 : -1.0;
    return TimeUnit((t.seconds() - mStartTime.seconds()) * sign, fps);
}

// Inverse of parentTimeToLocalTime, using the same sign: start 2 s, negative stretch and local
// time 1 s give 2 - 1 = 1 s again.
TimeUnit RenderLayer::localTimeToParentTime(const TimeUnit& t) const {
    double fps = mParentComp ? mParentComp->frameRate() : t.fps();
    double sign = mStretch >= 0 ? 1.0 : -1.0;
    return TimeUnit(mStartTime.seconds() + t.seconds() * sign, fps);
}

TimeUnit RenderLayer::localTimeToSourceTime(const TimeUnit& t) const {
    double fps = mParentComp ? mParentComp->frameRate() : t.fps();
    // A remapper replaces the stretch magnitude altogether; the two are not combined. Without one,
    // local time 4 s at stretch 2 or -2 is source time 2 s, the sign having been used up in the
    // step before.
    if (mTimeRemapper) return TimeUnit(mTimeRemapper->map2Seconds(t.seconds()), fps);
    double magnitude = std::fabs(mStretch);
    // A layer without stretch never shows; dividing by it would only make an
    // infinite time.
    if (static_cast<float>(magnitude) <= kStretchEpsilon) return TimeUnit(t.seconds(), fps);
    return TimeUnit(t.seconds() / magnitude, fps);
}

TimeUnit RenderLayer::parentTimeToSourceTime(const TimeUnit& t) const {
    return localTimeToSourceTime(parentTimeToLocalTime(t));
}

bool RenderLayer::visibleAt(const TimeUnit& t) const {
    if (static_cast<float>(std::fabs(mStretch)) <= kStretchEpsilon) return false;
    double a = mInPoint.seconds();
    double b = mInPoint.seconds() + mDuration.seconds();
    // A negative duration puts the out point before the in point, so the bounds are sorted: in
    // point 5 s and duration -2 s give 3 s to 5 s. The upper bound is excluded, which keeps two
    // layers placed end to end from both showing at the shared time.
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    return VeSecondsGEqualThan(t.seconds(), lo, true) && VeSecondsLessThan(t.seconds(), hi, true);
}

// Tells whether the source has a picture to offer at composition time t. Only sources with a
// running time can say no; still images, layers that are not audiovisual and layers with no source
// yet are usable throughout.
bool RenderLayer::usableAt(const TimeUnit& t) {
    if ((mLayerType & kTypeAV) == 0) return true;
    RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(this);
    AVSource* source = av ? av->layerSource() : nullptr;
    if (!source) return true;
    const AVSourceType kind = source->sourceType();
    const AVFileType file = source->fileType();
    bool timed = (kind == AVSourceType::File && file != AVFileType::None && file != AVFileType::Image) ||
                 kind == AVSourceType::Comp || kind == AVSourceType::CustomProvider;
    if (!timed) return true;
    double sign = mStretch >= 0 ? 1.0 : -1.0;
    double a = mStartTime.seconds();
    // The source runs away from the start point in the direction of the stretch: start 10 s, a 4 s
    // source and stretch -1 cover 6 s to 10 s.
    double b = a + source->sourceDuration().seconds() * sign;
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    return VeSecondsGEqualThan(t.seconds(), lo, true) && VeSecondsLessThan(t.seconds(), hi, true);
}

// The layer stores a copy, so the argument remains the caller's. Null takes the remapping away and
// brings the stretch back into use.
void RenderLayer::setTimeReMapper(const TimeRemapper* remapper) {
    delete mTimeRemapper;
    mTimeRemapper = remapper ? new TimeRemapper(*remapper) : nullptr;
}

// ---- effects ----

void RenderLayer::addEffect(RenderEffect* effect) {
    // An effect may be in the chain only once, as the destructor would otherwise delete it twice.
    // On success the layer takes ownership.
    if (!effect || std::find(mEffects.begin(), mEffects.end(), effect) != mEffects.end()) return;
    mEffects.push_back(effect);
    markCompDirty();
}

void RenderLayer::insertEffectAt(RenderEffect* effect, unsigned long index) {
    if (!effect || std::find(mEffects.begin(), mEffects.end(), effect) != mEffects.end()) return;
    // An index equal to the size is still a valid insert position and appends. Anything larger
    // would form an iterator beyond the end, so it goes to push_back.
    if (index <= mEffects.size()) {
        mEffects.insert(mEffects.begin() + static_cast<std::ptrdiff_t>(index), effect);
    } else {
        mEffects.push_back(effect);
    }
    markCompDirty();
}

void RenderLayer::removeEffect(RenderEffect* effect, bool destroy) {
    auto it = std::find(mEffects.begin(), mEffects.end(), effect);
    // An effect that is not in this chain is left untouched, even with destroy set, since this
    // layer does not own it.
    if (it == mEffects.end()) return;
    mEffects.erase(it);
    markCompDirty();
    if (destroy) delete effect;
}

unsigned long RenderLayer::numValidEffects() const {
    unsigned long count = 0;
    for (RenderEffect* effect : mEffects) {
        if (effect->isValid()) ++count;
    }
    return count;
}

RenderEffect* RenderLayer::getEffectByIndex(unsigned long index) const {
    return index < mEffects.size() ? mEffects[index] : nullptr;
}

// With several effects of the same name, the first in chain order is returned.
RenderEffect* RenderLayer::getEffectByName(const std::string& name) const {
    for (RenderEffect* effect : mEffects) {
        if (effect->matchName() == name) return effect;
    }
    return nullptr;
}

// ---- transform and keyframes ----

float RenderLayer::getAlpha(long frame) {
    float alpha = mTransformManager.alpha(frame);
    RenderLayer* collapse = collapseCompLayer();
    // Opacities multiply: 0.5 here and 0.5 on the collapsed composition's layer give 0.25. Both
    // are read at the same frame number.
    if (collapse) alpha *= collapse->transformManager()->alpha(frame);
    return alpha;
}

float RenderLayer::getCurrentAlpha() {
    return getAlpha(currentCompFrame());
}

long RenderLayer::currentCompFrame() const {
    return mParentComp ? static_cast<long>(mParentComp->currentLocalTime().frame(false)) : 0;
}

void RenderLayer::setAnchorAtTime(const Vec3& v, long frame) {
    mTransformManager.setAnchorAtTime(v, frame);
    markCompDirty();
}

void RenderLayer::setPositionAtTime(const Vec3& v, long frame) {
    mTransformManager.setPositionAtTime(v, frame);
    markCompDirty();
}

void RenderLayer::setScaleAtTime(const Vec3& v, long frame) {
    mTransformManager.setScaleAtTime(v, frame);
    markCompDirty();
}

void RenderLayer::setRotationAtTime(const Vec3& degrees, long frame) {
    mTransformManager.setRotationAtTime(degrees, frame);
    markCompDirty();
}

void RenderLayer::setAlphaAtTime(float alpha, long frame) {
    mTransformManager.setAlphaAtTime(alpha, frame);
    markCompDirty();
}

void RenderLayer::setTransformAtTime(const Vec3& anchor, const Vec3& position, const Vec3& rotation,
                                     const Vec3& scale, long frame) {
    TransformManager::TransformData* data = mTransformManager.createDataAtTime(frame);
    data->setAnchor(anchor);
    data->setPosition(position);
    data->setRotation(rotation);
    data->setScale(scale);
    markCompDirty();
}

// Either the record becomes the data at the layer's current local frame, or it is loaded as the
// transform as a whole.
void RenderLayer::applyNewTransform(const rapidjson::Value& record, bool atCurrentTime) {
    if (atCurrentTime) {
        mTransformManager.loadNewData(record, static_cast<long>(currentLocalTime().frame(false)));
    } else {
        mTransformManager.load(record, nullptr);
    }
    markCompDirty();
}

void RenderLayer::setLayerLocalAETransform(const Mat4& m) {
    // The matrix is kept in its 2D form because drawSelf applies the shifts of growing effects to
    // that form. The 3D one is derived from it and has to be refreshed whenever it changes.
    mLayerLocalAETransform = m;
    mLayerLocalTransform = TransformManager::ConvertCoordinateFrom2DTo3D(m, compWidth(), compHeight());
    markCompDirty();
}

// ---- JSON ----

void RenderLayer::loadFromJson(const rapidjson::Value& value, Config* config) {
    Vec3 anchorOffset;
    if (value.IsObject()) {
        const rapidjson::Value* v = TemplateJson::member(value, "anchor_offset");
        if (v && v->IsArray()) {
            anchorOffset = Vec3(TemplateJson::floatAt(*v, 0, 0), TemplateJson::floatAt(*v, 1, 0),
                                TemplateJson::floatAt(*v, 2, 0));
            mTransformManager.setAnchorOffset(anchorOffset);
        }
        TemplateJson::readString(value, "uuid", mLayerID);
        TemplateJson::readString(value, "ui_key", mUIKey);
        TemplateJson::readString(value, "ui_extra", mExtraData);
        int resample = 0;
        if (TemplateJson::readInt(value, "resample", resample)) {
            // The range is checked before the cast, so the mode only takes values of the
            // enumeration; a bad one leaves the present mode.
            if (resample >= LayerResamplePlain && resample <= LayerResampleBicubicBell) {
                mResampleMode = static_cast<LayerResampleMode>(resample);
            } else {
                androidLogE("Layer %s: unknown resample mode %d ignored", mLayerID.c_str(), resample);
            }
        }
        TemplateJson::readString(value, "parent", mLinkedLayerID);
        TemplateJson::readBool(value, "enabled", mEnabled);
        TemplateJson::readDouble(value, "stretch", mStretch);
        if ((v = TemplateJson::member(value, "range")) && v->IsArray()) readRange(*v);
        // The transform is either written inline as an object or given as the name of a data file,
        // which can be resolved only with a config.
        if ((v = TemplateJson::member(value, "transform"))) {
            if (v->IsObject()) {
                mTransformManager.load(*v, nullptr);
            } else if (v->IsString() && config) {
                mTransformManager.load(config->dataFile(v->GetString()), nullptr);
            }
        }
        if ((v = TemplateJson::member(value, "remap"))) readRemap(*v, config);
        if ((v = TemplateJson::member(value, "local")) && v->IsArray() && v->Size() == 16) {
            float m[16];
            bool numbers = true;
            for (rapidjson::SizeType i = 0; i < 16; ++i) {
                numbers = numbers && (*v)[i].IsNumber();
                // Once one element is not a number the flag stays false and the remaining elements
                // are filled with 0, since GetFloat may not be called on other types. The matrix
                // is then dropped as a whole rather than half applied.
                m[i] = numbers ? (*v)[i].GetFloat() : 0.0f;
            }
            if (numbers) setLayerLocalAETransform(Mat4(m, true));
        }
        // Read last, so that the effects are created for a layer whose range, transform and
        // remapping have already been read.
        if ((v = TemplateJson::member(value, "effects")) && v->IsArray()) readEffects(*v, config);
    }
    if (mLayerType != 8) mTransformManager.removeAnchorOffsetFrameData(anchorOffset);
}

// Two elements mean start and duration, with the in point at the start; otherwise they are start,
// in point, duration and an optional frame rate. At 25 frames per second, [10, 50] starts and
// enters at 0.4 s and lasts 2 s, while [0, 25, 50] starts at 0, enters at 1 s and lasts 2 s.
void RenderLayer::readRange(const rapidjson::Value& range) {
    double fps = mParentComp ? mParentComp->frameRate() : 0.0;
    RenderManager* renderer = manager();
    if (range.Size() == 2) {
        if (fps == 0 && renderer) fps = renderer->frameRate();
    } else {
        // The composition's rate has priority. The rate in the range counts only when that is 0,
        // and the renderer's comes last.
        if (fps == 0 && range.Size() == 4 && range[3].IsNumber()) fps = range[3].GetDouble();
        if (fps == 0 && renderer) fps = renderer->frameRate();
    }
    // Written as a negation so that NaN is rejected along with zero and negative rates. The three
    // times then keep their earlier values.
    if (!(fps > 0)) {
        androidLogE("Layer %s has a range but no frame rate", mLayerID.c_str());
        return;
    }
    if (range.Size() == 2) {
        mStartTime.set(intAt(range, 0), fps);
        mInPoint.set(intAt(range, 0), fps);
        mDuration.set(intAt(range, 1), fps);
    } else {
        mStartTime.set(intAt(range, 0), fps);
        mInPoint.set(intAt(range, 1), fps);
        mDuration.set(intAt(range, 2), fps);
    }
}

void RenderLayer::readRemap(const rapidjson::Value& remap, Config* config) {
    double fps = mParentComp ? mParentComp->frameRate() : 0.0;
    if (remap.IsString()) {
        if (!config) return;
        rapidjson::Document doc;
        if (!TemplateJson::readDataFile(config->dataFile(remap.GetString()), doc) || !doc.IsObject()) return;
        // The old remapper is deleted only after the file has been read and found to be an object,
        // so an unreadable file leaves the present mapping in place.
        delete mTimeRemapper;
        mTimeRemapper = new TimeRemapper(fps);
        mTimeRemapper->updateAnimationData(doc, this);
    } else if (remap.IsNumber()) {
        delete mTimeRemapper;
        mTimeRemapper = new TimeRemapper(fps);
        // A plain number is handed over as a list holding that single time.
        std::vector<double> times(1, remap.GetDouble());
        mTimeRemapper->updateAnimationData(times, 0);
    }
}

void RenderLayer::readEffects(const rapidjson::Value& effects, Config* config) {
    for (const rapidjson::Value& record : effects.GetArray()) {
        std::string name;
        if (!TemplateJson::readString(record, "name", name)) continue;
        RenderEffect* effect = RenderEffectManager::createEffect(name, this);
        // A record without a name or with an unregistered one is skipped, and the others keep
        // their order in the chain.
        if (!effect) continue;
        effect->loadFromJson(record, config);
        addEffect(effect);
    }
}

// ---- frame step ----

void RenderLayer::prepareForFrame(const TimeUnit& time) {
    RenderPass::prepareForFrame(time);
    LayerSizeExtendData& d = mSizeExtend;
    if (mEffects.empty()) {
        // Without effects nothing else in the frame step fills the size, so it is taken from the
        // base once, while it is still zero.
        if (!d.baseSize.isZero() && d.size.isZero()) {
            d.size = d.baseSize;
            d.inputSize = d.baseSize;
            d.offset = Vec2();
            d.stepOffset = Vec2();
        }
    } else if (d.baseSize.x >= 1 && d.baseSize.y >= 1) {
        // drawSelf left the grown size in width and height on the frame before, so the layer's own
        // size is put back.
        setWidth(d.baseSize.x);
        setHeight(d.baseSize.y);
    }
}

// The texture argument is the input only for adjustment and collapse layers; other layers start
// their chain from getSourceTexture(). With no valid effect nothing is touched, and
// getOutputTexture falls back to the pass's own picture.
void RenderLayer::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (mEffects.empty() || numValidEffects() == 0) return;
    Driver::GL()->glDisable(GL_DEPTH_TEST);
    LayerSizeExtendData& d = mSizeExtend;

    if (mLayerType & (kTypeAdjustment | kTypeCollapse)) {
        // These layers work on the composition's picture, at its size.
        int w = width(false);
        int h = height(false);
        Vec2i compSize(static_cast<int>(compWidth()), static_cast<int>(compHeight()));
        setWidth(compSize.x);
        setHeight(compSize.y);
        // Has to be set before the effects draw, because each one sizes its destination from this
        // record.
        d.size = d.inputSize = d.baseSize = compSize;
        d.offset = d.stepOffset = Vec2();
        RenderEffect* previous = nullptr;
        for (RenderEffect* effect : mEffects) {
            if (!effect->isValid()) continue;
            effect->draw(previous ? previous->getOutputTexture() : texture, time);
            // Only effects that drew become the next input, so an invalid one is bypassed without
            // breaking the chain.
            previous = effect;
        }
        // The composition's size applied only while the chain ran; the layer gets its own size
        // back.
        setWidth(w);
        setHeight(h);
        d.size = d.inputSize = d.baseSize = Vec2i(w, h);
        d.offset = d.stepOffset = Vec2();
        return;
    }

    // Undo the shift the chain left last frame, so the chain starts from the
    // loaded matrix again.
    mLayerLocalAETransform.translate(d.offset.x, d.offset.y, 0);
    mLayerLocalTransform = TransformManager::ConvertCoordinateFrom2DTo3D(mLayerLocalAETransform, 0, 0);
    // With an effect scale the chain works in its smaller pixels throughout;
    // sizes and shifts go back to layer pixels at the end.
    const float k = mEffectScale;
    // Equal to the base size when the scale is 1, in which case the shrinking below is skipped.
    const Vec2i working = effectSize();
    d.size = d.inputSize = working;
    d.offset = d.stepOffset = Vec2();
    setWidth(working.x);
    setHeight(working.y);
    GLTexture input = getSourceTexture();
    if (working != d.baseSize) {
        // Created on first need and kept for later frames; the destructor deletes it.
        if (!mShrinkPass) mShrinkPass = new ShrinkPass(this);
        RenderManager* renderer = manager();
        auto scaled = [renderer](Vec2i size) {
            return renderer ? renderer->getSettings()->convertByResolutionRatio(size) : size;
        };
        // Textures exist at preview size, so both sizes are converted first. A 1000 x 500 layer at
        // effect scale 0.5 goes from 500 x 250 to 250 x 125 pixels if the preview halves sizes.
        input = mShrinkPass->shrink(input, scaled(d.baseSize), scaled(working));
    }
    RenderEffect* previous = nullptr;
    for (RenderEffect* effect : mEffects) {
        if (!effect->isValid()) continue;
        // Cleared for each effect so that the shift below covers this effect's growth alone and
        // not that of the ones before.
        d.stepOffset = Vec2();
        effect->draw(previous ? previous->getOutputTexture() : input, time);
        if (d.size != d.inputSize) {
            // Growth to the left or top moves the picture's origin, so the matrix moves back by
            // the same amount to keep the original pixels in place. Dividing by the scale returns
            // to layer pixels: a step of (10, 10) at 0.5 shifts by (-20, -20).
            mLayerLocalAETransform.translate(-d.stepOffset.x / k, -d.stepOffset.y / k, 0);
            mLayerLocalTransform = TransformManager::ConvertCoordinateFrom2DTo3D(mLayerLocalAETransform, 0, 0);
            // The grown size is the next effect's input size, so the comparison above detects only
            // new growth.
            d.inputSize = d.size;
        }
        previous = effect;
    }
    if (working != d.baseSize) {
        // A chain that ended at 520 x 270 working pixels with scale 0.5 gives a layer size of 1040
        // x 540.
        d.size = d.inputSize = Vec2i(static_cast<int>(std::lround(d.size.x / k)), static_cast<int>(std::lround(d.size.y / k)));
    }
    setWidth(d.size.x);
    setHeight(d.size.y);
}

GLTexture RenderLayer::getOutputTexture() {
    // Searched from the end, because the last valid effect holds the finished picture.
    for (auto it = mEffects.rbegin(); it != mEffects.rend(); ++it) {
        if ((*it)->isValid()) return (*it)->getOutputTexture();
    }
    return RenderPass::getOutputTexture();
}

// Predicts the size and matrix the chain will end with at time t, without drawing. It works on a
// copy of the size record and on out, so the layer's own state does not change. The shift left by
// the last draw is taken out first, and the sizes start again from the base.
LayerSizeExtendData RenderLayer::calculateFinalSize(const TimeUnit& t, Mat4& out) {
    out = mLayerLocalAETransform;
    out.translate(mSizeExtend.offset.x, mSizeExtend.offset.y, 0);
    LayerSizeExtendData result = mSizeExtend;
    result.size = result.inputSize = mSizeExtend.baseSize;
    result.offset = result.stepOffset = Vec2();
    for (RenderEffect* effect : mEffects) {
        if (!effect->isValid()) continue;
        result.stepOffset = Vec2();
        effect->willExtendLayerSize(result, effect->parameterFrame(t));
        // Growth is recognised by comparing sizes, as in drawSelf; the return value of
        // willExtendLayerSize is not used.
        if (result.size != result.inputSize) {
            out.translate(-result.stepOffset.x, -result.stepOffset.y, 0);
            result.inputSize = result.size;
        }
    }
    return result;
}

bool RenderLayer::hasAnimation() {
    for (RenderEffect* effect : mEffects) {
        if (effect->hasAnimation()) return true;
    }
    // A single transform entry is a constant; movement takes at least two.
    return mTransformManager.transforms().size() > 1;
}

// The effects and the shrink pass are held by the layer itself, so the call has to be passed on to
// them. The objects stay in place for a later frame.
void RenderLayer::unprepare() {
    mTransformManager.unprepare();
    if (mShrinkPass) mShrinkPass->unprepare();
    for (RenderEffect* effect : mEffects) effect->unprepare();
    RenderPass::unprepare();
}

void RenderLayer::contentLoaded() {
    for (RenderEffect* effect : mEffects) effect->contentLoaded();
}

} // namespace Core
} // namespace ZKVideoEngine
