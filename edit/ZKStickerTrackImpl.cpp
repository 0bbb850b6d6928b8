/*
 * Turns a sticker template package into compositions and sources in the edit's renderer and points
 * the layer at a source over the main composition. setResource builds such a render and leaves it
 * pending; the next frame's prepareRender makes it current and deletes the one before. The layer
 * uses the source it shows, so handOver must move it away before deleteRender runs. A replace
 * description is only stored, then applied to the current render in a frame, and what it creates
 * is listed in that render so that it is removed with it.
 */
#include "edit/ZKStickerTrackImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKPackage.h"
#include "edit/ZKStickerPackage.h"
#include "edit/ZKVEResource.h"
#include "engine/config/Config.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "engine/config/VeReplaceableAssetInfo.h"
#include "replace/ReplaceSourceManager2.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// What a sticker lasts when it is given no duration of its own.
const double kDefaultStickerDuration = 3.0;

void setCode(ZKVE_ERROR_CODE* code, ZKVE_ERROR_CODE value) {
    if (code) *code = value;
}

} // namespace

ZKStickerTrackImpl::ZKStickerTrackImpl(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration,
                                       ZKVE_ERROR_CODE* code)
    : ZKRenderTrackImpl(composite, ZKVE_TRACK_STICKER) {
    // Set before any render exists; prepareRender later copies the flag to the composition source.
    // If setResource refuses the resource, the track still exists but isValid() is false.
    ZKRenderTrackImpl::setLoop(true);
    setResource(resource, duration, code);
}

ZKStickerTrackImpl::ZKStickerTrackImpl(ZKCompositeImpl* composite, ZKStickerTrackImpl* other)
    : ZKRenderTrackImpl(composite, other) {
    const ZKVEResource* from = other->resource();
    // The clone builds its own package and render from the copied resource. Neither can be shared,
    // since each track deletes its own.
    setResource(from ? ZKVEResource(*from) : ZKVEResource(), other->trackDuration(), nullptr);
    setLoop(true);
}

ZKStickerTrackImpl::ZKStickerTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record)
    : ZKRenderTrackImpl(composite, ZKVE_TRACK_STICKER) {
    // The base part is already built here, so this runs the class's own override, which reads the
    // sticker record too.
    loadTrackFromJson(record);
}

ZKStickerTrackImpl::~ZKStickerTrackImpl() {
    std::lock_guard<std::mutex> lock(mLock);
    // The layer lets go of its source first, because deleteRender removes that source from the
    // renderer.
    if (!sourceID().empty()) RenderAVLayer::removeSource();
    deleteRender(mPendingRender);
    mPendingRender = nullptr;
    deleteRender(mCurrentRender);
    mCurrentRender = nullptr;
    delete mPackage;
    mPackage = nullptr;
}

ZKRenderTrackImpl* ZKStickerTrackImpl::clone() { return new ZKStickerTrackImpl(mComposite, this); }

// ---- resource ----

