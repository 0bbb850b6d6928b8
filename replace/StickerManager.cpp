/*
 * Loads sticker templates into the renderer, keeps one record per main composition name, and
 * places, moves, times, refills and frees them. Loading builds the compositions, the sources and
 * the one layer that shows them; the host then edits that layer by name. The main composition
 * passes its time to setStickerCurrentTime, which turns it into a frame of the loop. Removal only
 * hides a sticker and queues its name, and clearRemovedSticker frees it later. mMutex guards the
 * records and the renderer's draw lock keeps frames out during changes; where both are taken, the
 * draw lock comes first.
 */
#include "replace/StickerManager.h"

#include "core/Euler.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/SemaphoreLock.h"
#include "core/Unique.h"
#include "engine/config/Config.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderContext.h"
#include "engine/render/TransformManager.h"
#include "media/AVSource.h"
#include "media/PictureDecodeCheck.h"
#include "replace/ReplaceSourceManager2.h"
#include "replace/StickerMainComp.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// loadStickerTemplate, scenePosition and setStickerCurrentTime read stickerData() without testing
// it, so createStickerMainLayer and place run this check before they load anything.
bool isStickerConfig(const Config* config) {
    if (!config || (config->templateType() & TemplateTypeSticker) == 0 || !config->stickerData()) {
        androidLogE("Not a sticker template; no sticker added");
        return false;
    }
    // A description that failed its checks (size, frame rate, parse) is no template.
    if (!config->isValid()) {
        androidLogE("Sticker template %s is not valid; no sticker added", config->mainCompName().c_str());
        return false;
    }
    return true;
}

} // namespace

StickerManager::StickerManager(RenderContext* renderer) : mRenderer(renderer) {}

StickerManager::~StickerManager() {
    clearRemovedSticker(true);
}

// Takes no lock itself: the caller holds mMutex, which one thread must not lock twice. A sticker
// queued for removal is still found until clearRemovedSticker frees it.
StickerManager::StickerRenderData* StickerManager::find(const std::string& name) {
    auto it = mStickers.find(name);
    return it == mStickers.end() ? nullptr : it->second;
}

bool StickerManager::contains(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    return find(name) != nullptr;
}

size_t StickerManager::pendingRemovals() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRemovals.size();
}

// ---- loading ----

