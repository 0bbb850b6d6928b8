#pragma once
// A composite of the edit shown by a track: its size, duration and id.

#include "edit/ZKPackage.h"

namespace ZKEdit {

class ZKCompositeImpl;

class ZKCompositePackage : public ZKPackage {
public:
    // The composite is not owned; null gives a package that is not valid.
    explicit ZKCompositePackage(ZKCompositeImpl* composite);
    bool isValid() const override { return mComposite != nullptr; }

    ZKCompositeImpl* composite() const { return mComposite; }

private:
    ZKCompositeImpl* mComposite;
};

} // namespace ZKEdit