bool ZKStickerTrackImpl::setResource(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) {
    // The checks come before any change, so a refused resource leaves the package, render and
    // duration as they were.
    if (!resource.isValid()) {
        androidLogE("sticker track: the resource is not valid");
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return false;
    }
    if (resource.resourceType() != ZKVE_RESOURCE_STICKER) {
        androidLogE("sticker track: resource type %d is not a sticker", static_cast<int>(resource.resourceType()));
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return false;
    }
    ZKPackage* made = ZKPackage::createPackageFromResource(resource, nullptr);
    // A package of another class gives null here while made still owns the object, so it is
    // deleted below. Deleting a null made does nothing.
    auto* package = dynamic_cast<ZKStickerPackage*>(made);
    if (package == nullptr) {
        androidLogE("sticker track: no package for %s", resource.resourcePath().c_str());
        delete made;
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return false;
    }
    // Built before the lock: the old render stays shown meanwhile.
    RenderData* render = createRender(package);
    {
        std::lock_guard<std::mutex> lock(mLock);
        delete mPackage;
        mPackage = package;
        // The layer may show the pending render already (no current one).
        handOver(mPendingRender, mCurrentRender ? mCurrentRender : render);
        // A pending render that no frame has taken over is dropped: after two calls between frames
        // only the second one's render remains.
        deleteRender(mPendingRender);
        mPendingRender = render;
        mRenderChanged = true;
        // Without a current render the layer would have no source until the next frame, so it is
        // bound to the pending one at once.
        if (mCurrentRender == nullptr && render != nullptr) bindLayerTo(render);
    }
    // A duration of 2.5 is kept, while 0 or -1 gives 3. The isfinite test catches NaN and
    // infinity, which are not below zero.
    ZKRenderTrackImpl::setDuration(VeSecondsLEqualThan(duration, 0.0, true) || !std::isfinite(duration)
                                       ? kDefaultStickerDuration
                                       : duration);
    // Passes the unchanged flag on to the current render's source, if there is one. The new render
    // gets it in prepareRender.
    setLoop(ZKRenderTrackImpl::loop());
    markTrackContentChanged();
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

// Tells only that a package is held; its render may still have failed to build.
bool ZKStickerTrackImpl::isValid() { return mPackage != nullptr; }

const ZKVEResource* ZKStickerTrackImpl::resource() { return mPackage ? &mPackage->resource() : nullptr; }

double ZKStickerTrackImpl::trackSourceDuration() { return mPackage ? mPackage->resource().duration() : 0.0; }

// Reaches the current render only. The attribute is read, changed and written back whole, so its
// other fields keep their values.
void ZKStickerTrackImpl::setLoop(bool loop) {
    ZKRenderTrackImpl::setLoop(loop);
    if (mCurrentRender == nullptr || mCurrentRender->compSource == nullptr) return;
    VeReplaceableAssetInfo attribute = mCurrentRender->compSource->sourceExtraAttribute();
    attribute.loop = loop ? 1 : 0;
    mCurrentRender->compSource->setSourceExtraAttribute(attribute);
}

// The pending render is not considered, so this is null until a frame has taken one over.
AVSource* ZKStickerTrackImpl::layerOriginSource() { return mCurrentRender ? mCurrentRender->compSource : nullptr; }

RenderComp* ZKStickerTrackImpl::getCurrentRender() {
    // The lock covers the lookup alone. The composition belongs to its render and must not be used
    // after that render is replaced.
    std::lock_guard<std::mutex> lock(mLock);
    if (mPendingRender) return mPendingRender->mainComp;
    return mCurrentRender ? mCurrentRender->mainComp : nullptr;
}

std::vector<std::string> ZKStickerTrackImpl::getReplaceableAssets() {
    std::vector<std::string> out;
    Config* config = mPackage ? mPackage->configObject() : nullptr;
    if (config == nullptr) return out;
    for (const TemplateAssetInfo* asset : config->getReplaceableAssets()) {
        if (asset) out.push_back(asset->json);
    }
    return out;
}

// An empty text cancels a waiting one, because the frame pass takes empty to mean nothing to do.
void ZKStickerTrackImpl::replaceWithJson(const std::string& json, const ReplaceTextDrawCallback& callback) {
    mReplaceJson = json;
    mTextDrawCallback = callback;
}

// ---- renders ----

ZKStickerTrackImpl::RenderData* ZKStickerTrackImpl::createRender(ZKStickerPackage* package) {
    // Null is a permitted result: setResource keeps the package, and handOver, deleteRender and
    // prepareRender all accept a null render.
    Config* config = package ? package->configObject() : nullptr;
    RenderManager* r = renderer();
    if (config == nullptr || !config->isValid() || config->folder().empty() || r == nullptr) {
        androidLogE("sticker template error");
        return nullptr;
    }
    auto* render = new RenderData();
    std::vector<RenderComp*> comps;
    rapidjson::Document doc;
    if (Json::parse(config->configContent(), doc) && doc.IsObject()) {
        const rapidjson::Value* list = Json::member(doc, "comps");
        // A missing "comps" or one that is no array counts as zero entries, which leads to a
        // render without a main composition.
        const size_t count = list && list->IsArray() ? list->Size() : 0;
        for (size_t i = 0; i < count; ++i) {
            const rapidjson::Value& element = (*list)[static_cast<rapidjson::SizeType>(i)];
            std::string name;
            if (!element.IsObject() || !Json::readString(element, "name", name)) continue;
            // A composition named twice would leave the second unregistered
            // and owned by nobody.
            if (r->comp(name) != nullptr) {
                androidLogE("sticker track: composition %s exists already; not loaded again", name.c_str());
                // The name stays out of compNames, so deleting this render does not remove a
                // composition it did not make. If it was the main one, mainComp stays null.
                continue;
            }
            auto* comp = new RenderComp(r, name);
            comp->loadFromJson(element, config);
            render->compNames.push_back(name);
            comps.push_back(comp);
            if (name == config->mainCompName()) render->mainComp = comp;
        }
    }
    // The ids are kept because deleteRender finds the sources through them.
    render->sourceIds = RenderManager::loadTemplateAsset(r, config);
    // Without its main composition the package has nothing to show.
    const std::string id = render->mainComp ? r->createCompSource(render->mainComp, Unique::GenerateID(), "") : "";
    if (render->mainComp == nullptr) androidLogE("sticker track: no composition named %s", config->mainCompName().c_str());
    if (!id.empty()) {
        // Listed with the asset sources so that deleteRender removes it too.
        render->sourceIds.push_back(id);
        render->compSource = r->source(id);
    }
    // Only the lowest bit counts: a setting of 3 turns it on, 2 leaves it off.
    const bool oit = (config->attrSettings() & 1) != 0;
    // A second pass, so that contentLoaded runs only after the package's compositions and sources
    // have all been made, whatever their order in the list.
    for (RenderComp* comp : comps) {
        comp->setOITBlend(oit);
        comp->contentLoaded();
    }
    return render;
}

// The caller must have moved the layer off this render first. Without a renderer only the
// bookkeeping is freed.
void ZKStickerTrackImpl::deleteRender(RenderData* render) {
    if (render == nullptr) return;
    if (RenderManager* r = renderer()) {
        for (const std::string& name : render->compNames) r->removeComp(name, true);
        for (const std::string& id : render->sourceIds) r->removeSource(id, true);
    }
    delete render;
}

// Does nothing for a render without a source, so the layer then keeps what it shows.
void ZKStickerTrackImpl::bindLayerTo(RenderData* render) {
    if (render != nullptr && render->compSource != nullptr) setSourceID(render->compSource->key(), true);
}

// Acts only if the layer shows leaving's source. Say setResource brings C while B is pending. With
// A current the layer is on A, so nothing moves and B can be deleted; with no current render the
// layer is on B and goes to C.
void ZKStickerTrackImpl::handOver(RenderData* leaving, RenderData* next) {
    // The layer is a user of the composition source: it lets go before the
    // source is deleted.
    if (leaving == nullptr || leaving->compSource == nullptr || sourceID() != leaving->compSource->key()) return;
    if (next != nullptr && next->compSource != nullptr)
        bindLayerTo(next);
    else
        RenderAVLayer::removeSource();
}

// If the last setResource kept its package but built no render, neither branch applies and the
// current render stays on show.
void ZKStickerTrackImpl::prepareRender() {
    if (!mRenderChanged) return;
    std::lock_guard<std::mutex> lock(mLock);
    if (mPackage == nullptr) {
        handOver(mCurrentRender, nullptr);
        deleteRender(mCurrentRender);
        mCurrentRender = nullptr;
    } else if (mPendingRender != nullptr) {
        // The layer must be on the new source before the old render, with its source, is deleted.
        handOver(mCurrentRender, mPendingRender);
        deleteRender(mCurrentRender);
        mCurrentRender = mPendingRender;
        // setLoop does not touch a pending render, so a change made while it waited is applied
        // here.
        if (AVSource* source = mCurrentRender->compSource) {
            VeReplaceableAssetInfo attribute = source->sourceExtraAttribute();
            attribute.loop = ZKRenderTrackImpl::loop() ? 1 : 0;
            source->setSourceExtraAttribute(attribute);
        }
    }
    // The render now belongs to mCurrentRender; leaving it here too would have it deleted twice.
    mPendingRender = nullptr;
    mRenderChanged = false;
}

// ---- per frame ----

void ZKStickerTrackImpl::preparePropertyForFrame(const TimeUnit& time) {
    // Comes first, so that a waiting replacement fills the newly taken render and not the one
    // being deleted.
    prepareRender();
    // Without a current render the text stays waiting for a later frame.
    if (!mReplaceJson.empty() && mCurrentRender != nullptr) {
        Config* config = mPackage ? mPackage->configObject() : nullptr;
        ReplaceSourceManager2 replacer(mCurrentRender->mainComp, mCurrentRender->sourceIds, config,
                                       mTextDrawCallback);
        replacer.replace(mReplaceJson);
        const std::vector<std::string>& sources = replacer.getNewSources();
        const std::vector<std::string>& comps = replacer.getNewComps();
        // What the replacer made is added to the render's lists, or deleteRender would leave it
        // behind in the renderer.
        mCurrentRender->sourceIds.insert(mCurrentRender->sourceIds.end(), sources.begin(), sources.end());
        mCurrentRender->compNames.insert(mCurrentRender->compNames.end(), comps.begin(), comps.end());
        // Applied once: a render taken over later is not filled from this text.
        mReplaceJson.clear();
    }
    bindLayerTo(mCurrentRender);
    RenderAVLayer::prepareForFrame(time);
    ZKRenderTrackImpl::preparePropertyForFrame(time);
}

void ZKStickerTrackImpl::generateSourceTime(const TimeUnit& time, SourceTimes& times) {
    RenderData* render = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // The pending render comes first because the next prepareRender will show it. Without a
        // composition source the return below skips the base class's pass as well.
        render = mPendingRender ? mPendingRender : mCurrentRender;
        if (render == nullptr || render->compSource == nullptr) return;
        // The source counts in its own time, so the parent's time is converted first. The lock
        // keeps setResource from deleting the render during the call.
        render->compSource->generateSourceTime(this, parentTimeToSourceTime(time), times);
    }
    ZKRenderTrackImpl::generateSourceTime(time, times);
}