StickerMainComp* StickerManager::loadStickerTemplate(Config* config) {
    if (!config) return nullptr;
    const std::string& mainName = config->mainCompName();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (StickerRenderData* existing = find(mainName)) {
            // The caller may have freed the configuration it added first.
            existing->config = config;
            // Adding again takes the sticker back from a pending removal:
            // otherwise the next frame start frees the record just placed.
            mRemovals.erase(std::remove(mRemovals.begin(), mRemovals.end(), mainName), mRemovals.end());
            return existing->mainComp;
        }
    }
    // The position in this list is the slot index that the replacement and crop methods take.
    const std::vector<TemplateAssetInfo*> replaceable = config->getReplaceableAssets();
    rapidjson::Document doc;
    const rapidjson::Value* records = nullptr;
    if (Json::parse(config->configContent(), doc) && doc.IsObject()) records = Json::member(doc, "comps");
    if (!records || !records->IsArray() || records->Empty()) {
        androidLogE("Sticker template %s has no compositions", mainName.c_str());
        return nullptr;
    }
    std::vector<RenderComp*> comps;
    StickerMainComp* main = nullptr;
    // Records without a name, or with a name the renderer already knows, are skipped. If the main
    // composition is among them, main stays null and the whole load fails below.
    for (const rapidjson::Value& record : records->GetArray()) {
        std::string name;
        if (!record.IsObject() || !Json::readString(record, "name", name)) continue;
        if (mRenderer->comp(name)) {
            androidLogE("Sticker composition %s exists already; not loaded again", name.c_str());
            continue;
        }
        RenderComp* comp = nullptr;
        if (name == mainName && !main) {
            main = new StickerMainComp(mRenderer, name, this);
            comp = main;
        } else {
            comp = new RenderComp(mRenderer, name);
        }
        comp->loadFromJson(record, config);
        comps.push_back(comp);
    }
    if (!main) {
        // Nothing draws them: they go again rather than wait for the renderer's end.
        androidLogE("Sticker template %s has no composition named so", mainName.c_str());
        for (RenderComp* comp : comps) mRenderer->removeComp(comp->name(), true);
        return nullptr;
    }
    // The record is filled without mMutex and listed in one step at the end, so other threads
    // never find a half-built sticker.
    StickerRenderData* data = new StickerRenderData();
    data->mainComp = main;
    data->config = config;
    data->comps = comps;
    data->remainingLoops = config->stickerData()->loopNum;
    data->sourceIds = RenderManager::loadTemplateAsset(mRenderer, config);
    for (const std::string& assetId : data->sourceIds) {
        AVSource* asset = mRenderer->source(assetId);
        // The sticker still shows the rest; the host learns which file is missing.
        if (asset && !asset->valid) {
            androidLogE("Sticker %s: asset %s cannot be shown", mainName.c_str(), assetId.c_str());
        }
    }
    // The main composition becomes a source so that a single layer can show the whole sticker. Its
    // id joins sourceIds, so release takes it out along with the template's assets.
    const std::string id = mRenderer->createCompSource(main, Unique::GenerateID(), "");
    data->layer = new RenderAVLayer(mRenderer);
    data->layer->setSourceID(id, true);
    if (!id.empty()) data->sourceIds.push_back(id);
    // Bit 0 of the settings decides for every composition of the template: a value of 5 turns the
    // blend on, 4 leaves it off.
    const bool oit = (config->attrSettings() & 1) != 0;
    for (RenderComp* comp : comps) {
        comp->setOITBlend(oit);
        comp->contentLoaded();
    }
    for (size_t i = 0; i < replaceable.size(); ++i) {
        AVSource* shown = mRenderer->source(replaceable[i]->key);
        // The entry is created before the null test, so a slot whose source is absent still counts
        // in getReplaceableAssetCount. It has no layers, and prepareReplacement refuses it.
        std::vector<RenderAVLayer*>& users = data->replaceableLayers[static_cast<int>(i)];
        if (!shown) continue;
        // The users are noted once, at load time. A replacement changes their source but not this
        // list, so the same slot can be replaced again.
        for (RenderAVLayer* user : shown->passesUseThisSource()) users.push_back(user);
        // The set is ordered by address; layer ids give a stable first layer.
        std::sort(users.begin(), users.end(),
                  [](RenderAVLayer* a, RenderAVLayer* b) { return a->layerID() < b->layerID(); });
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mStickers[mainName] = data;
    return main;
}

// Anchors 1 to 9 run row by row over a three by three grid that starts at (0, 0). On a 200 x 100
// composition 1 gives (0, 0), 6 gives (200, 50) and 8 gives (100, 100); 5 and unknown values give
// the centre.
Vec2 StickerManager::calculateDefaultAnchor(Config* config) {
    if (!config || !config->stickerData()) return Vec2();
    const float w = static_cast<float>(config->mainCompWidth());
    const float h = static_cast<float>(config->mainCompHeight());
    switch (config->stickerData()->anchor) {
    case 1: return Vec2(0, 0);
    case 2: return Vec2(w / 2, 0);
    case 3: return Vec2(w, 0);
    case 4: return Vec2(0, h / 2);
    case 6: return Vec2(w, h / 2);
    case 7: return Vec2(0, h);
    case 8: return Vec2(w / 2, h);
    case 9: return Vec2(w, h);
    default: return Vec2(w / 2, h / 2);
    }
}

