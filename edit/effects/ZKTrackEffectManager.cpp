/*
 * Keeps a table of maker and copier functions, one row per effect kind, from which a track gets
 * its effect lists. registerKind fills a row; create and copy look it up and call what they find,
 * giving null for an unregistered or out-of-range kind. The default record methods serve lists
 * that save nothing.
 */
#include "edit/effects/ZKTrackEffectManager.h"

#include "core/Log.h"

#include <atomic>

namespace ZKEdit {

namespace {

struct KindRow {
    std::atomic<ZKTrackEffectManager::Maker> maker{nullptr};
    std::atomic<ZKTrackEffectManager::Copier> copier{nullptr};
};

// Built on the first call, so a registration run by another file's static initializer finds the
// table ready, whatever order the files initialize in.
KindRow* kinds() {
    static KindRow rows[kTrackEffectKinds];
    return rows;
}

KindRow* row(ZKTrackEffectKind kind) {
    int i = static_cast<int>(kind);
    return i >= 0 && i < kTrackEffectKinds ? &kinds()[i] : nullptr;
}

} // namespace

void ZKTrackEffectManager::registerKind(ZKTrackEffectKind kind, Maker maker, Copier copier) {
    KindRow* r = row(kind);
    if (!r) return;
    r->maker = maker;
    r->copier = copier;
}

ZKTrackEffectManager::Maker ZKTrackEffectManager::makerOf(ZKTrackEffectKind kind) {
    KindRow* r = row(kind);
    return r ? r->maker.load() : nullptr;
}

ZKTrackEffectManager::Copier ZKTrackEffectManager::copierOf(ZKTrackEffectKind kind) {
    KindRow* r = row(kind);
    return r ? r->copier.load() : nullptr;
}

ZKTrackEffectManager* ZKTrackEffectManager::create(ZKTrackEffectKind kind, ZKRenderTrackImpl* track) {
    KindRow* r = row(kind);
    Maker maker = r ? r->maker.load() : nullptr;
    return maker ? maker(track) : nullptr;
}

ZKTrackEffectManager* ZKTrackEffectManager::copy(ZKTrackEffectKind kind, ZKRenderTrackImpl* track,
                                                 ZKTrackEffectManager* other) {
    KindRow* r = row(kind);
    Copier copier = r ? r->copier.load() : nullptr;
    // A null other gives null, not an empty list, so the copier can count on having a source.
    return copier && other ? copier(track, other) : nullptr;
}

void ZKTrackEffectManager::toJson(ZKJsonWriter& writer) {
    androidLogW("track effect list: this kind has no record, its %zu effects are not saved", numEffects());
    writer.StartObject();
    writer.EndObject();
}

void ZKTrackEffectManager::loadFromJson(const rapidjson::Value&) {
    androidLogW("track effect list: this kind has no record, nothing read");
}

} // namespace ZKEdit
