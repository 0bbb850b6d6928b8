/*
 * Decides what a text track draws: a bubble package's composition with the text in its slot, or
 * plain text, with the text animations applied to either. setBubble builds a render and leaves it
 * pending; prepareForFrame makes it current, hands the visible animator groups to the shown
 * provider and sets the time. mRenderMutex guards the bubble package and the pending render,
 * mListMutex the animation list. The two are taken one after the other, not nested, while an
 * animation's own mutex is taken inside mListMutex.
 */
#include "edit/effects/ZKTextEffectInternal.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKPackage.h"
#include "edit/ZKTextBubblePackage.h"
#include "edit/ZKTextTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKTextAnimationEffectImpl.h"
#include "engine/config/Config.h"
#include "engine/render/RenderManager.h"
#include "text/TextAnimatorGroup.h"
#include "text/TextBuilder.h"
#include "text/TextProviderFactory.h"
#include "text/TextSourceProvider.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// A numbered picture set beyond this comes only from a broken package.
const int kMaxSequencePictures = 100000;

// One source of a bubble asset other than the text slot, made the way the
// scene renderer makes template assets; "" when none is made.
std::string loadBubbleAsset(RenderManager* renderer, Config* config, const TemplateAssetInfo& asset) {
    switch (asset.kind) {
    case 1: {
        // A count of 0 or 1 means a single file under the asset's own name, without an index.
        if (asset.num <= 1) {
            const std::string path = config->assetFile(asset.name);
            return path.empty() ? std::string() : renderer->createAVFileSource(path, asset.key, asset.fps, asset.json);
        }
        if (asset.num > kMaxSequencePictures) {
            androidLogE("Asset %s asks for %d pictures; not loaded", asset.key.c_str(), asset.num);
            return "";
        }
        // The index goes before the last dot: "star.png" with 3 pictures gives star_0.png,
        // star_1.png and star_2.png, and "a.b.png" gives a.b_0.png. A name without a dot gets the
        // index at its end.
        const size_t dot = asset.name.rfind('.');
        const std::string stem = dot == std::string::npos ? asset.name : asset.name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : asset.name.substr(dot);
        std::vector<std::string> files;
        for (int i = 0; i < asset.num; ++i) {
            std::string path = config->assetFile(stem + "_" + std::to_string(i) + ext);
            // One missing picture drops the whole sequence, since a shorter list would move the
            // later pictures to earlier places.
            if (path.empty()) return "";
            files.push_back(path);
        }
        return renderer->createImageSequenceSource(files, asset.key, asset.fps, asset.json);
    }
    case 3:
        // For this kind the asset's name is that of a composition, which has to be registered by
        // now.
        return renderer->createCompSource(renderer->comp(asset.name), asset.key, asset.json);
    case 4:
        // Here the asset's name holds the colour.
        return renderer->createSolidSource(Color(asset.name), asset.width, asset.height, asset.key, asset.json);
    case 6: {
        const std::string dataFile = config->dataFile(asset.textAnim);
        if (dataFile.empty()) return "";
        return renderer->createTextSource(dataFile, (config->templateType() & TemplateTypeTextAsset) != 0,
                                          asset.key, asset.json);
    }
    default:
        return "";
    }
}

} // namespace

// Plays the bubble in a loop: with a 2-second composition, second 5 shows second 1. A composition
// without a length has nothing to wrap by and stays at 0. The wrapped time carries the
// composition's own frame rate, or the caller's when it has none.
bool VeBubbleComp::setCurrentCompTime(const TimeUnit& time) {
    const double length = duration();
    const double fps = frameRate() > 0 ? frameRate() : time.fps();
    const double t = length > 0 ? VeSecondsMod(time.seconds(), length, true) : 0.0;
    return RenderComp::setCurrentCompTime(TimeUnit(t, fps));
}

ZKTextEffectInternal::ZKTextEffectInternal(ZKTextTrackImpl* track) : mRenderer(track->renderer()), mTrack(track) {}

