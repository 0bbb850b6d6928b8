#pragma once

#include "core/Vec2i.h"
#include "engine/render/RenderPass.h"

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

struct LayerSizeExtendData;
class RenderManager;

// Base of every image effect of a layer's effect chain. An effect draws into
// a destination of its own sized like the layer's picture after the effects
// before it (or, standalone, by its own width and height), at preview size.
class RenderEffect : public RenderPass {
public:
    explicit RenderEffect(RenderLayer* layer);
    // Made for a renderer instead of a layer.
    RenderEffect(RenderManager* renderer, bool useNewDestination);
    RenderEffect(const RenderEffect& other);
    ~RenderEffect() override;

    void prepareForFrame(const TimeUnit& time) override;

    // The name the effect is registered under.
    virtual std::string matchName() const = 0;
    // An effect that draws outside the layer's bounds grows data and returns true.
    virtual bool willExtendLayerSize(LayerSizeExtendData& data, long frame);
    // The frame whose parameters the effect draws with at composition time
    // `time`, so that predicting the size asks what drawing will use. Effects
    // whose rows follow the layer's content answer the content frame.
    virtual long parameterFrame(const TimeUnit& time) const;
    virtual bool isValid();
    // Source ids and times (seconds) this effect reads besides its input.
    virtual void generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times);
    // Whether the next draw writes every pixel of the own destination with
    // blending off, so that it need not be cleared first. Asked once the
    // input is set (getSourceTexture); whole-frame drawing clears anyway.
    virtual bool writesEveryPixel() const { return false; }

    RenderManager* manager() const { return mManager; }
    bool isStandalone() const { return mStandalone; }
    // The preview size the effect's own destination was made at this frame:
    // the wanted size, or less where the renderer's grown-area bounds
    // clamped it; (0, 0) before the first frame.
    Vec2i grantedSize() const { return mGranted; }
    // The size for `copies` temporary destinations of `wanted` preview
    // pixels, within the same bounds as the effect's own.
    Vec2i fitTemporary(const Vec2i& wanted, int copies = 1);

protected:
    bool clearsOwnDestination() const override;

    RenderManager* mManager;
    bool mStandalone;

private:
    // The layer's own picture at preview size: what is not grown.
    Vec2i ownSize(const Vec2i& wanted) const;

    Vec2i mGranted;
    Vec2i mLoggedClamp;
};

} // namespace Core
} // namespace ZKVideoEngine
