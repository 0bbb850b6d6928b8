#pragma once
// Stand-ins for what a pass finds above it: a composition of a given size that
// answers the frame-buffer stack and the renderer itself, as the scene
// renderer does at the top, and a layer of a given size inside it.

#include "engine/gl/GLFrameBufferManager.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

namespace zktest {

class HostComposition : public ZKVideoEngine::Core::RenderLayer {
public:
    HostComposition(int width, int height) : RenderLayer(nullptr, 0x1, false) {
        setWidth(width);
        setHeight(height);
    }
    ZKVideoEngine::Core::GLFrameBufferManager* frameBufferManager() override { return &frameBuffers; }
    ZKVideoEngine::Core::RenderManager* manager() override { return &renderer; }

    ZKVideoEngine::Core::GLFrameBufferManager frameBuffers;
    // A renderer without a configuration: only its settings are asked for.
    ZKVideoEngine::Core::RenderManager renderer{nullptr, false, 0u, -1};
};

class HostLayer : public ZKVideoEngine::Core::RenderLayer {
public:
    HostLayer(HostComposition* comp, int width, int height, long type = 0x1) : RenderLayer(nullptr, type, false) {
        setParent(comp);
        setWidth(width);
        setHeight(height);
    }
};

} // namespace zktest