// Builds a render of its own from the other's bubble resource and copies the animations in list
// order. Text set on the other's builder is not copied here.
ZKTextEffectInternal::ZKTextEffectInternal(ZKTextTrackImpl* track, ZKTextEffectInternal* other)
    : ZKTextEffectInternal(track) {
    if (ZKTextBubblePackage* bubble = other->bubblePackage()) setBubble(ZKVEResource(bubble->resource()));
    std::vector<ZKTextAnimationEffectImpl*> theirs;
    other->getAnimations(theirs);
    for (ZKTextAnimationEffectImpl* animation : theirs) addAnimationByCopy(animation, -1);
}

// Providers go before the animations, because their animator lists may still point at groups that
// the animations own.
ZKTextEffectInternal::~ZKTextEffectInternal() {
    deletePureText();
    deleteRender(mCurrentRender);
    deleteRender(mPendingRender);
    mCurrentRender = mPendingRender = nullptr;
    for (ZKTextAnimationEffectImpl* animation : mAnimations) delete animation;
    mAnimations.clear();
    delete mLonePackage;
}

// ---- bubble ----

bool ZKTextEffectInternal::hasBubble() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mBubblePackage != nullptr;
}

ZKTextBubblePackage* ZKTextEffectInternal::bubblePackage() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mBubblePackage;
}

// An invalid resource or a package of another type leaves the present bubble as it is. A bubble
// package whose render cannot be built is still accepted, so toJson writes it.
void ZKTextEffectInternal::setBubble(const ZKVEResource& resource) {
    if (!resource.isValid()) return;
    ZKPackage* made = ZKPackage::createPackageFromResource(resource, nullptr);
    auto* package = dynamic_cast<ZKTextBubblePackage*>(made);
    if (!package) {
        delete made;
        return;
    }
    // Parsing and loading happen outside the lock, so that a frame waiting for mRenderMutex is not
    // held up by them.
    TextRenderData* render = createRender(package);
    TextRenderData* unused = nullptr;
    ZKTextBubblePackage* lone = nullptr;
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        // This pointer owns nothing: the package is deleted with its render, or through
        // mLonePackage when it has none.
        mBubblePackage = package;
        // A package that built no render has no render to own it.
        lone = mLonePackage;
        mLonePackage = render ? nullptr : package;
        unused = mPendingRender;
        mPendingRender = render;
    }
    // Neither was ever drawn: the pending render waits for the next frame.
    deleteRender(unused);
    delete lone;
    {
        std::lock_guard<std::mutex> lock(mListMutex);
        for (ZKTextAnimationEffectImpl* animation : mAnimations) animation->updateTimeLine();
    }
    // Raised last, with the pending render already in place: prepareForFrame looks at that slot
    // only when the flag is set.
    mChanged = true;
}

void ZKTextEffectInternal::removeBubble() {
    TextRenderData* unused = nullptr;
    ZKTextBubblePackage* lone = nullptr;
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        // A null package together with mChanged is what makes the next frame delete the current
        // render and return to plain text.
        mBubblePackage = nullptr;
        lone = mLonePackage;
        mLonePackage = nullptr;
        unused = mPendingRender;
        mPendingRender = nullptr;
    }
    // The current render (and its package) stays until the next frame drops it.
    deleteRender(unused);
    delete lone;
    mChanged = true;
}

