#pragma once
// What a composite needs of its render composition beyond the engine's
// composition: the composition's own layer drawing (its draw() is the
// composite's), and its final-pass switch, which the transitions turn off
// so that single-track renders stay in the composition's textures.

namespace ZKEdit {

class ZKEditComp {
public:
    virtual ~ZKEditComp() = default;
    virtual void drawLayers() = 0;
    virtual bool finalPassSwitch() const = 0;
    virtual void setFinalPassSwitch(bool on) = 0;
};

} // namespace ZKEdit