// A position that is not absolute counts in percent of the scene: (50, 25) on a 1080 x 1920 scene
// becomes (540, 480). Without a scene configuration the renderer's own size is used.
Vec2 StickerManager::scenePosition(const Config* config) const {
    const StickerTemplateData* sticker = config->stickerData();
    Vec2 p = sticker->position;
    if (!sticker->absolute) {
        const Config* scene = mRenderer->config();
        const float sw = static_cast<float>(scene ? scene->mainCompWidth() : mRenderer->width(false));
        const float sh = static_cast<float>(scene ? scene->mainCompHeight() : mRenderer->height(false));
        p = Vec2(p.x * (sw / 100), p.y * (sh / 100));
    }
    return p;
}

// The layer's anchor is the composition's centre, so scale and rotation work around the middle,
// while the position is shifted until the template's default anchor lies on the scene position.
// For a 200 x 100 sticker with default anchor (0, 0) and scene position (300, 400) the layer
// position is (400, 450), which puts the corner at (300, 400).
void StickerManager::placeLayer(StickerRenderData* data) {
    const Config* config = data->config;
    const float w = static_cast<float>(config->mainCompWidth());
    const float h = static_cast<float>(config->mainCompHeight());
    const Vec2 p = scenePosition(config);
    data->layer->setAnchorAtTime(Vec3(w / 2, h / 2, 0), 0);
    data->layer->setPositionAtTime(Vec3(w / 2 - data->defaultAnchor.x + p.x, h / 2 - data->defaultAnchor.y + p.y, 0),
                                   0);
}

// Gives the host a layer that is ready but not in the renderer's layer list; place is the path
// that also lists it. Null means the configuration was refused, the draw lock was not obtained or
// loading failed.
RenderAVLayer* StickerManager::createStickerMainLayer(Config* config, long startFrame) {
    if (!isStickerConfig(config)) return nullptr;
    SemaphoreLock drawing(*mRenderer->drawLock());
    if (!drawing.held()) return nullptr;
    return prepareLayer(config, startFrame);
}

// Both callers hold the draw lock already. mMutex is taken only after loadStickerTemplate has
// returned, because that method locks it too. For a sticker that is loaded already this sets
// start, anchor and position anew but leaves its scale and rotation.
RenderAVLayer* StickerManager::prepareLayer(Config* config, long startFrame) {
    if (!loadStickerTemplate(config)) return nullptr;
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(config->mainCompName());
    if (!data) return nullptr;
    data->startFrame = startFrame;
    data->defaultAnchor = calculateDefaultAnchor(config);
    const double fps = mRenderer->frameRate();
    const int64_t total = static_cast<int64_t>(mRenderer->durationFrame());
    data->layer->setLayerStartTime(TimeUnit(static_cast<int64_t>(startFrame), fps));
    data->layer->setLayerInPoint(TimeUnit(static_cast<int64_t>(startFrame), fps));
    // The layer lasts to the end of the scene: with 300 frames and a start at 120 it gets 180. A
    // start past the end gives 0 rather than a negative length.
    data->layer->setLayerDuration(TimeUnit(std::max<int64_t>(total - startFrame, 0), fps));
    placeLayer(data);
    // The layer stays hidden, also after being added again, until setEnable turns it on.
    data->layer->setEnabled(false);
    return data->layer;
}

// Shared path of the four placing methods, which differ only in put, the step that lists the
// layer. Answers the sticker's name, by which the other methods address it, or an empty string on
// failure.
std::string StickerManager::place(Config* config, long startFrame, const std::string* other,
                                  const std::function<void(RenderAVLayer*, RenderAVLayer*)>& put) {
    if (!isStickerConfig(config)) return "";
    // A sticker cannot be placed next to itself.
    if (other && config->mainCompName() == *other) return "";
    // One hold from loading to listing: the frame-start clean-up, which frees
    // removed stickers under the same lock, cannot free this one or the
    // reference midway.
    SemaphoreLock drawing(*mRenderer->drawLock());
    if (!drawing.held()) return "";
    RenderAVLayer* reference = nullptr;
    // The reference is looked up before anything is loaded, so an unknown name leaves nothing to
    // undo. The inner scope frees mMutex again, since prepareLayer locks it.
    if (other) {
        std::lock_guard<std::mutex> lock(mMutex);
        StickerRenderData* data = find(*other);
        if (!data) return "";
        reference = data->layer;
    }
    RenderAVLayer* created = prepareLayer(config, startFrame);
    if (!created) return "";
    // A layer listed already moves to its new place.
    mRenderer->removeLayer(created);
    put(created, reference);
    created->contentLoaded();
    return config->mainCompName();
}

