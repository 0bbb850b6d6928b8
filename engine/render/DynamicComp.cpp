#include "engine/render/DynamicComp.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

DynamicComp::DynamicComp(RenderComp* parent, std::string name, DynamicElementType element)
    : RenderComp(parent, std::move(name)), mElement(element) {}

DynamicComp::DynamicComp(RenderComp* parent, int width, int height, unsigned long durationFrames, std::string name,
                         DynamicElementType element)
    : RenderComp(parent, width, height, durationFrames, std::move(name)), mElement(element) {}

DynamicComp::~DynamicComp() = default;

DynamicSourceComp::DynamicSourceComp(RenderComp* parent, std::string name)
    : DynamicComp(parent, std::move(name), DynamicElementSource) {}

DynamicSourceComp::DynamicSourceComp(RenderComp* parent, int width, int height, unsigned long durationFrames,
                                     std::string name)
    : DynamicComp(parent, width, height, durationFrames, std::move(name), DynamicElementSource) {}

DynamicSourceComp::~DynamicSourceComp() = default;

} // namespace Core
} // namespace ZKVideoEngine
