#pragma once

#include "core/TimeUnit.h"
#include "engine/gl/GLBase.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ZKVideoEngine {
namespace Core {

class Config;
class GLRenderDestination;
class GLShader;
class RenderLayer;

// The GL state contract.
//
// Every pass may assume this state on entry and leaves it on exit:
//   - blending, depth test, stencil test and scissor test off
//     (GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST), depth
//     function GL_LESS, colour writes on for all four channels;
//   - no program current, no array buffer, no render buffer and no
//     sampler object bound, texture unit 0 active;
//   - clear colour (0, 0, 0, 0);
//   - the frame buffer (for drawing and for reading) and viewport the
//     caller bound: the top of the renderer's destination stack. A pass that draws elsewhere pushes its
//     destination and pops it, which binds the caller's again.
// A pass sets what it needs for its own draw (a stencil test with its
// function and operations, a depth function, a scissor box) and puts the
// switches back before it returns; it does not read live state back.
//
// The one pass that stands outside the stack is the rotate pass of decoded
// frames: it leaves frame buffer 0 bound, and its caller binds its own
// destination again.
//
// The host's context is the boundary: the scene renderer's draw sets the
// entry state above and returns with frame buffer 0 bound, as the emptied
// destination stack leaves it; only a pass writing the host's own output
// reads and gives back the host's binding (HostBinding). No pass reads the
// state above back.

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
    // when there is one (unless clearsOwnDestination answers false), drawSelf,
    // restore the caller's destination.
    virtual void draw(GLTexture texture, const TimeUnit& time);
    virtual bool hasAnimation();

    RenderLayer* parent() const { return mParent; }
    void setUseNewDestination(bool use) { mUseNewDestination = use; }
    bool useNewDestination() const { return mUseNewDestination; }
    void setWidth(int width) { mWidth = width; }
    void setHeight(int height) { mHeight = height; }

    // The entry state of the contract above, set at the boundary with a
    // host's context.
    static void setContractState();

protected:
    // The frame routine of a pass that draws with one program: builds it
    // when stale and makes it current, binds the textures on units 0, 1 ...,
    // lets the pass set its uniforms, draws its geometry with GL blending off
    // and restores the contract. Nothing is set or drawn when the program did
    // not build.
    using SetUniforms = std::function<void(GLShader&)>;
    using DrawGeometry = std::function<void(GLShader&)>;
    static void drawProgram(PassProgram& program, const PassTextures& textures, const SetUniforms& uniforms,
                            const DrawGeometry& geometry);
    // The same over a quad.
    static void drawQuad(PassProgram& program, const PassQuad& quad, const PassTextures& textures,
                         const SetUniforms& uniforms);
    // The same over the whole viewport, as the full-screen passes and the
    // effects draw: the input on unit 0 as "texture", "flip" -1 to read it
    // the other way up (else 1), then the pass's own uniforms.
    static void drawFullScreen(PassProgram& program, PassQuad& quad, GLTexture input, bool flip,
                               const SetUniforms& uniforms);
    // The routine's last step, for passes that draw in steps of their own:
    // no program, no array buffer, no 2D texture on units 0 to
    // textureUnits - 1 (at least unit 0), unit 0 active.
    static void endDraw(size_t textureUnits);
    // Whether draw clears the own destination before drawSelf; asked with
    // the input set (getSourceTexture). A draw one of whose programs did not
    // build is cleared after drawSelf instead.
    virtual bool clearsOwnDestination() const { return true; }
    // A program of the last draw did not build (so it drew nothing).
    bool programFailed() const { return mProgramFailed; }

    int mWidth;
    int mHeight;
    RenderLayer* mParent;
    bool mUseNewDestination;
    GLTexture mSourceTexture;
    GLRenderDestination* mDestination = nullptr;

private:
    int scaledSize(int size) const;

    bool mProgramFailed = false;
};

} // namespace Core
} // namespace ZKVideoEngine
