#pragma once
// The compositions of a dynamic template's parts: the part's role, its
// offset and style on the time line, and the source composition that shows
// one user file and fits it to its frame.

#include "engine/config/VeReplaceableAssetInfo.h"
#include "engine/render/RenderComp.h"

#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

enum DynamicElementType : int {
    DynamicElementSource = 0,
    DynamicElementBackground = 1,
    DynamicElementForeground = 2,
    DynamicElementEntrance = 3,
    DynamicElementExit = 4,
    DynamicElementSegment = 5,
};

// How a part's layer joins the time line: 1 beneath the parts placed so far,
// anything else over them.
enum DynamicStyle : int {
    DynamicStyleOver = 0,
    DynamicStyleBeneath = 1,
};

// How a user file is fitted into its source composition.
enum DynamicSourceFillType : int {
    DynamicFillCover = 0,
    DynamicFillContainBlurred = 1,
    DynamicFillContain = 2,
    DynamicFillWidth = 3,
    DynamicFillWidthBlurred = 4,
    DynamicFillHeight = 5,
    DynamicFillHeightBlurred = 6,
    DynamicFillSuperFrame = 7,
};

class DynamicComp : public RenderComp {
public:
    DynamicComp(RenderComp* parent, std::string name, DynamicElementType element);
    DynamicComp(RenderComp* parent, int width, int height, unsigned long durationFrames, std::string name,
                DynamicElementType element);
    // Copies keep the offset, the style and the role.
    DynamicComp(const DynamicComp& other);
    DynamicComp(DynamicComp* other, std::map<std::string, std::string>& reusedSources);
    DynamicComp& operator=(const DynamicComp&) = delete;
    ~DynamicComp() override;

    bool isDynamic() const override { return true; }
    DynamicElementType dynamicElement() const { return mElement; }
    // Frames by which the part is moved on the time line; negative overlaps
    // the part before.
    void setEntranceDuration(int frames) { mEntranceDuration = frames; }
    int entranceDuration() const { return mEntranceDuration; }
    void setDynamicStyle(DynamicStyle style) { mStyle = style; }
    DynamicStyle getDynamicStyle() const { return mStyle; }

private:
    int mEntranceDuration = 0;
    DynamicStyle mStyle = DynamicStyleOver;
    DynamicElementType mElement;
};

// One slot for one user file.
class DynamicSourceComp : public DynamicComp {
public:
    DynamicSourceComp(RenderComp* parent, std::string name);
    DynamicSourceComp(RenderComp* parent, int width, int height, unsigned long durationFrames, std::string name);
    // A copy keeps the fill type and the animated flag; it has no file yet
    // and draws on its next frame.
    DynamicSourceComp(const DynamicSourceComp& other);
    DynamicSourceComp(DynamicSourceComp* other, std::map<std::string, std::string>& reusedSources);
    ~DynamicSourceComp() override;

    DynamicSourceFillType fillType() const { return mFillType; }
    void setFillType(DynamicSourceFillType type) { mFillType = type; }
    // The path put in last; empty at first.
    const std::string& sourceFile() const { return mSourceFile; }
    // A video or GIF went in: drawn every frame.
    bool isAnimated() const { return mAnimated; }

    // The layer a user file goes into; null when there is none.
    RenderAVLayer* getReplaceableLayer();
    // Puts the file in and fits it to the frame by the fill type (the
    // default start time: frame 0 of this composition). The layer that now
    // shows it, or null. (DynamicSourceCompFill.cpp)
    RenderAVLayer* setNewSourceFile(const VeReplaceableAssetInfo& info, TimeUnit start);
    // A still picture is drawn once and its picture reused.
    void draw(GLTexture texture, const TimeUnit& time) override;

    static constexpr float kBackgroundBlurScale = 20.f;

private:
    // The layer's source takes the file: the file source it has, or a new one.
    void giveLayerFile(RenderAVLayer* layer, const VeReplaceableAssetInfo& info);
    void addBlurredCopy(RenderAVLayer* main, AVSource* source, float scale);
    // The layer a Super Frame effect of a solid layer shows; null, logged, without one.
    RenderAVLayer* superFrameContentLayer(const std::string& path);
    // The two calls into the effect families (DynamicSourceCompEffects.cpp).
    static void setBlurScale(RenderEffect* blur, float scale);
    static std::string superFrameContentId(RenderEffect* frame);

    DynamicSourceFillType mFillType = DynamicFillCover;
    bool mDrawnOnce = false;
    std::string mSourceFile;
    bool mAnimated = false;
};

} // namespace Core
} // namespace ZKVideoEngine
