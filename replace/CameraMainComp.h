#pragma once

#include "engine/render/RenderComp.h"

namespace ZKVideoEngine {
namespace Core {

class CameraTemplateManager;

// The main composition of a camera template: its time is mapped by the
// camera-template manager (loops, intro and outro of the camera record).
class CameraMainComp : public RenderComp {
public:
    CameraMainComp(RenderComp* parent, std::string name, CameraTemplateManager* owner);
    ~CameraMainComp() override;

    bool setCurrentCompTime(const TimeUnit& time) override;

private:
    CameraTemplateManager* mOwner;
};

} // namespace Core
} // namespace ZKVideoEngine
