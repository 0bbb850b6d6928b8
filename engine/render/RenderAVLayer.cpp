/*
 * Ties a layer to the media source it shows and takes its size, kind bits and, if unset, its
 * duration from it. Loading from JSON only notes the source's ID; contentLoaded() looks it up
 * through the manager and attaches it with setAVSource(). Every change of source signs the layer
 * off the old one and on to the new one, which keeps the source from being swept as unused. When
 * drawn, the layer offers its own output, else the masked picture, else the bare source texture.
 */
#include "engine/render/RenderAVLayer.h"

#include "core/Log.h"
#include "engine/render/CompositeRenderPass.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "engine/render/RenderManager.h"
#include "engine/render/TemplateJson.h"
#include "media/AVSource.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const int kLastBlendMode = 28;
// The bits setAVSource() clears before it sets those of the new source; kTypeAV is not among them.
const long kSourceKindBits = RenderLayer::kTypeTextSource | RenderLayer::kTypeSolidSource |
                             RenderLayer::kTypeStillSource | RenderLayer::kTypePreCompSource |
                             RenderLayer::kTypeSequenceSource | RenderLayer::kTypeVideoSource;
const int kLastMatteType = 4;

} // namespace

RenderAVLayer::RenderAVLayer(RenderComp* comp)
    : RenderLayer(comp, kTypeAV, false),
      mCompositePass(new CompositeRenderPass(this, BlendModeNormal, TrackMatteNone, 0, 0, false)) {}

// Copying by reference gives the new layer a source of its own, duplicated under a new ID. If no
// duplicate is made, the old ID stays and layerSource() can still look it up.
RenderAVLayer::RenderAVLayer(const RenderAVLayer& other)
    : RenderLayer(other),
      mSourceID(other.mSourceID),
      mBlendMode(other.mBlendMode),
      mMatteType(other.mMatteType),
      mCompositePass(new CompositeRenderPass(this, other.mBlendMode, other.mMatteType, 0, 0, false)) {
    RenderManager* renderer = manager();
    if (other.mSource && renderer) {
        std::string id = renderer->duplicateSource(other.mSourceID);
        if (!id.empty()) setAVSource(renderer->source(id));
    }
    copyLayerStyles(other);
    copyMask(other);
}

// Copying by pointer shares the source instead: the same ID is looked up and this layer signs on
// as a further user. The argument's type alone picks between the two constructors.
RenderAVLayer::RenderAVLayer(RenderAVLayer* other)
    : RenderLayer(*other),
      mSourceID(other->mSourceID),
      mBlendMode(other->mBlendMode),
      mMatteType(other->mMatteType),
      mCompositePass(new CompositeRenderPass(this, other->mBlendMode, other->mMatteType, 0, 0, false)) {
    RenderManager* renderer = manager();
    if (renderer) setAVSource(renderer->source(mSourceID));
    copyLayerStyles(*other);
    copyMask(*other);
}

RenderAVLayer::~RenderAVLayer() {
    // The layer does not own its source, so it only signs off; the composite pass and the styles
    // are its own to delete.
    if (mSource) mSource->unuseThisSource(this);
    deleteDrawing();
    delete mCompositePass;
    for (RenderLayerStyle* style : mLayerStyles) delete style;
}

void RenderAVLayer::copyLayerStyles(const RenderAVLayer& other) {
    for (RenderLayerStyle* style : other.mLayerStyles) {
        RenderLayerStyle* clone = RenderLayerStyleManager::cloneLayerStyle(style, this);
        // A style that cannot be cloned is left out of the copy.
        if (clone) mLayerStyles.push_back(clone);
    }
}

// ---- source ----

