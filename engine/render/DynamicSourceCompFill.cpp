// Putting a user file into a source composition and fitting it to the
// composition's frame by the fill type.

#include "engine/render/DynamicComp.h"

#include "core/Log.h"
#include "core/Unique.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderEffectManager.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/PictureDecodeCheck.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

bool isAV(const RenderLayer* layer) {
    return layer && (layer->layerType() & RenderLayer::kTypeAV) != 0;
}

bool animatedFile(const AVSource* source) {
    return source && (source->fileType() == AVFileType::Video || source->fileType() == AVFileType::Gif);
}

// The default time (frame 0 at 6000 fps) asks for frame 0 of the composition.
bool isDefaultTime(const TimeUnit& t) {
    const TimeUnit defaultTime;
    return t.fps() == defaultTime.fps() && t.isZero();
}

// Marks the blurred background copy among the slot's layers.
const char* const kBlurredCopyKey = "_blurred_copy_";

bool addsBlurredCopy(DynamicSourceFillType type) {
    return type == DynamicFillContainBlurred || type == DynamicFillWidthBlurred || type == DynamicFillHeightBlurred;
}

} // namespace

void DynamicSourceComp::giveLayerFile(RenderAVLayer* layer, const VeReplaceableAssetInfo& info) {
    AVSource* current = layer->layerSource();
    // A placeholder picture that other slots show too stays theirs: changing
    // its file would put this file into every one of them.
    const bool shared = current && current->passesUseThisSource().size() > 1;
    if (current && current->sourceType() == AVSourceType::File && !shared) {
        current->setMainMediaFile(info.path);
        current->setSourceExtraAttribute(info);
        layer->setAVSource(current);
        return;
    }
    RenderManager* renderer = manager();
    if (!renderer) return;
    const double fps = current ? current->frameRate() : 0;
    std::string id = renderer->createAVFileSource(info.path, Unique::GenerateID(), fps, "");
    if (id.empty()) return;
    layer->setSourceID(id, true);
    if (AVSource* made = renderer->source(id)) made->setSourceExtraAttribute(info);
}

RenderAVLayer* DynamicSourceComp::superFrameContentLayer(const std::string& path) {
    for (RenderLayer* layer : layers()) {
        if ((layer->layerType() & kTypeSolidSource) == 0) continue;
        RenderEffect* frame = layer->getEffectByName("VE_Super_Frame");
        if (!frame) continue;
        const std::string content = superFrameContentId(frame);
        RenderLayer* shown = content.empty() ? nullptr : this->layer(content);
        if (shown) return isAV(shown) ? dynamic_cast<RenderAVLayer*>(shown) : nullptr;
    }
    androidLogE("Illegal source comp! Replace File:%s", path.c_str());
    return nullptr;
}

void DynamicSourceComp::addBlurredCopy(RenderAVLayer* main, AVSource* source, float scale) {
    // A slot filled again keeps one copy: the earlier file's would cover the new picture.
    if (RenderLayer* earlier = getLayerByUIKey(kBlurredCopyKey)) {
        removeLayer(earlier);
        delete earlier;
    }
    RenderAVLayer* copy = new RenderAVLayer(this);
    copy->setUIKey(kBlurredCopyKey);
    copy->setLayerStartTime(main->layerStartTime());
    copy->setLayerInPoint(main->layerInPoint());
    copy->setLayerDuration(main->layerDuration());
    copy->setSourceID(source->key(), true);
    copy->setAnchorAtTime(Vec3(source->width(false) * 0.5f, source->height(false) * 0.5f, 0), 0);
    copy->setPositionAtTime(Vec3(width(false) * 0.5f, height(false) * 0.5f, 0), 0);
    copy->setScaleAtTime(Vec3(scale, scale, 1), 0);
    addLayer(copy, true, LayerGroupNormal);
    // An effect family that is not registered gives no effect (logged by the
    // registry): the copy then shows the picture unblurred beneath.
    if (RenderEffect* blur = RenderEffectManager::createEffect("VE_Gaussian_Blur", copy)) {
        // Blurred at the size it is shown, not the file's own (a large video
        // cost seconds a frame): a whole sigma there, the same blur in the
        // file's pixels.
        const float sigma = std::max(1.f, std::round(kBackgroundBlurScale * std::min(scale, 1.f)));
        copy->setEffectScale(sigma / kBackgroundBlurScale);
        setBlurScale(blur, sigma);
        copy->addEffect(blur);
    }
    copy->contentLoaded();
}