std::string StickerManager::add(Config* config, long startFrame, bool atGroupStart) {
    return place(config, startFrame, nullptr, [&](RenderAVLayer* l, RenderAVLayer*) {
        mRenderer->addLayer(l, atGroupStart, LayerGroupSticker);
    });
}

std::string StickerManager::insertAt(Config* config, long startFrame, unsigned long index) {
    return place(config, startFrame, nullptr, [&](RenderAVLayer* l, RenderAVLayer*) {
        mRenderer->insertLayerAt(l, index, LayerGroupSticker);
    });
}

std::string StickerManager::insertAbove(Config* config, long startFrame, std::string other) {
    return place(config, startFrame, &other, [&](RenderAVLayer* l, RenderAVLayer* reference) {
        mRenderer->insetLayerAbove(l, reference);
    });
}

std::string StickerManager::insertBelow(Config* config, long startFrame, std::string other) {
    return place(config, startFrame, &other, [&](RenderAVLayer* l, RenderAVLayer* reference) {
        mRenderer->insetLayerBelow(l, reference);
    });
}

// ---- removal ----

void StickerManager::removeLocked(const std::string& name) {
    StickerRenderData* data = find(name);
    if (!data) return;
    data->layer->setEnabled(false);
    mRemovals.push_back(name);
}

void StickerManager::remove(const std::string& name) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    removeLocked(name);
}

void StickerManager::removeAll() {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& entry : mStickers) removeLocked(entry.first);
}

// The layer leaves the renderer's list before it is deleted, and before the compositions and
// sources it shows go. The main composition needs no step of its own because it is also in comps;
// crop compositions and replacement files were added to the same two lists.
void StickerManager::release(StickerRenderData* data) {
    mRenderer->removeLayer(data->layer);
    delete data->layer;
    for (RenderComp* comp : data->comps) mRenderer->removeComp(comp->name(), true);
    for (const std::string& id : data->sourceIds) mRenderer->removeSource(id, true);
    delete data;
}

// Does the work that remove and the replacements put off. With all set it frees every sticker, and
// it goes on even if the draw lock was not obtained, because the destructor is the last chance to
// free the records. Otherwise a lock that was not obtained leaves both queues for the next call.
void StickerManager::clearRemovedSticker(bool all) {
    // Freeing changes the root layer list: never while a frame draws or a
    // host thread places a sticker.
    SemaphoreLock drawing(*mRenderer->drawLock());
    if (!drawing.held() && !all) return;
    std::lock_guard<std::mutex> lock(mMutex);
    if (all) {
        for (auto& entry : mStickers) release(entry.second);
        mStickers.clear();
        mRemovals.clear();
    }
    while (!mRemovals.empty()) {
        const std::string name = mRemovals.front();
        mRemovals.pop_front();
        auto it = mStickers.find(name);
        // The sticker may have been freed already through an earlier entry of the same name.
        if (it == mStickers.end()) continue;
        StickerRenderData* data = it->second;
        mStickers.erase(it);
        release(data);
    }
    // The queue holds ids, not pointers: the release above may have removed the source with its
    // sticker, and then the lookup finds nothing to unload.
    for (const std::string& id : mSourcesToUnload) {
        if (AVSource* old = mRenderer->source(id)) mRenderer->unloadSource(old);
    }
    mSourcesToUnload.clear();
}

