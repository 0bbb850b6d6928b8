/*
 * Answers questions about a source by passing them on to the composition it holds, with zero or
 * default values when there is none. The composition, the renderer and the user layers are plain
 * pointers that this code never deletes.
 */
#include "engine/render/AVSource.h"

#if !__has_include("media/AVSource.h")

#include "core/Unique.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

AVSource::AVSource(RenderComp* comp, std::string id, RenderManager* renderer)
    : valid(comp != nullptr), mKey(std::move(id)), mSourceType(3), mComp(comp), mRenderer(renderer) {
    if (mRenderer) mRenderer->addSource(this);
}

// The users are not copied: no layer uses the new source until it registers itself.
AVSource::AVSource(const AVSource& other)
    : valid(other.valid),
      mKey(Unique::GenerateID()),
      mSourceType(other.mSourceType),
      mFileType(other.mFileType),
      mComp(other.mComp),
      mRenderer(other.mRenderer) {
    if (mRenderer) mRenderer->addSource(this);
}

AVSource::~AVSource() = default;

int AVSource::width(bool scaled) const {
    int w = mComp ? mComp->width(false) : 0;
    return scaled && mRenderer ? mRenderer->getSettings()->convertByResolutionRatio(w) : w;
}

int AVSource::height(bool scaled) const {
    int h = mComp ? mComp->height(false) : 0;
    return scaled && mRenderer ? mRenderer->getSettings()->convertByResolutionRatio(h) : h;
}

double AVSource::frameRate() const {
    return mComp ? mComp->frameRate() : 0.0;
}

TimeUnit AVSource::sourceDuration() {
    // valid is public and can be cleared while the composition pointer stays set, so both are
    // tested.
    if (!valid || !mComp) return TimeUnit();
    return TimeUnit(static_cast<int64_t>(mComp->durationFrame()), mComp->frameRate());
}

void AVSource::useThisSource(RenderAVLayer* layer) {
    // Users form a set, not a count, so one unuse removes a layer however often it was added.
    if (layer) mUsers.insert(layer);
}

void AVSource::unuseThisSource(RenderAVLayer* layer) {
    mUsers.erase(layer);
}

bool AVSource::hasAnimatedSource() {
    return mComp && mComp->hasAnimation();
}

GLTexture AVSource::glTexture() {
    return mComp ? mComp->getOutputTexture() : GLTexture();
}

} // namespace Core
} // namespace ZKVideoEngine

#endif
