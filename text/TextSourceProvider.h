#pragma once
// The frame provider behind every text layer and text track: each frame it
// applies the user's overrides, evaluates the source-text animation and the
// animator groups, rebuilds only what changed (animated values, glyph atlas,
// layout, shader) and draws one instanced quad per glyph from the atlas into
// its own destination, whose texture is the layer's frame.
//
// The per-frame logic is in TextSourceProvider.cpp; the glyph transforms and
// every GL call are in TextSourceProviderDraw.cpp. GL thread only.

#include "core/Mat4.h"
#include "core/Rect.h"
#include "engine/render/PassProgram.h"
#include "media/BaseVideoSourceProvider.h"
#include "text/AnimationData.h"
#include "text/TextBuilder.h"
#include "text/UserTextData.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AnimateDocument;
class Affine;
class GLRenderDestination;
class GLShader;
class TextGlyphPass;
class RenderManager;
class TextAnimatorGroup;

class TextSourceProvider : public BaseVideoSourceProvider {
public:
    // What must be made again before the next drawing.
    enum RebuildFlag : int {
        kRebuildValues = 1,
        kRebuildAtlas = 2,
        kRebuildLayout = 4,
        kRebuildShader = 8,
        kRebuildAll = 15,
    };

    // From a text description file, from its JSON, or drawing a builder it
    // borrows. The first two own a builder of cache mode 0.
    TextSourceProvider(const std::string& path, RenderManager* manager, bool withAnimation);
    TextSourceProvider(const rapidjson::Value& value, RenderManager* manager, bool withAnimation);
    TextSourceProvider(TextBuilder* builder, RenderManager* manager, bool withAnimation);
    ~TextSourceProvider() override;
    TextSourceProvider(const TextSourceProvider&) = delete;
    TextSourceProvider& operator=(const TextSourceProvider&) = delete;

    void loadFromJson(const rapidjson::Value& root);
    // Borrows the groups (the caller keeps them alive and deletes them).
    void setAnimators(const std::vector<TextAnimatorGroup*>& groups);
    int generateAnimationTypes();
    void setBuilder(TextBuilder* builder);
    TextBuilder* getTextBuilder() const { return mBuilder; }
    const std::vector<TextBuilder::LayoutData>& getLayoutData() const { return mLayout; }
    void setRenderManager(RenderManager* manager) { mRenderManager = manager; }
    void setCurrentTime(double seconds) { mCurrentTime = seconds; }
    virtual void setAnimationGroupTime(double fps, double duration);
    // Ignored when null; flags values and atlas when it differs from the last.
    virtual void setUserTextData(const UserTextData* data);
    // The drawn text's rectangle in layer space, whole pixels.
    virtual Rect getTextRect();
    // The laid-out text without animation, lines aligned.
    Rect getPureTextRectWithoutAnim() const;
    void markTextAnimChanged() { mRebuildFlags |= kRebuildValues; }
    void markRebuildTextMap() { mRebuildFlags |= kRebuildAtlas; }
    void markRebuildTextLayout() { mRebuildFlags |= kRebuildLayout; }
    void markRebuildShader() { mRebuildFlags |= kRebuildShader; }
    virtual bool changed() { return mRebuildFlags != 0; }

    int animationTypes() const { return mAnimationTypes; }
    int rebuildFlags() const { return mRebuildFlags; }
    const std::vector<TextAnimatorGroup*>& animatorGroups() const { return mGroups; }
    // Glyph atlases made so far (tests check what a change rebuilds).
    int atlasBuildCount() const { return mAtlasBuilds; }

    // --- Frame provider ---
    bool isValid() override { return true; }
    const std::string& getFilePath() override { return mFilePath; }
    bool readNextFrame(RenderManager* manager) override;
    bool readFrame(RenderManager* manager, const TimeUnit& time) override;
    bool readNextFrame(long frame, double seconds, bool byFrame);
    bool updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) override;
    bool ownTexture() override { return true; }
    unsigned char* getCurrentFrameData() override;
    ColorFormat outputColorFormat() override { return ColorFormat::RGBA; }

    virtual void buildVertexBuffer(const std::vector<AnimationData>& records);
    virtual void buildVBO();
    virtual void buildShader();

