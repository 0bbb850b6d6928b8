#pragma once

#include "engine/render/RenderComp.h"

namespace ZKVideoEngine {
namespace Core {

class StickerManager;

// The main composition of a sticker template: its time is mapped by the
// sticker manager (loops, intro, outro, pause).
class StickerMainComp : public RenderComp {
public:
    StickerMainComp(RenderComp* parent, std::string name, StickerManager* owner);
    ~StickerMainComp() override;

    bool setCurrentCompTime(const TimeUnit& time) override;

private:
    StickerManager* mOwner;
};

} // namespace Core
} // namespace ZKVideoEngine