// Exchanges the two layers' places in the renderer's list. Nothing happens if a name is unknown or
// both names mean the same sticker.
void StickerManager::swap(const std::string& a, const std::string& b) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* first = find(a);
    StickerRenderData* second = find(b);
    if (first && second && first != second) mRenderer->swapLayer(first->layer, second->layer);
}

// ---- transform ----

RenderAVLayer* StickerManager::layer(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? data->layer : nullptr;
}

void StickerManager::setEnable(const std::string& name, bool enabled) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    if (StickerRenderData* data = find(name)) data->layer->setEnabled(enabled);
}

// The position is where the layer's anchor point goes, by default the sticker's centre, and not
// the template's default anchor that placeLayer works with. It is in absolute units, never
// percent.
void StickerManager::setTranslate(const std::string& name, float x, float y) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    if (StickerRenderData* data = find(name)) data->layer->setPositionAtTime(Vec3(x, y, 0), 0);
}

// The position is left alone, so a new anchor shifts the picture: the new point now lies where the
// old one was.
void StickerManager::setAnchor(const std::string& name, float x, float y) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    if (StickerRenderData* data = find(name)) data->layer->setAnchorAtTime(Vec3(x, y, 0), 0);
}

void StickerManager::setScale(const std::string& name, float x, float y) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    // z stays 1: a zero would make the layer matrix singular.
    if (StickerRenderData* data = find(name)) data->layer->setScaleAtTime(Vec3(x, y, 1), 0);
}

// The angle turns the layer around the z axis through its anchor. x and y are written as 0, which
// drops a tilt set on the layer directly.
void StickerManager::setRotation(const std::string& name, float degrees) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    if (StickerRenderData* data = find(name)) data->layer->setRotationAtTime(Vec3(0, 0, degrees), 0);
}

// An unknown name answers a default vector, here and in the three getters below, so use contains
// to tell that case from a real value.
Vec3 StickerManager::position(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? data->layer->getPosition(0) : Vec3();
}

Vec3 StickerManager::anchor(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? data->layer->getAnchor(0) : Vec3();
}

Vec3 StickerManager::rotation(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? data->layer->getRotation(0) : Vec3();
}

Vec3 StickerManager::scale(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? data->layer->getScale(0) : Vec3();
}

// placeLayer sets anchor and position, so together with the two calls before it all four parts of
// the transform return to the template's values. Timing and visibility stay as they are.
void StickerManager::resetTransform(const std::string& name) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return;
    data->defaultAnchor = calculateDefaultAnchor(data->config);
    data->layer->setRotationAtTime(Vec3(0, 0, 0), 0);
    data->layer->setScaleAtTime(Vec3(1, 1, 1), 0);
    placeLayer(data);
}

// Puts the anchor point in the middle of the renderer's area. The picture itself is centred only
// while the anchor is the composition's centre, as placeLayer sets it.
void StickerManager::moveToCenter(const std::string& name) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return;
    data->layer->setPositionAtTime(Vec3(mRenderer->width(false) / 2.0f, mRenderer->height(false) / 2.0f, 0), 0);
}

// ---- timing ----

void StickerManager::restart(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return;
    data->remainingLoops = data->config->stickerData()->loopNum;
    data->paused = false;
}

// Holds the last frame shown, because setStickerCurrentTime then passes no time on. The pause does
// not stop the scene's clock: after resume the current time is mapped as usual, so the frames that
// went by are skipped.
void StickerManager::pause(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (StickerRenderData* data = find(name)) data->paused = true;
}

void StickerManager::resume(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (StickerRenderData* data = find(name)) data->paused = false;
}

bool StickerManager::paused(const std::string& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data && data->paused;
}

