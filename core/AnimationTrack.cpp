/*
 * Holds the out-of-line constructor and the virtual destructor through which a clip deletes
 * derived tracks.
 */
#include "core/AnimationTrack.h"

namespace ZKVideoEngine {
namespace Core {

AnimationTrack::AnimationTrack(const std::string& name, void* userData)
    : mUserData(userData), mName(name) {}

AnimationTrack::~AnimationTrack() = default;

} // namespace Core
} // namespace ZKVideoEngine
