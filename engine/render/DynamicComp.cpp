/*
 * Adds a role, a time offset and a style to a composition, and builds on that a slot for one user
 * file. The constructors hand the role down to the base, where it stays fixed. The slot finds its
 * replaceable layer by UI key at each call, so nothing is cached when layers change. Its draw
 * keeps a mark that lets a still picture skip later frames while a destination exists.
 */
#include "engine/render/DynamicComp.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

DynamicComp::DynamicComp(RenderComp* parent, std::string name, DynamicElementType element)
    : RenderComp(parent, std::move(name)), mElement(element) {}

DynamicComp::DynamicComp(RenderComp* parent, int width, int height, unsigned long durationFrames, std::string name,
                         DynamicElementType element)
    : RenderComp(parent, width, height, durationFrames, std::move(name)), mElement(element) {}

DynamicComp::DynamicComp(const DynamicComp& other)
    : RenderComp(other),
      mEntranceDuration(other.mEntranceDuration),
      mStyle(other.mStyle),
      mElement(other.mElement) {}

DynamicComp::DynamicComp(DynamicComp* other, std::map<std::string, std::string>& reusedSources)
    : RenderComp(other, reusedSources),
      mEntranceDuration(other->mEntranceDuration),
      mStyle(other->mStyle),
      mElement(other->mElement) {}

DynamicComp::~DynamicComp() = default;

DynamicSourceComp::DynamicSourceComp(RenderComp* parent, std::string name)
    : DynamicComp(parent, std::move(name), DynamicElementSource) {}

DynamicSourceComp::DynamicSourceComp(RenderComp* parent, int width, int height, unsigned long durationFrames,
                                     std::string name)
    : DynamicComp(parent, width, height, durationFrames, std::move(name), DynamicElementSource) {}

DynamicSourceComp::DynamicSourceComp(const DynamicSourceComp& other)
    : DynamicComp(other), mFillType(other.mFillType), mAnimated(other.mAnimated) {}

DynamicSourceComp::DynamicSourceComp(DynamicSourceComp* other, std::map<std::string, std::string>& reusedSources)
    : DynamicComp(other, reusedSources), mFillType(other->mFillType), mAnimated(other->mAnimated) {}

DynamicSourceComp::~DynamicSourceComp() = default;

RenderAVLayer* DynamicSourceComp::getReplaceableLayer() {
    std::vector<RenderLayer*> list = layers();
    if (list.empty()) return nullptr;
    // This key wins only if its layer is an AV layer; otherwise the search goes on to the second
    // key, then to the first layer. A layer found that way which is not AV gives null.
    RenderLayer* source = getLayerByUIKey("_source_img_");
    if (source && (source->layerType() & kTypeAV)) return dynamic_cast<RenderAVLayer*>(source);
    RenderLayer* slot = getLayerByUIKey("_dynamic_img_");
    if (!slot) slot = list.front();
    return (slot->layerType() & kTypeAV) ? dynamic_cast<RenderAVLayer*>(slot) : nullptr;
}

void DynamicSourceComp::draw(GLTexture texture, const TimeUnit& time) {
    // Without a destination there is no earlier picture to reuse, so the mark is cleared and the
    // slot draws again.
    if (!getDestination()) {
        mDrawnOnce = false;
    } else if (mDrawnOnce) {
        return;
    }
    // An animated source leaves the mark false and so never takes the early return.
    mDrawnOnce = !mAnimated;
    RenderComp::draw(texture, time);
}

} // namespace Core
} // namespace ZKVideoEngine