void RenderAVLayer::setAVSource(AVSource* source) {
    markCompDirty();
    // Signing off first keeps use and unuse paired even when the same source is set again.
    if (mSource) mSource->unuseThisSource(this);
    mSource = source;
    // The kind bits describe the source shown now: a swapped source must not
    // leave the old kind behind (a layer both video and still at once).
    setLayerType(mLayerType & ~kSourceKindBits, false);
    if (!source) {
        // Passing null also forgets the ID, so layerSource() cannot bring the old source back.
        mSourceID.clear();
        setLayerType(kTypeAV, true);
        return;
    }
    // The ID follows the source's key, which is what layerSource() compares to tell whether its
    // pointer is current.
    mSourceID = source->key();
    setWidth(source->width(false));
    setHeight(source->height(false));
    mSizeExtend.baseSize = Vec2i(source->width(false), source->height(false));
    source->useThisSource(this);

    // A file type or source type not handled below leaves the layer with the plain kTypeAV.
    long bits = kTypeAV;
    switch (source->sourceType()) {
    case AVSourceType::File:
        if (source->fileType() == AVFileType::Image) bits = kTypeAV | kTypeStillSource;
        else if (source->fileType() == AVFileType::Video) bits = kTypeAV | kTypeVideoSource;
        else if (source->fileType() == AVFileType::ImageSequence) bits = kTypeAV | kTypeSequenceSource;
        break;
    case AVSourceType::CustomProvider:
        // Frames from a custom provider are treated as video.
        bits = kTypeAV | kTypeVideoSource;
        break;
    case AVSourceType::Comp: {
        bits = kTypeAV | kTypePreCompSource;
        RenderComp* nested = source->sourceComp();
        if (isCollapse() && nested && mParentComp) {
            // A collapsed pre-composition draws at the size of the
            // composition it is drawn into, its layers placed through this one.
            nested->setCompSize(mParentComp->width(false), mParentComp->height(false));
            for (RenderLayer* layer : nested->layers()) layer->setCollapseID(mParentComp->name(), layerID());
        }
        break;
    }
    case AVSourceType::Solid:
        bits = kTypeAV | kTypeSolidSource;
        break;
    case AVSourceType::Text:
        bits = kTypeAV | kTypeTextSource;
        break;
    default:
        break;
    }
    setLayerType(bits, true);
    // Zero means no duration was set. A layer at 0 s given a 5 s source becomes 5 s long, and a
    // later 8 s source leaves it at 5.
    if (mDuration.seconds() == 0) mDuration.setTime(source->sourceDuration().seconds());
}

void RenderAVLayer::setSourceID(const std::string& id, bool attach) {
    mSourceID = id;
    // Without attach only the ID changes. The old source stays attached until layerSource() or
    // contentLoaded() resolves the new ID.
    if (!attach) return;
    RenderManager* renderer = manager();
    // An ID the manager does not know ends up as null here, which clears the ID again.
    setAVSource(renderer ? renderer->source(id) : nullptr);
}

void RenderAVLayer::removeSource() {
    if (mSource) mSource->unuseThisSource(this);
    mSource = nullptr;
    mSourceID.clear();
    markCompDirty();
}

AVSource* RenderAVLayer::layerSource() {
    // The pointer is current while its key equals the ID. After setSourceID(id, false) the two
    // differ and the lookup below runs.
    if (mSource && mSource->key() == mSourceID) return mSource;
    RenderManager* renderer = manager();
    AVSource* found = renderer ? renderer->source(mSourceID) : nullptr;
    // A source the layer keeps is one it uses: unregistered, the sweep of
    // unused sources would delete it under the layer.
    if (found != mSource) {
        if (mSource) mSource->unuseThisSource(this);
        if (found) found->useThisSource(this);
    }
    // Only the pointer and the registration change here; size, kind bits and duration are set in
    // setAVSource().
    mSource = found;
    return mSource;
}

// ---- settings ----

void RenderAVLayer::setBlendMode(BlendMode mode) {
    // The mode is held twice: the copy constructors read the member, the composite pass draws with
    // its own. Both must change together, as with the matte type below.
    mBlendMode = mode;
    mCompositePass->setBlendMode(mode);
}

void RenderAVLayer::setMatteType(TrackMatteType type) {
    mMatteType = type;
    mCompositePass->setMatteType(type);
}

RenderLayer* RenderAVLayer::matteLayer() const {
    if (!mParentComp || mMatteType == TrackMatteNone) return nullptr;
    // The matte is the layer that follows this one in the composition. If that one is a camera or
    // barred from being a matte, the answer is null and the search goes no further.
    RenderLayer* next = mParentComp->nextLayer(layerID());
    if (!next || (next->layerType() & (kTypeCamera | kTypeNoTrackMatte))) return nullptr;
    return next;
}

// ---- pass ----

void RenderAVLayer::contentLoaded() {
    RenderManager* renderer = manager();
    // The ID read from JSON becomes an attached source here, before the composite pass and the
    // mask are told that content is loaded.
    setAVSource(renderer ? renderer->source(mSourceID) : nullptr);
    mCompositePass->contentLoaded();
    if (mMask) mMask->contentLoaded();
    RenderLayer::contentLoaded();
}

void RenderAVLayer::unprepare() {
    // The source is asked to unload for this layer but stays attached, so no new lookup is needed
    // to draw again.
    if (mSource) mSource->unload(this);
    mCompositePass->unprepare();
    for (RenderLayerStyle* style : mLayerStyles) style->unprepare();
    unprepareDrawing();
    RenderLayer::unprepare();
}