// ---- record ----

void ZKStickerTrackImpl::writeStickerRecord(ZKJsonWriter& writer) {
    writer.Key("sticker");
    writer.StartObject();
    if (mPackage != nullptr) {
        writer.Key("pack");
        mPackage->toJson(writer);
    }
    // Without a package this leaves an empty object, which readStickerRecord takes as no package.
    writer.EndObject();
}

void ZKStickerTrackImpl::readStickerRecord(const rapidjson::Value& record) {
    const rapidjson::Value* sticker = Json::member(record, "sticker");
    const rapidjson::Value* pack = sticker && sticker->IsObject() ? Json::member(*sticker, "pack") : nullptr;
    if (pack == nullptr || !pack->IsObject()) return;
    ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, editManager());
    // No code is asked for, so a refused resource shows only in the log and the track stays
    // without a package. The duration passed is provisional when the common keys follow.
    setResource(resource, trackDuration(), nullptr);
}

void ZKStickerTrackImpl::toJson(ZKJsonWriter& writer) {
    // The base class writes bare members, so the enclosing object is opened and closed here.
    writer.StartObject();
    ZKRenderTrackImpl::toJson(writer);
    writeStickerRecord(writer);
    writer.EndObject();
}

void ZKStickerTrackImpl::loadTrackFromJson(const rapidjson::Value& record) {
    // The sticker comes first because setResource sets a duration. If the track's is 0 it becomes
    // 3, and a "t_dur" of 5 read afterwards makes it 5. In the reverse order setResource would
    // write over the duration just read.
    readStickerRecord(record);
    ZKRenderTrackImpl::loadTrackFromJson(record);
}

} // namespace ZKEdit