// Returns null, with a log line, when the template cannot be built; the package then still belongs
// to the caller. On success the render owns it. The checks up to the main composition come before
// anything is made, so a refusal there leaves nothing in the renderer.
ZKTextEffectInternal::TextRenderData* ZKTextEffectInternal::createRender(ZKTextBubblePackage* package) {
    Config* config = package ? package->configObject() : nullptr;
    if (!config || !config->isValid() || !mRenderer) {
        androidLogE("text bubble: the package's template is not valid");
        return nullptr;
    }
    rapidjson::Document doc;
    if (!Json::parse(config->configContent(), doc) || !doc.IsObject()) {
        androidLogE("text bubble: the package's configuration does not parse");
        return nullptr;
    }
    std::string slot;
    const rapidjson::Value* bubble = Json::member(doc, "bubble");
    if (!bubble || !Json::readString(*bubble, "text_source", slot)) {
        androidLogE("text bubble: the package names no \"/bubble/text_source\"");
        return nullptr;
    }
    // Asset keys carry the configuration's prefix, the slot's name in the JSON does not: prefix
    // "p1_" and slot "txt" look for the key "p1_txt". Only an asset of kind 6 counts as a match.
    const std::string slotId = config->prefix() + slot;
    const TemplateAssetInfo* slotAsset = nullptr;
    for (const TemplateAssetInfo* asset : config->assets()) {
        if (asset && asset->kind == 6 && asset->key == slotId) {
            slotAsset = asset;
            break;
        }
    }
    if (!slotAsset) {
        androidLogE("text bubble: no text asset %s", slot.c_str());
        return nullptr;
    }
    const rapidjson::Value* comps = Json::member(doc, "comps");
    const size_t compCount = comps ? Json::size(*comps) : 0;
    bool hasMain = false;
    for (size_t i = 0; i < compCount; ++i) {
        std::string name;
        const rapidjson::Value* element = Json::at(*comps, i);
        if (element && element->IsObject() && Json::readString(*element, "name", name) && name == config->mainCompName())
            hasMain = true;
    }
    if (!hasMain) {
        androidLogE("text bubble: no composition %s", config->mainCompName().c_str());
        return nullptr;
    }

    auto* render = new TextRenderData();
    std::vector<RenderComp*> made;
    for (size_t i = 0; i < compCount; ++i) {
        const rapidjson::Value& element = *Json::at(*comps, i);
        std::string name;
        if (!element.IsObject() || !Json::readString(element, "name", name)) continue;
        const bool main = name == config->mainCompName();
        // A composition registers itself under its name unless the name is taken.
        RenderComp* comp = main ? new VeBubbleComp(mRenderer, name) : new RenderComp(mRenderer, name);
        // Only a composition the renderer really holds goes on, so deleteRender can remove by name
        // without touching one that belongs to another render.
        if (mRenderer->comp(name) != comp) {
            delete comp;
            continue;
        }
        comp->loadFromJson(element, config);
        if (main && !render->mainComp) render->mainComp = static_cast<VeBubbleComp*>(comp);
        render->compNames.push_back(name);
        made.push_back(comp);
    }
    // Sources follow the compositions, because an asset of kind 3 looks its composition up by
    // name.
    for (const TemplateAssetInfo* asset : config->assets()) {
        if (!asset) continue;
        std::string id;
        // The slot's provider is made here and kept in the render, so that its text can be changed
        // later; other text assets are loaded from their data file and not kept by pointer.
        if (asset == slotAsset) {
            BaseVideoSourceProvider* provider =
                TextProviderFactory::createTextProvider(config->dataFile(asset->textAnim), mRenderer, false);
            render->provider = dynamic_cast<TextSourceProvider*>(provider);
            if (!render->provider) {
                // Without a provider there will be no builder either, and the check at the end
                // refuses the package.
                delete provider;
                continue;
            }
            id = mRenderer->createTextSource(render->provider, asset->key, asset->json);
        } else {
            id = loadBubbleAsset(mRenderer, config, *asset);
        }
        if (!id.empty()) render->sourceIds.push_back(id);
    }
    const bool oit = (config->attrSettings() & 1) != 0;
    for (RenderComp* comp : made) {
        comp->setOITBlend(oit);
        comp->contentLoaded();
    }
    if (render->mainComp) {
        // The counter keeps this id apart from that of the render still being drawn.
        render->compSourceId =
            mRenderer->createCompSource(render->mainComp, "bubble_m_" + Unique::getUniqueCounter(), "");
    }
    // The render changes a copy of the provider's builder and sets it back, so the copy is the
    // render's to delete.
    if (render->provider && render->provider->getTextBuilder()) {
        // The text is fitted into the slot's box.
        render->builder = new TextBuilder(*render->provider->getTextBuilder());
        render->builder->setAdaptive(true, true);
        render->provider->setBuilder(render->builder);
    }
    render->package = package;
    if (!render->mainComp || render->compSourceId.empty() || !render->builder) {
        androidLogE("text bubble: the package's template could not be built");
        // Cleared first, because deleteRender would delete the package too, while setBubble still
        // holds it and is about to store it in mLonePackage.
        render->package = nullptr;
        deleteRender(render);
        return nullptr;
    }
    return render;
}