// Maps the layer's time to a frame of the composition. Answers false for a composition that is not
// the main one of a listed sticker, which includes one that loadStickerTemplate is still building.
bool StickerManager::setStickerCurrentTime(RenderComp* comp, const TimeUnit& time) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = nullptr;
    std::string name;
    for (auto& entry : mStickers) {
        if (entry.second->mainComp == comp) {
            data = entry.second;
            name = entry.first;
            break;
        }
    }
    if (!data) return false;
    const int64_t f = time.frame(false);
    // While paused, lastFrame is not updated and the loop limit is not tested, so a paused sticker
    // does not expire.
    if (f == data->lastFrame || data->paused) return true;
    data->lastFrame = f;
    const StickerTemplateData& s = *data->config->stickerData();
    const int64_t duration = static_cast<int64_t>(comp->durationFrame());
    int64_t frame = 0;
    // Type 1 repeats the whole composition with a gap after each round. With a duration of 50 and
    // an interval of 10 the period is 60, so time frame 130 is in round 2 at frame 10.
    if (s.loopType == 1) {
        const int64_t period = duration + s.interval;
        const int64_t g = period > 0 ? f / period : 0;
        // remainingLoops is compared with the round number and not counted down: with 2 loops and
        // a period of 60 the sticker is queued at frame 120. It is only queued because its
        // composition is in use right now.
        if (!s.loop && g >= data->remainingLoops) removeLocked(name);
        frame = wrapNonNegative(f, period);
        if (g != data->loopIndex) {
            data->loopIndex = g;
            const double fps = data->config->frameRate();
            // The composition's time falls back to the start with each round, so these sources get
            // the time of the finished rounds as an offset in seconds. Round 2 of a 60 frame
            // period at 30 frames per second gives 4.
            for (const auto& continuing : data->continuingSources) {
                AVSource* source = mRenderer->source(continuing.second);
                if (source && fps > 0) source->timeOffset = static_cast<double>(period * g) / fps;
            }
        }
    } else {
        // Here an intro runs up to start, the part from start to end loops, and an outro follows.
        // Take start 10, end 30, interval 5 and 2 loops: a round is 25 frames long and the outro
        // begins at 10 + 50 - 5 = 55, as the last round has no gap after it. An endless loop never
        // reaches the outro.
        const int64_t start = s.startTime;
        const int64_t end = s.endTime;
        const int64_t length = end - start + s.interval;
        const int64_t outro = s.loop ? 0 : start + s.loopNum * length - s.interval;
        const int64_t total = static_cast<int64_t>(data->config->duration());
        if (f <= start) {
            frame = f;
        } else if (s.loop || f < outro) {
            // With the numbers above, frame 40 is 5 into the second round and shows 15. Frame 33
            // falls into the gap and holds the end frame, 30.
            const int64_t m = wrapNonNegative(f - start, length);
            frame = start + m < end ? start + m : end;
        } else if (f <= total + outro - end) {
            // The outro goes on from the end frame without a jump: frame 55 shows 30. With a total
            // of 60 it reaches the last frame at 85, and later times hold it.
            frame = f - outro + end;
        } else {
            frame = total;
        }
    }
    // The base class is named on purpose. A virtual call would go through StickerMainComp back
    // into this method, which would lock mMutex a second time.
    comp->RenderComp::setCurrentCompTime(TimeUnit(frame, comp->frameRate()));
    return true;
}

// ---- replacement ----

bool StickerManager::prepareReplacement(StickerRenderData* data, const std::string& path, bool pixelsDecode, int index,
                                        AVSource*& old, std::string& fileId) {
    auto slot = data->replaceableLayers.find(index);
    if (slot == data->replaceableLayers.end() || slot->second.empty()) return false;
    old = slot->second.front()->layerSource();
    fileId = mRenderer->createAVFileSource(path, Unique::GenerateID(), 0, "");
    AVSource* media = fileId.empty() ? nullptr : mRenderer->source(fileId);
    // A picture whose header reads but whose pixels do not would show nothing.
    if (!media || !media->valid ||
        (media->fileType() == AVFileType::Image && !pixelsDecode)) {
        androidLogE("Sticker replacement %s cannot be read; the slot keeps its source", path.c_str());
        mRenderer->removeSource(fileId, true);
        return false;
    }
    return true;
}

