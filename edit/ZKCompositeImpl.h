#pragma once
// A composite of the edit: a render composition of the edit's renderer with
// its size, frame rate and duration. The edit manager is the root composite;
// sub-composites are made by the edit manager and can be shown by media
// tracks through composite resources. Groups and tracks join with the tracks.

#include "edit/ZKVEComposite.h"

namespace ZKVideoEngine {
namespace Core {
class RenderComp;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKEditManagerInternal;

class ZKCompositeImpl : public ZKVEComposite {
public:
    // The root part of the edit manager: no render composition until set.
    explicit ZKCompositeImpl(ZKEditManagerInternal* manager);
    // A sub-composite of its own size, frame rate and duration.
    ZKCompositeImpl(ZKEditManagerInternal* manager, int width, int height, double fps, long durationInFrames);
    // A sub-composite that follows the edit's size and frame rate.
    ZKCompositeImpl(ZKEditManagerInternal* manager, long durationInFrames);
    ~ZKCompositeImpl() override;

    ZKVEEditManager* editManager() override;
    int width() override;
    int height() override;
    // Rounded to the nearest integer.
    int fps() override;
    long frames() override;
    double duration() override;
    // The render composition's name; the root's is the edit's main composition name.
    std::string uuid() override;

    ZKEditManagerInternal* internalEditManager() const { return mManager; }
    ZKVideoEngine::Core::RenderComp* renderComp() const { return mComp; }
    bool follow() const { return mFollow; }
    bool isEditManager();

    virtual void setDurationInFrame(long frames);
    // Clears the composite first when it already had a composition.
    void setCurrentComp(ZKVideoEngine::Core::RenderComp* comp);
    // Removes the render composition from the renderer unless it is the
    // renderer's main composition.
    void clear();

private:
    void makeComp(int width, int height, double fps, long durationInFrames);

    ZKEditManagerInternal* mManager;
    ZKVideoEngine::Core::RenderComp* mComp = nullptr;
    bool mFollow = false;
};

} // namespace ZKEdit
