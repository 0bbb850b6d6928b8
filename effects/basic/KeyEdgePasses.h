#pragma once
// What the keyers draw after their key pass: with an edge thin of 0.1 px or
// more the matte is eroded, with a feather above 0 its alpha is blurred;
// each step but the last draws into a destination of its own, the last into
// the destination bound when the keyer draws. Without either the key pass
// draws straight into it.

#include "core/Vec2i.h"

#include <functional>

namespace ZKVideoEngine {
namespace Core {

class PassQuad;
class GLFrameBufferManager;
class GLRenderDestination;
class KeyEdgeRender;
class KeyFeatherRender;

class KeyEdgePasses {
public:
    KeyEdgePasses() = default;
    ~KeyEdgePasses();
    KeyEdgePasses(const KeyEdgePasses&) = delete;
    KeyEdgePasses& operator=(const KeyEdgePasses&) = delete;

    // keyPass draws the key into the destination bound when it is called.
    // thin and feather are in the pixels drawn at.
    void draw(PassQuad& quad, Vec2i size, float thin, float feather, GLFrameBufferManager* manager,
              const std::function<void()>& keyPass);
    // Drops the destinations and the feather's program; the passes stay.
    void unprepare();

    bool hasKeyedDestination() const { return mKeyed != nullptr; }
    bool hasErodedDestination() const { return mEroded != nullptr; }
    KeyFeatherRender* feather() const { return mFeather; }

private:
    KeyEdgeRender* mEdge = nullptr;
    KeyFeatherRender* mFeather = nullptr;
    GLRenderDestination* mKeyed = nullptr;
    GLRenderDestination* mEroded = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
