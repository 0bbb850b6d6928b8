// The effect lists the edit's visual tracks carry, registered with the
// track's chain when the library loads. A kind without a row here gives no
// list, and the track refuses its effects.

#include "edit/effects/ZKAnimationManager.h"
#include "edit/effects/ZKFilterManager.h"
#include "edit/effects/ZKGenericEffectManager.h"
#include "edit/effects/ZKTrackAnimationManager.h"
#include "edit/effects/ZKTrackEffectManager.h"
#include "edit/effects/ZKVideoEffectManager.h"

namespace ZKEdit {

namespace {

template <typename List>
ZKTrackEffectManager* makeList(ZKRenderTrackImpl* track) {
    return new List(track);
}

template <typename List>
ZKTrackEffectManager* copyList(ZKRenderTrackImpl* track, ZKTrackEffectManager* other) {
    List* theirs = dynamic_cast<List*>(other);
    return theirs ? new List(track, theirs) : new List(track);
}

struct KindRow {
    ZKTrackEffectKind kind;
    ZKTrackEffectManager::Maker maker;
    ZKTrackEffectManager::Copier copier;
};

const KindRow kKinds[] = {
    {ZKTrackEffectKind::Generic, makeList<ZKGenericEffectManager>, copyList<ZKGenericEffectManager>},
    {ZKTrackEffectKind::Filter, makeList<ZKFilterManager>, copyList<ZKFilterManager>},
    {ZKTrackEffectKind::VideoEffect, makeList<ZKVideoEffectManager>, copyList<ZKVideoEffectManager>},
    {ZKTrackEffectKind::Animation, makeList<ZKAnimationManager>, copyList<ZKAnimationManager>},
    {ZKTrackEffectKind::TrackAnimation, makeList<ZKTrackAnimationManager>, copyList<ZKTrackAnimationManager>},
};

struct Registration {
    Registration() {
        for (const KindRow& row : kKinds) ZKTrackEffectManager::registerKind(row.kind, row.maker, row.copier);
    }
};

const Registration sRegistration;

} // namespace

} // namespace ZKEdit