// The new file is wrapped in a composition of the slot's size, so the layers that use the slot
// keep their layout whatever size the file has. A false answer leaves the slot's layers on the
// source they had.
bool StickerManager::replaceSource(const std::string& name, std::string path, int index, bool continueAcrossLoops) {
    // A whole picture decode runs before the locks: a frame must not wait on it.
    const bool pixelsDecode = PictureDecodeCheck::decodes(path);
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return false;
    AVSource* old = nullptr;
    std::string fileId;
    if (!prepareReplacement(data, path, pixelsDecode, index, old, fileId)) return false;
    AVSource* media = mRenderer->source(fileId);
    // The size comes from the source shown so far. A slot without one takes the size of the new
    // file.
    const int w = old ? old->width(false) : media->width(false);
    const int h = old ? old->height(false) : media->height(false);
    RenderComp* crop =
        ReplaceSourceManager2::createCompToCrop(mRenderer, w, h, media, ReplaceSourceManager2::kAdaptCover);
    const std::string compId = crop ? mRenderer->createCompSource(crop, Unique::GenerateID(), "") : "";
    if (compId.empty()) {
        if (crop) mRenderer->removeComp(crop->name(), true);
        mRenderer->removeSource(fileId, true);
        return false;
    }
    // The composition source is marked as looping, so that a short file can fill a slot that is
    // shown for longer.
    AVSource* compSource = mRenderer->source(compId);
    VeReplaceableAssetInfo looping = compSource->sourceExtraAttribute();
    looping.loop = 1;
    compSource->setSourceExtraAttribute(looping);

    // From here on nothing fails. The record takes over the file, the composition source and the
    // composition, and release will remove them.
    data->sourceIds.push_back(fileId);
    data->sourceIds.push_back(compId);
    data->comps.push_back(crop);
    const std::vector<RenderLayer*> cropLayers = crop->layers();
    // A null entry is allowed here: the crop transform methods test for it and answer false.
    data->cropLayers[index] = cropLayers.empty() ? nullptr : dynamic_cast<RenderAVLayer*>(cropLayers.front());
    data->replacedPaths[index] = path;
    for (RenderAVLayer* user : data->replaceableLayers[index]) {
        user->setSourceID(compId, true);
        if (RenderComp* parent = user->parentComp()) parent->markContentDirty(true);
    }
    const bool moving = media->fileType() == AVFileType::Video || media->fileType() == AVFileType::Gif;
    // Only videos and animated pictures have a time that can run on across rounds. The offsets are
    // written when the round number changes, so loopIndex goes back to 0: in round 3, say, the
    // next new frame sees a change and gives this source its offset.
    if (continueAcrossLoops && moving) {
        data->continuingSources[index] = compId;
        data->loopIndex = 0;
    } else {
        data->continuingSources.erase(index);
    }
    // The old source is only queued here; clearRemovedSticker unloads it once the draw lock is
    // free again.
    if (old) mSourcesToUnload.push_back(old->key());
    return true;
}

// The layers show the file source directly, so its own size counts, and no crop layer is recorded
// for the slot.
bool StickerManager::replaceSourceWithNoCrop(const std::string& name, std::string path, int index) {
    // A whole picture decode runs before the locks: a frame must not wait on it.
    const bool pixelsDecode = PictureDecodeCheck::decodes(path);
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return false;
    AVSource* old = nullptr;
    std::string fileId;
    if (!prepareReplacement(data, path, pixelsDecode, index, old, fileId)) return false;
    data->sourceIds.push_back(fileId);
    data->replacedPaths[index] = path;
    for (RenderAVLayer* user : data->replaceableLayers[index]) {
        user->setSourceID(fileId, true);
        if (RenderComp* parent = user->parentComp()) parent->markContentDirty(true);
    }
    if (old) mSourcesToUnload.push_back(old->key());
    return true;
}