// Acts only when the track's layer shows this very source, so a source set since then stays. The
// qualified call runs RenderAVLayer's own removeSource and not an override in the track.
void ZKTextEffectInternal::releaseLayerSource(const std::string& id) {
    // A source deleted under the layer would stay its dangling source.
    if (!id.empty() && mTrack->sourceID() == id) mTrack->RenderAVLayer::removeSource();
}

// Also takes a half-built render: an empty composition source id is skipped and deleting a null
// pointer does nothing. The order is the layer's hold on the source, then compositions, sources,
// provider, builder and last the package.
void ZKTextEffectInternal::deleteRender(TextRenderData* render) {
    if (!render) return;
    releaseLayerSource(render->compSourceId);
    if (mRenderer) {
        // The compositions' layers let go of their sources as they go.
        for (const std::string& name : render->compNames) mRenderer->removeComp(name, true);
        // Unlike in ZKPackageRender, this id is not among sourceIds and has to be removed
        // separately.
        if (!render->compSourceId.empty()) mRenderer->removeSource(render->compSourceId, true);
        for (const std::string& id : render->sourceIds) mRenderer->removeSource(id, true);
    }
    // The text source did not own its provider, which draws with the builder.
    delete render->provider;
    delete render->builder;
    delete render->package;
    delete render;
}

// ---- plain text ----

void ZKTextEffectInternal::createPureText() {
    // An existing builder ends the call, so frames and getCurrentTextBuilder may ask repeatedly.
    // If no provider can be made the builder stays, and no new attempt follows until
    // deletePureText.
    if (mPureBuilder || !mRenderer) return;
    mPureBuilder = new TextBuilder(TextBuilder::kFontCacheNone);
    BaseVideoSourceProvider* provider = TextProviderFactory::createTextProvider(mPureBuilder, mRenderer, true);
    mPureProvider = dynamic_cast<TextSourceProvider*>(provider);
    if (!mPureProvider) {
        delete provider;
        return;
    }
    mPureSourceId = mRenderer->createTextSource(mPureProvider, "p_text_" + Unique::getUniqueCounter(), "");
}

// Follows the order of deleteRender: the layer lets go, then the source, the provider, and last
// the builder the provider draws with.
void ZKTextEffectInternal::deletePureText() {
    releaseLayerSource(mPureSourceId);
    if (mRenderer && !mPureSourceId.empty()) mRenderer->removeSource(mPureSourceId, true);
    mPureSourceId.clear();
    delete mPureProvider;
    mPureProvider = nullptr;
    delete mPureBuilder;
    mPureBuilder = nullptr;
}

// ---- what is shown ----

TextSourceProvider* ZKTextEffectInternal::getCurrentProvider() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    // Plain text is returned only without a bubble; a bubble that has no render gives null, so
    // callers have to check.
    if (!mBubblePackage) return mPureProvider;
    TextRenderData* render = latestRender();
    return render ? render->provider : nullptr;
}

TextBuilder* ZKTextEffectInternal::getCurrentTextBuilder() {
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        if (mBubblePackage) {
            TextRenderData* render = latestRender();
            return render ? render->builder : nullptr;
        }
    }
    // Made on demand, so that text can be set before the first frame. The result is null when
    // there is no renderer.
    createPureText();
    return mPureBuilder;
}

std::string ZKTextEffectInternal::getCurrentSourceId() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    if (!mBubblePackage) return mPureSourceId;
    TextRenderData* render = latestRender();
    return render ? render->compSourceId : std::string();
}

ZKTextEffectInternal::TextRenderData* ZKTextEffectInternal::getCurrentBubbleData() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mBubblePackage ? latestRender() : nullptr;
}

