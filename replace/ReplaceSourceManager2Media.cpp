// Media slots: the crop composition that fits a picture or video into a
// slot, and the replacement of a slot's source by the user's file.

#include "replace/ReplaceSourceManager2.h"

#include "core/Euler.h"
#include "core/Json.h"
#include "core/Mat4.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/TimeUnit.h"
#include "core/Unique.h"
#include "engine/config/VeReplaceableAssetInfo.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "replace/ReplaceLayerPlacer.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {
// Far longer than any template: about 16667 seconds at the default rate.
const unsigned long kLastingFrames = 100000000;
// Marks the compositions a replacement made, so that the next replacement of
// the same slot can release them.
const char* const kCropCompKey = "_replace_crop_";
} // namespace

// A null composition gives false. The mark is nothing but the UI key that createCompToCrop sets,
// so giving such a composition another key would hide it from releaseCropComp.
bool ReplaceSourceManager2::isCropComp(const RenderComp* comp) {
    return comp && comp->uiKey() == kCropCompKey;
}

// The media ids are gathered before the composition goes, because its layers are the only link
// from it to its media. Use is tested after the removal, when the crop's own layers should no
// longer count, so media shown elsewhere stays. Each id is looked up anew and may come back null,
// which covers an id listed twice.
void ReplaceSourceManager2::releaseCropComp(RenderManager* renderer, RenderComp* crop) {
    if (!renderer || !isCropComp(crop)) return;
    std::vector<std::string> shown;
    for (RenderLayer* layer : crop->layers()) {
        if (RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer)) shown.push_back(av->sourceID());
    }
    renderer->removeComp(crop->name(), true);
    for (const std::string& id : shown) {
        AVSource* source = renderer->source(id);
        if (source && source->noneUseThisSource()) renderer->removeSource(id, true);
    }
}

// Shorthand for fits that need no other attribute: the rest keep their defaults, and the
// composition lasts as long as the media.
RenderComp* ReplaceSourceManager2::createCompToCrop(RenderManager* renderer, int width, int height,
                                                    AVSource* media, MediaAdaptType adaptType) {
    MediaAttr attributes;
    attributes.adaptType = adaptType;
    return createCompToCrop(renderer, width, height, media, attributes, false);
}

// Picks the length and leaves the building to the overload below. A still picture gets one frame
// at 1 fps whether lasting is set or not; the flag matters only for other media.
RenderComp* ReplaceSourceManager2::createCompToCrop(RenderManager* renderer, int width, int height,
                                                    AVSource* media, const MediaAttr& attributes, bool lasting) {
    if (attributes.adaptType == kAdaptNone || !renderer || !media) return nullptr;
    unsigned long frames = 1;
    double fps = 1;
    if (media->fileType() != AVFileType::Image) {
        if (lasting) {
            frames = kLastingFrames;
            fps = TimeUnit().fps();
        } else {
            const TimeUnit duration = media->sourceDuration();
            fps = duration.fps();
            // Media that reports no length still gets one frame, so the composition is never empty
            // in time.
            frames = static_cast<unsigned long>(std::max<int64_t>(1, duration.frame(true)));
        }
    }
    return createCompToCrop(renderer, width, height, media, attributes, frames, fps);
}

