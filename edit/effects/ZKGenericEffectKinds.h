#pragma once
// The six generic effect kinds. Each is its attribute table and the engine
// effect it drives; the work is in ZKGenericEffectImpl.

#include "edit/effects/ZKGenericEffectImpl.h"

namespace ZKEdit {

#define ZK_GENERIC_KIND(Name)                                                   \
    class Name : public ZKGenericEffectImpl {                                   \
    public:                                                                     \
        explicit Name(ZKRenderTrackImpl* track);                                \
        Name(ZKRenderTrackImpl* track, ZKGenericEffectImpl* other);             \
                                                                                \
    protected:                                                                  \
        const std::vector<AttributeRow>& rows() const override;                 \
        RenderEffect* createEffect(ZKRenderTrackImpl* track) override;          \
    };

ZK_GENERIC_KIND(ZKColorAdjustmentEffect)
ZK_GENERIC_KIND(ZKChromaKeyEffect)
ZK_GENERIC_KIND(ZKGaussianBlurEffect)
ZK_GENERIC_KIND(ZKFaceBeautyEffect)
ZK_GENERIC_KIND(ZKMultipleColorKeyEffect)
ZK_GENERIC_KIND(ZKTrackMatteEffect)

#undef ZK_GENERIC_KIND

} // namespace ZKEdit