RenderAVLayer* DynamicSourceComp::setNewSourceFile(const VeReplaceableAssetInfo& info, TimeUnit start) {
    // A picture whose header reads but whose pixels do not would leave the
    // slot empty: it keeps the template's placeholder.
    if (!PictureDecodeCheck::decodes(info.path)) {
        androidLogW("Can't use replace file:%s, the slot keeps its content", info.path.c_str());
        return nullptr;
    }
    mSourceFile = info.path;
    mDrawnOnce = false;
    mAnimated = false;

    RenderLayer* sourceImg = getLayerByUIKey("_source_img_");
    if (isAV(sourceImg)) {
        RenderAVLayer* layer = dynamic_cast<RenderAVLayer*>(sourceImg);
        AVSource* current = layer->layerSource();
        if (!current) return nullptr;
        if (current->passesUseThisSource().size() > 1 && current->sourceType() == AVSourceType::File) {
            giveLayerFile(layer, info);
        } else {
            current->setMainMediaFile(info.path);
            current->setSourceExtraAttribute(info);
            layer->setAVSource(current);
        }
        mAnimated = animatedFile(layer->layerSource());
        return layer;
    }

    RenderLayer* target = getLayerByUIKey("_dynamic_img_");
    if (!target) {
        std::vector<RenderLayer*> list = layers();
        if (list.empty()) {
            RenderAVLayer* made = new RenderAVLayer(this);
            const double fps = frameRate();
            made->setLayerStartTime(TimeUnit(int64_t(0), fps));
            made->setLayerInPoint(TimeUnit(int64_t(0), fps));
            made->setLayerDuration(TimeUnit(static_cast<int64_t>(durationFrame()), fps));
            addLayer(made, false, LayerGroupNormal);
            target = made;
        } else if (mFillType == DynamicFillSuperFrame) {
            target = superFrameContentLayer(info.path);
            if (!target) return nullptr;
        } else {
            target = list.front();
        }
    }
    if (!isAV(target)) return nullptr;
    RenderAVLayer* layer = dynamic_cast<RenderAVLayer*>(target);
    giveLayerFile(layer, info);
    AVSource* source = layer->layerSource();
    if (mFillType == DynamicFillSuperFrame) {
        mAnimated = animatedFile(source);
        return layer;
    }
    if (!source || !source->valid) return nullptr;

    const double fps = frameRate();
    layer->setLayerStartTime(isDefaultTime(start) ? TimeUnit(int64_t(0), fps) : start);
    mAnimated = animatedFile(source);
    const float ws = static_cast<float>(source->width(false));
    const float hs = static_cast<float>(source->height(false));
    const float wc = static_cast<float>(width(false));
    const float hc = static_cast<float>(height(false));
    layer->setAnchorAtTime(Vec3(ws * 0.5f, hs * 0.5f, 0), 0);
    layer->setPositionAtTime(Vec3(wc * 0.5f, hc * 0.5f, 0), 0);
    // A file without a size (nothing decoded yet) keeps the template's scale.
    if (!(ws > 0) || !(hs > 0)) return layer;
    const float r = wc / ws;
    const float t = hc / hs;
    float s = 0;
    switch (mFillType) {
    case DynamicFillCover: s = std::max(r, t); break;
    case DynamicFillContainBlurred:
    case DynamicFillContain: s = std::min(r, t); break;
    case DynamicFillWidth:
    case DynamicFillWidthBlurred: s = r; break;
    case DynamicFillHeight:
    case DynamicFillHeightBlurred: s = t; break;
    default: return layer;
    }
    layer->setScaleAtTime(Vec3(s, s, 1), 0);
    if (addsBlurredCopy(mFillType)) addBlurredCopy(layer, source, std::max(r, t));
    return layer;
}

} // namespace Core
} // namespace ZKVideoEngine