protected:
    // Without a builder: for providers that make their frames by other means.
    TextSourceProvider() : TextSourceProvider(static_cast<TextBuilder*>(nullptr), nullptr, false) {}

    // The transforms of every glyph (P of each layout record), the text rect
    // and the projection; the shared first half of both vertex builders.
    void placeGlyphs(const std::vector<AnimationData>& records, std::vector<Rect>& quads,
                     std::vector<Affine>& transforms);
    // Whether the instance data carries opacity, fill and stroke per glyph.
    bool perGlyphOpacity() const;
    bool perGlyphFill() const;
    bool perGlyphStroke() const;
    // The fragment stage both sources share, for the builder's stroke settings.
    std::string fragmentShader() const;
    // Binds destination, clears, uploads the atlas, binds the glyph
    // destination; false when there is nothing to draw. finishDrawing turns
    // the glyphs into the destination's straight colours and hands it out.
    bool beginDrawing(RenderManager* manager);
    void finishDrawing(RenderManager* manager, GLTexture* texture);
    void releaseGL();
    // The context's GL_MAX_TEXTURE_SIZE, asked once; 0 when it gives none.
    int maxTextureSide();

    // One attribute of the vertex or instance data.
    struct VertexPart {
        const char* name;
        int size; // floats
    };
    // Opacity, fill and stroke, those present, in their order.
    std::vector<VertexPart> perGlyphParts() const;
    // Points the program's attributes at consecutive parts of the bound buffer.
    static void pointAttributes(GLShader& shader, const std::vector<VertexPart>& parts, bool perInstance);
    // The program's texts from this vertex stage (its "{{DECLARE}}" and
    // "{{PASS}}" slots filled with the per-glyph attributes) and the shared
    // fragment stage; the program is rebuilt at its next use.
    void setShaderSource(const char* vertex);
    void setUniforms(GLShader& shader);

    std::string mFilePath;
    int mAnimationTypes = 0;
    int mRebuildFlags = kRebuildAll;
    long mFrameCounter = -1;
    bool mOwnsBuilder = false;
    bool mOwnsGroups = true;
    bool mWithAnimation = false;
    UserTextData mUserTextData;
    AnimateDocument* mDocument = nullptr;
    TextBuilder* mBuilder = nullptr;
    std::vector<TextAnimatorGroup*> mGroups;
    std::vector<TextBuilder::LayoutData> mLayout;
    TextBuilder::ImageDataS* mAtlas = nullptr;
    Rect mTextRect;
    std::vector<float> mInstanceData;
    RenderManager* mRenderManager = nullptr;
    Mat4 mProjection;
    double mCurrentTime = -1.7976931348623157e308; // not set
    int mAtlasBuilds = 0;
    bool mAtlasFailed = false; // the last atlas build gave none
    int mMaxTextureSide = 0;   // not known yet
    std::vector<bool> mGroupVisible; // each group's visibility at the last frame

    // GL objects, made on the GL thread at the first draw.
    TextGlyphPass* mPass = nullptr;
    ShaderSource mShaderSource;
    bool mVertexArrayStale = true;
    GLRenderDestination* mDestination = nullptr;      // the frame, straight colours
    GLRenderDestination* mGlyphDestination = nullptr; // the glyphs, premultiplied
    bool mGlyphsBound = false;                         // drawing into mGlyphDestination
    uint32_t mQuadBuffer = 0;
    uint32_t mInstanceBuffer = 0;
    uint32_t mVertexArray = 0;
    uint32_t mAtlasTexture = 0;
    int mDrawCount = 0; // glyphs in the instance data
    bool mLoggedFarGlyph = false;

private:
    void clearAnimation();
    void resolveFont();
};

} // namespace Core
} // namespace ZKVideoEngine
