#pragma once

#include "engine/render/RenderComp.h"

namespace ZKVideoEngine {
namespace Core {

// The main composition of a filter template. Its time wraps around its own
// duration, so a filter shorter than the scene repeats for as long as the
// scene runs.
class FilterMainComp : public RenderComp {
public:
    FilterMainComp(RenderComp* parent, std::string name);
    ~FilterMainComp() override;

    bool setCurrentCompTime(const TimeUnit& time) override;
};

} // namespace Core
} // namespace ZKVideoEngine
