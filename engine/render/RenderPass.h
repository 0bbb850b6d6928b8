#pragma once

#include "core/TimeUnit.h"
#include "engine/gl/GLBase.h"
#include "engine/gl/GLTexture.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class Config;
class GLRenderDestination;
class GLShader;
class RenderLayer;

// Base of every drawing step: passes, effects, layer styles, masks, layers and
// compositions. A pass draws one picture for one time from an input texture,
// either into whatever destination its caller has bound or, with
// useNewDestination, into a destination of its own whose texture the next
// step reads. GL thread only.
class RenderPass : public GLBase {
public:
    // width or height 0 means the parent layer's size.
    RenderPass(RenderLayer* parent, bool useNewDestination, int width, int height);
    // Copies the settings only: GL objects are never shared between passes.
    RenderPass(const RenderPass& other);
    RenderPass& operator=(const RenderPass&) = delete;
    virtual ~RenderPass();

    virtual void drawSelf(GLTexture texture, const TimeUnit& time);
    virtual void setParent(RenderLayer* parent);
    virtual GLRenderDestination* getDestination();
    virtual void contentLoaded();
    // Drops the GL objects; the next draw makes them again.
    virtual void unprepare();
    virtual void prepareForFrame(const TimeUnit& time);
    virtual void loadFromJson(const rapidjson::Value& value, Config* config);
    // Scaled sizes are the ones GL objects are allocated at (the preview
    // resolution); unscaled sizes are composition units.
    virtual int width(bool scaled) const;
    virtual int height(bool scaled) const;
    virtual GLTexture getOutputTexture();
    virtual GLTexture getSourceTexture();
    // The frame step: prepareForFrame, bind and clear the own destination
    // when there is one, drawSelf, restore the caller's destination.
    virtual void draw(GLTexture texture, const TimeUnit& time);
    virtual bool hasAnimation();

    RenderLayer* parent() const { return mParent; }
    void setUseNewDestination(bool use) { mUseNewDestination = use; }
    bool useNewDestination() const { return mUseNewDestination; }
    void setWidth(int width) { mWidth = width; }
    void setHeight(int height) { mHeight = height; }

protected:
    // For the passes that draw one quad of 4 vertices from a static buffer of
    // x, y, u, v floats (16 bytes a vertex, attributes 0 and 1).
    // Makes and fills the buffer when there is none; leaves no buffer bound.
    static void makeQuadBuffer(uint32_t& buffer, const float* vertices, size_t bytes);
    // Draws the quad with the program in use (when it built), then releases
    // the program and leaves no buffer and no 2D texture on unit 0 bound.
    static void drawQuad(GLShader* shader, uint32_t buffer, unsigned mode);
    // Deletes the program and the buffer; both read as none afterwards.
    static void releaseQuad(GLShader*& shader, uint32_t& buffer);

    int mWidth;
    int mHeight;
    RenderLayer* mParent;
    bool mUseNewDestination;
    GLTexture mSourceTexture;
    GLRenderDestination* mDestination = nullptr;

private:
    int scaledSize(int size) const;
};

} // namespace Core
} // namespace ZKVideoEngine