GLTexture RenderAVLayer::getPureSourceTexture() {
    return mSource ? mSource->glTexture() : RenderPass::getSourceTexture();
}

GLTexture RenderAVLayer::getSourceTexture() {
    // The masked picture, when the layer applies its mask.
    if (hasMask()) return mMask->getOutputTexture();
    return getPureSourceTexture();
}

GLTexture RenderAVLayer::getOutputTexture() {
    GLTexture texture = RenderLayer::getOutputTexture();
    // A texture ID of 0 means there is no output of the layer's own.
    return texture.id != 0 ? texture : getSourceTexture();
}

bool RenderAVLayer::layerHasContent() const {
    // Comes first, so a null layer has no content even with a valid source.
    if (mLayerType & kTypeNull) return false;
    if (mSource && mSource->valid) {
        // No destination of that size can be made: the layer is left out and
        // the rest of the frame draws.
        const int side = RenderManager::largestSide();
        const int w = mSource->width(false);
        const int h = mSource->height(false);
        // Both sides must fit: with a largest side of 4096, 4096 x 2160 passes and 5000 x 100 does
        // not.
        if (w <= side && h <= side) return true;
        // The flag limits the message to one per layer, however often the question is asked.
        if (!mOversizeLogged) {
            androidLogE("Layer %s shows %d x %d, past the largest side %d; left out", layerID().c_str(), w, h, side);
            mOversizeLogged = true;
        }
        return false;
    }
    // An adjustment layer needs no source of its own, but without a valid effect it would change
    // nothing.
    return isAdjustmentLayer() && numValidEffects() > 0;
}

bool RenderAVLayer::hasAnimation() {
    return RenderLayer::hasAnimation() || (mSource && mSource->hasAnimatedSource());
}

void RenderAVLayer::setParentComp(RenderComp* comp) {
    RenderLayer::setParentComp(comp);
}

void RenderAVLayer::loadFromJson(const rapidjson::Value& value, Config* config) {
    if (value.IsObject()) {
        // Just the ID is stored; the source may not be registered yet, so it is looked up in
        // contentLoaded().
        TemplateJson::readString(value, "source", mSourceID);
        int number = 0;
        if (TemplateJson::readInt(value, "blend", number)) {
            // The range is checked before the cast, because an enum would take any number: 28 is
            // accepted, 29 is logged and the present mode stays.
            if (number >= 0 && number <= kLastBlendMode) {
                setBlendMode(static_cast<BlendMode>(number));
            } else {
                androidLogE("Layer %s: unknown blend mode %d ignored", mLayerID.c_str(), number);
            }
        }
        if (TemplateJson::readInt(value, "matte", number)) {
            // Same rule as for the blend mode: 4 is the highest type taken, and 5 leaves the matte
            // type as it was.
            if (number >= 0 && number <= kLastMatteType) {
                setMatteType(static_cast<TrackMatteType>(number));
            } else {
                androidLogE("Layer %s: unknown track matte type %d ignored", mLayerID.c_str(), number);
            }
        }
        const rapidjson::Value* mask = TemplateJson::member(value, "mask");
        if (mask) readMask(*mask, config);
        const rapidjson::Value* styles = TemplateJson::member(value, "layerStyles");
        if (styles && styles->IsArray()) readLayerStyles(*styles, config);
    }
    // The base class reads the same record last, and also gets values that are not objects.
    RenderLayer::loadFromJson(value, config);
}

void RenderAVLayer::readLayerStyles(const rapidjson::Value& records, Config* config) {
    // Styles draw in the order of their kinds, whatever the order of the
    // records; a second record of a kind is dropped.
    std::map<uint32_t, RenderLayerStyle*> byOrder;
    for (const rapidjson::Value& record : records.GetArray()) {
        std::string name;
        TemplateJson::readString(record, "name", name);
        RenderLayerStyle* style = RenderLayerStyleManager::createLayerStyle(name, this);
        if (!style) {
            androidLogW("Can not find layer style named %s", name.c_str());
            // An unknown name costs only its own record; the remaining styles are still read.
            continue;
        }
        style->loadFromJson(record, config);
        if (byOrder.count(style->styleOrder())) {
            // The map did not take this style, so nobody else would delete it.
            delete style;
            continue;
        }
        byOrder[style->styleOrder()] = style;
    }
    // The map iterates by ascending key: records of order 3, 1, 3 yield the style of order 1 and
    // then the first of order 3. From here mLayerStyles owns them.
    for (auto& entry : byOrder) mLayerStyles.push_back(entry.second);
}

} // namespace Core
} // namespace ZKVideoEngine