Rect ZKTextEffectInternal::textRect() {
    if (TextRenderData* render = getCurrentBubbleData()) {
        // A render that createRender returned has its package set, so no check is needed here.
        const ZKVEResource& r = render->package->resource();
        return Rect(0, 0, static_cast<float>(r.width()), static_cast<float>(r.height()));
    }
    // No render does not mean no bubble: a bubble without one gives an empty rectangle, not that
    // of the plain text.
    if (hasBubble()) return Rect();
    return mPureProvider ? mPureProvider->getTextRect() : Rect();
}

void ZKTextEffectInternal::unprepare() {
    // Only the current render is asked, as a pending one has not been drawn yet.
    if (mCurrentRender && mCurrentRender->mainComp) mCurrentRender->mainComp->unprepare();
}

// ---- per frame ----

int ZKTextEffectInternal::prepareForFrame(const TimeUnit& local) {
    double t = local.seconds();
    const double speed = mTrack->averageSpeed();
    // At an average speed of 2, local second 3 becomes second 6 for the animations and the
    // provider.
    if (speed != 1.0) t *= speed;
    // Stands before the takeover below, so plain text outlives the frame in which a bubble becomes
    // current and goes on the next one.
    if (mCurrentRender && mPureBuilder) deletePureText();
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        if (mChanged) {
            if (!mBubblePackage) {
                deleteRender(mCurrentRender);
                mCurrentRender = nullptr;
            } else if (mPendingRender) {
                deleteRender(mCurrentRender);
                mCurrentRender = mPendingRender;
            }
            // Emptied without a delete: the render has just become current, or removeBubble has
            // already freed it.
            mPendingRender = nullptr;
        }
    }
    // Plain text comes back in the same frame that dropped the last bubble render.
    if (!mCurrentRender) createPureText();

    int result = 0;
    std::string key;
    std::vector<TextAnimatorGroup*> groups;
    {
        std::lock_guard<std::mutex> lock(mListMutex);
        for (ZKTextAnimationEffectImpl* animation : mAnimations) {
            // Runs for hidden animations too, so a waiting group is taken over on the next frame
            // and not only once it becomes visible. It has to come before getCurrentGroup, whose
            // pointer is kept for this frame.
            if (animation->prepare()) result |= 2;
            TextAnimatorGroup* group = animation->getCurrentGroup();
            if (group && group->isValid() && group->isVisibleAtTime(t)) {
                // The key lists the visible animations in order. With A and B visible it is "A|B|"
                // in their ids; once B's range ends it is "A|", which differs from mVisibleKey and
                // sets bit 2.
                key += animation->uuid() + "|";
                groups.push_back(group);
            }
        }
    }
    if (mChanged) result |= 1;
    if (key != mVisibleKey) result |= 2;
    TextSourceProvider* shown = mCurrentRender ? mCurrentRender->provider : mPureProvider;
    // A bubble change alone also gets here, because the newly shown provider has not been given
    // any animators yet.
    if (result != 0) {
        mVisibleKey = key;
        if (shown) shown->setAnimators(groups);
    }
    // The animators went to the provider being drawn; the time goes to the one getCurrentProvider
    // would return.
    TextSourceProvider* timed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        TextRenderData* render = mBubblePackage ? latestRender() : nullptr;
        timed = mBubblePackage ? (render ? render->provider : nullptr) : mPureProvider;
    }
    if (timed) timed->setCurrentTime(t);
    mChanged = false;
    return result;
}

// ---- text animations ----

ZKTextAnimationEffectImpl* ZKTextEffectInternal::insert(ZKTextAnimationEffectImpl* animation, int index) {
    if (!animation->isValid()) {
        delete animation;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mListMutex);
    if (index < 0 || index >= static_cast<int>(mAnimations.size())) {
        mAnimations.push_back(animation);
    } else {
        mAnimations.insert(mAnimations.begin() + index, animation);
    }
    return animation;
}

