/*
 * Chains the key pass, the erosion and the feather through at most two intermediate destinations,
 * which are made, resized or dropped at each draw as the settings ask. The helper passes are
 * created on first use and owned here, as are the destinations.
 */
#include "effects/basic/KeyEdgePasses.h"

#include "effects/basic/KeyEdgeRender.h"
#include "effects/basic/KeyFeatherRender.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Keeps a destination of the size when wanted, drops it otherwise.
void keep(GLRenderDestination*& destination, bool wanted, Vec2i size) {
    if (destination && (!wanted || destination->width() != size.x || destination->height() != size.y)) {
        delete destination;
        destination = nullptr;
    }
    if (wanted && !destination) destination = new GLRenderDestination(size.x, size.y, -1, true, -1);
}

} // namespace

KeyEdgePasses::~KeyEdgePasses() {
    delete mKeyed;
    delete mEroded;
    delete mEdge;
    delete mFeather;
}

// The pointers are cleared because the next draw tests them to decide what to make again.
void KeyEdgePasses::unprepare() {
    delete mKeyed;
    mKeyed = nullptr;
    delete mEroded;
    mEroded = nullptr;
    if (mFeather) mFeather->unprepare();
}

void KeyEdgePasses::draw(PassQuad& quad, Vec2i size, float thin, float feather, GLFrameBufferManager* manager,
                         const std::function<void()>& keyPass) {
    const bool thinOn = thin >= 0.1f;
    const bool featherOn = feather > 0;
    keep(mKeyed, (thinOn || featherOn) && manager, size);
    keep(mEroded, thinOn && featherOn && manager, size);
    // This is also the way taken when there is no manager, since keep then leaves mKeyed null.
    if (!mKeyed) {
        keyPass();
        return;
    }
    manager->pushDestination(mKeyed);
    keyPass();
    // The destination is popped before its texture is read, as GL leaves reading from the bound
    // target undefined.
    manager->popDestination(false);
    const unsigned keyed = mKeyed->grabTextureForRead(false);
    if (thinOn && !mEdge) mEdge = new KeyEdgeRender();
    if (featherOn && !mFeather) mFeather = new KeyFeatherRender();
    // mEroded exists only when both steps are on, so mFeather is set here too.
    if (thinOn && mEroded) {
        mEdge->draw(quad, size, thin, keyed, mEroded, manager);
        mFeather->setBlurScale(std::max(feather, 1.0f));
        mFeather->draw(quad, size, mEroded->grabTextureForRead(false), manager);
    } else if (thinOn) {
        mEdge->draw(quad, size, thin, keyed, nullptr, manager);
    } else {
        // A feather of 0.3 would round to sigma 0 and blur nothing, so it is raised to 1.
        mFeather->setBlurScale(std::max(feather, 1.0f));
        mFeather->draw(quad, size, keyed, manager);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