RenderComp* ReplaceSourceManager2::createCompToCrop(RenderManager* renderer, int width, int height,
                                                    AVSource* media, const MediaAttr& attributes,
                                                    unsigned long frames, double fps) {
    // Tested again here because this overload is public and can be reached without the one above.
    if (attributes.adaptType == kAdaptNone || !renderer || !media) return nullptr;
    const std::string name = renderer->createPreComp(width, height, frames, fps, Unique::GenerateID());
    RenderComp* comp = name.empty() ? nullptr : renderer->comp(name);
    if (!comp) return nullptr;
    // Marked as soon as it exists, so that a later replacement can recognise it through isCropComp
    // and release it.
    comp->setUIKey(kCropCompKey);

    RenderAVLayer* layer = new RenderAVLayer(comp);
    layer->setSourceID(media->key(), true);
    // The layer takes position, rotation and scale separately, so the affine is split up. With the
    // anchor at 0,0,0 the position says where the media's origin lands, not its centre. Only the z
    // angle is used, as an affine turns within the plane, and it is converted from radians to
    // degrees.
    if (attributes.adaptType == kAdaptTransform) {
        Mat4 matrix(true);
        matrix.setWithAffine(attributes.transform);
        Vec3 position;
        Vec3 scale;
        Quaternion rotation;
        matrix.decompose(position, rotation, scale);
        Euler angles;
        angles.setWithQuaternion(rotation, 0);
        layer->setTransformAtTime(Vec3(0, 0, 0), position, Vec3(0, 0, angles.z * kRadToDeg), scale, 0);
    } else {
        const float w = static_cast<float>(media->width(false));
        const float h = static_cast<float>(media->height(false));
        // Media of 1000x500 in a 500x500 slot gives fx 0.5 and fy 1. Cover takes the larger, 1,
        // and loses 250 on the left and right; contain takes the smaller, 0.5, and shows 500x250;
        // stretch uses 0.5 by 1. A side of 0 yields the factor 1 instead of a division by zero.
        const float fx = w > 0 ? static_cast<float>(width) / w : 1.f;
        const float fy = h > 0 ? static_cast<float>(height) / h : 1.f;
        Vec3 scale(std::max(fx, fy), std::max(fx, fy), 1);
        if (attributes.adaptType == kAdaptContain) scale = Vec3(std::min(fx, fy), std::min(fx, fy), 1);
        if (attributes.adaptType == kAdaptStretch) scale = Vec3(fx, fy, 1);
        layer->setScaleAtTime(scale, 0);
        // The anchor is in media coordinates, the position in slot coordinates. Joining the two
        // centres splits overflow or empty margin evenly between opposite sides.
        layer->setAnchorAtTime(Vec3(w / 2, h / 2, 0), 0);
        layer->setPositionAtTime(Vec3(static_cast<float>(width) / 2, static_cast<float>(height) / 2, 0), 0);
    }
    layer->setLayerDuration(TimeUnit(static_cast<int64_t>(frames), fps));
    comp->addLayer(layer, false, LayerGroupNormal);
    comp->contentLoaded();
    return comp;
}

// Prepares the new source but does not swap it in: the caller points the layers at the result.
// Null comes back for no new source, and an invalid one comes back unwrapped with no layer moved,
// so the caller has to check both.
AVSource* ReplaceSourceManager2::replaceMediaFile(AVSource* newSource, AVSource* oldSource,
                                                  const MediaAttr& attributes, RenderAVLayer* layer) {
    std::vector<RenderAVLayer*> layers;
    if (layer) {
        layers.push_back(layer);
    } else if (oldSource) {
        for (RenderAVLayer* user : oldSource->passesUseThisSource()) layers.push_back(user);
    }
    int width = attributes.width;
    int height = attributes.height;
    // A size given in the attributes wins, then "size" in the old source's description, then the
    // old source's own size. If the source measures 540x960 but its description says [1080, 1920],
    // the slot is 1080x1920. Both entries must be integers or neither is used.
    if (!attributes.sizeGiven && oldSource) {
        width = oldSource->width(false);
        height = oldSource->height(false);
        rapidjson::Document description;
        if (!oldSource->getConfigJson().empty() && Json::parse(oldSource->getConfigJson(), description) &&
            description.IsObject()) {
            const rapidjson::Value* size = Json::member(description, "size");
            if (size && Json::size(*size) > 1 && Json::isInteger((*size)[0]) && Json::isInteger((*size)[1])) {
                width = Json::intAt(*size, 0, width);
                height = Json::intAt(*size, 1, height);
            }
        }
    }
    if (!newSource) return nullptr;
    if (!newSource->valid) return newSource;

    AVSource* result = newSource;
    RenderManager* renderer = mRenderer;
    const bool otherSize = newSource->width(false) != width || newSource->height(false) != height;
    // At equal size cover, contain and stretch all scale by 1, so the wrapper is left out. A
    // transform can move or turn the media even then and is always wrapped.
    if (attributes.adaptType != kAdaptNone && (attributes.adaptType == kAdaptTransform || otherSize)) {
        RenderComp* comp = createCompToCrop(renderer, width, height, newSource, attributes, true);
        if (comp) {
            const std::string id = renderer->createCompSource(comp, Unique::GenerateID(), "");
            if (AVSource* compSource = id.empty() ? nullptr : renderer->source(id)) {
                result = compSource;
                // Recorded only once a source shows the composition. Otherwise it is removed at
                // once and the bare media is returned.
                mNewComps.push_back(comp->name());
            } else {
                renderer->removeComp(comp->name(), true);
            }
        }
    }
    // Set on the media itself, not on the result, since loop, volume and clip concern the file
    // even when a crop composition stands in front of it.
    newSource->setSourceExtraAttribute(attributes.assetInfo());
    if (attributes.positionGiven) {
        for (RenderAVLayer* placed : layers) ReplaceLayerPlacer::placeAt(placed, attributes.position);
    }
    return result;
}

} // namespace Core
} // namespace ZKVideoEngine
