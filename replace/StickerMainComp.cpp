/*
 * Hands the time set on a sticker's main composition to the manager, which maps it and applies the
 * result through the base class.
 */
#include "replace/StickerMainComp.h"

#include "replace/StickerManager.h"

namespace ZKVideoEngine {
namespace Core {

StickerMainComp::StickerMainComp(RenderComp* parent, std::string name, StickerManager* owner)
    : RenderComp(parent, std::move(name)), mOwner(owner) {}

StickerMainComp::~StickerMainComp() = default;

bool StickerMainComp::setCurrentCompTime(const TimeUnit& time) {
    return mOwner->setStickerCurrentTime(this, time);
}

} // namespace Core
} // namespace ZKVideoEngine