ZKTextAnimationEffectImpl* ZKTextEffectInternal::addAnimation(const ZKVEResource& resource, double duration,
                                                              int index) {
    auto* animation = new ZKTextAnimationEffectImpl(mTrack);
    // The result can be ignored: a refused resource leaves the effect without a package, and
    // insert drops it.
    animation->setResource(resource, nullptr);
    // Set before insert, because a frame may read the animation's range as soon as it is in the
    // list.
    animation->setDuration(duration);
    return insert(animation, index);
}

ZKTextAnimationEffectImpl* ZKTextEffectInternal::addAnimationByCopy(ZKTextAnimationEffectImpl* other, int index) {
    if (!other) return nullptr;
    return insert(new ZKTextAnimationEffectImpl(mTrack, other), index);
}

ZKTextAnimationEffectImpl* ZKTextEffectInternal::addAnimationFromJson(const rapidjson::Value& record, int index) {
    return insert(new ZKTextAnimationEffectImpl(mTrack, record), index);
}

// The list still owns the returned animation; the pointer is good until removeAnimation or the
// destructor deletes it.
ZKTextAnimationEffectImpl* ZKTextEffectInternal::getAnimation(const std::string& uuid) {
    std::lock_guard<std::mutex> lock(mListMutex);
    for (ZKTextAnimationEffectImpl* animation : mAnimations) {
        if (animation->uuid() == uuid) return animation;
    }
    return nullptr;
}

// Appends to out and keeps what it already holds. The pointers are copied under the lock, so the
// caller can walk them without holding it.
void ZKTextEffectInternal::getAnimations(std::vector<ZKTextAnimationEffectImpl*>& out) {
    std::lock_guard<std::mutex> lock(mListMutex);
    out.insert(out.end(), mAnimations.begin(), mAnimations.end());
}

size_t ZKTextEffectInternal::numAniamtions() {
    std::lock_guard<std::mutex> lock(mListMutex);
    return mAnimations.size();
}

// Takes the animation out of the list under the lock, so later frames no longer collect its group,
// and leaves the deletion for afterwards. False when no animation has the id.
bool ZKTextEffectInternal::removeAnimation(const std::string& uuid) {
    ZKTextAnimationEffectImpl* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mListMutex);
        for (auto it = mAnimations.begin(); it != mAnimations.end(); ++it) {
            if ((*it)->uuid() != uuid) continue;
            doomed = *it;
            mAnimations.erase(it);
            break;
        }
    }
    if (!doomed) return false;
    // The shown provider reads its group until the next frame hands it the new list.
    ZKEditManagerInternal* edit = mTrack->editManager();
    if (edit) {
        edit->addContextSafeTask([doomed]() { delete doomed; });
    } else {
        // Without an edit there is no task queue to wait in, so the animation goes at once.
        delete doomed;
    }
    return true;
}

void ZKTextEffectInternal::updateTimeLine() {
    std::lock_guard<std::mutex> lock(mListMutex);
    for (ZKTextAnimationEffectImpl* animation : mAnimations) animation->updateTimeLine();
}

// ---- record ----

void ZKTextEffectInternal::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* bubble = Json::member(record, "bubble");
    // A "bubble" that is missing or no object leaves the bubble unset; the animations are still
    // read.
    if (bubble && bubble->IsObject()) setBubble(ZKPackage::createResourceFromJson(*bubble, mTrack->editManager()));
    const rapidjson::Value* animations = Json::member(record, "t_anims");
    // Appending keeps the record's order. An entry that makes no valid animation is dropped by
    // insert, and the ones after it move up.
    for (size_t i = 0; animations && i < Json::size(*animations); ++i) addAnimationFromJson(*Json::at(*animations, i), -1);
}

void ZKTextEffectInternal::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        if (mBubblePackage) {
            // The key is left out when there is no bubble, while "t_anims" is written even when
            // empty. loadFromJson accepts both.
            writer.Key("bubble");
            mBubblePackage->toJson(writer);
        }
    }
    writer.Key("t_anims");
    writer.StartArray();
    {
        std::lock_guard<std::mutex> lock(mListMutex);
        for (ZKTextAnimationEffectImpl* animation : mAnimations) animation->toJson(writer);
    }
    writer.EndArray();
    writer.EndObject();
}

} // namespace ZKEdit