// ---- queries ----

std::string StickerManager::getStickerAtPoint(float x, float y) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    const std::vector<RenderLayer*> all = mRenderer->layers();
    const std::vector<int> range = mRenderer->groupRange(LayerGroupSticker);
    if (range.size() < 2) return "";
    for (int i = range[1] - 1; i >= range[0]; --i) {
        RenderLayer* candidate = all[static_cast<size_t>(i)];
        // A hidden or removed sticker cannot be touched.
        if (!candidate->enabled()) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(candidate);
        if (!av || !av->isPointInLayerTightBoundingBox(Vec2(x, y), false)) continue;
        // A layer in the group that belongs to no record is passed over, and the search goes on
        // with the next one.
        for (const auto& entry : mStickers) {
            if (entry.second->layer->layerID() == av->layerID()) return entry.first;
        }
    }
    return "";
}

RenderAVLayer* StickerManager::getCropLayer(const std::string& name, int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return nullptr;
    auto it = data->cropLayers.find(index);
    return it == data->cropLayers.end() ? nullptr : it->second;
}

// local is the crop layer's own transform, the one setCropLayerTransform takes back. world applies
// it first, then the slot layer's transform inside the sticker, then that of the sticker's layer.
// If several layers use the slot, the one with the lowest layer id counts. All are read at time 0.
bool StickerManager::getCropLayerTransform(const std::string& name, int index, Mat4& local, Mat4& world) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return false;
    auto crop = data->cropLayers.find(index);
    auto slot = data->replaceableLayers.find(index);
    if (crop == data->cropLayers.end() || !crop->second || slot == data->replaceableLayers.end() ||
        slot->second.empty()) {
        return false;
    }
    local = crop->second->getAETransform(0, false);
    Mat4 outer;
    Mat4::mult(data->layer->getAETransform(0, false), slot->second.front()->getWorldAETransformNoCollapse(0, false),
               outer);
    Mat4::mult(outer, local, world);
    return true;
}

// Splits the matrix into position, scale and rotation around the layer's current anchor, which
// stays unchanged.
bool StickerManager::setCropLayerTransform(const std::string& name, int index, Mat4 local) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    if (!data) return false;
    auto crop = data->cropLayers.find(index);
    if (crop == data->cropLayers.end() || !crop->second) return false;
    RenderAVLayer* layer = crop->second;
    Vec3 position, scale;
    Quaternion rotation;
    local.decompose(layer->getAnchor(0), position, rotation, scale);
    Euler angles;
    angles.setWithQuaternion(rotation, 0);
    layer->setPositionAtTime(position, 0);
    layer->setScaleAtTime(scale, 0);
    // Only the turn around z is kept; a tilt around x or y in the matrix is dropped. The layer
    // expects degrees, so an angle of about 1.571 is stored as 90.
    layer->setRotationAtTime(Vec3(0, 0, angles.z * kRadToDeg), 0);
    if (RenderComp* parent = layer->parentComp()) parent->markContentDirty(true);
    return true;
}

// Gives a copy, so the host can read it after the locks are gone. Each replaced slot has its
// latest path; slots never replaced are absent.
std::map<int, std::string> StickerManager::getReplacedSourcePaths(const std::string& name) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? data->replacedPaths : std::map<int, std::string>();
}

int StickerManager::getReplaceableAssetCount(const std::string& name) {
    SemaphoreLock drawing(*mRenderer->drawLock());
    std::lock_guard<std::mutex> lock(mMutex);
    StickerRenderData* data = find(name);
    return data ? static_cast<int>(data->replaceableLayers.size()) : 0;
}

} // namespace Core
} // namespace ZKVideoEngine
