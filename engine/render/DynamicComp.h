#pragma once
// The compositions of a dynamic template's parts. Only what the composition
// walks need is here: the part's role, its offset and style on the time
// line, and the source composition that shows one user file.

#include "engine/render/RenderComp.h"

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
    // Copies of parts need the rest of the dynamic-template machinery.
    DynamicComp(const DynamicComp&) = delete;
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
    ~DynamicSourceComp() override;

    DynamicSourceFillType fillType() const { return mFillType; }
    void setFillType(DynamicSourceFillType type) { mFillType = type; }
    // The path put in last; empty at first.
    const std::string& sourceFile() const { return mSourceFile; }

private:
    DynamicSourceFillType mFillType = DynamicFillCover;
    std::string mSourceFile;
};

} // namespace Core
} // namespace ZKVideoEngine
