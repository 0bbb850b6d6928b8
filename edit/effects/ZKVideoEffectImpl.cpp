/*
 * Builds and drives the render of a video effect package. createRender() reads the package's keys,
 * swaps its placeholder asset for an empty texture source and leaves the layer without a parent;
 * prepare(), on the GL thread, takes a pending render over and feeds it the frame's picture. These
 * steps share the size adapt mode, which shapes both the layer over the track and the track's
 * picture inside the asset, and which is saved beside the package.
 */
#include "edit/effects/ZKVideoEffectImpl.h"
#include "edit/effects/ZKPackageResource.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVideoEffectPackage.h"
#include "edit/effects/ZKPackageRender.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

#include <algorithm>
#include <cmath>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

bool ZKVideoEffectComp::setCurrentCompTime(const TimeUnit& time) {
    TimeUnit mapped = time;
    // When packageCompTime() returns false the base call is skipped, so the composition is not
    // moved to a new time and the caller gets false.
    return packageCompTime(this, mOwner, time, mapped) && RenderComp::setCurrentCompTime(mapped);
}

ZKVideoEffectImpl::ZKVideoEffectImpl(ZKRenderTrackImpl* track) : ZKPackageEffect(track, ZKVE_EFFECT_VIDEO_EFFECT) {}

ZKVideoEffectImpl::ZKVideoEffectImpl(ZKRenderTrackImpl* track, ZKVideoEffectImpl* other)
    : ZKPackageEffect(track, *other) {
    ZKVEResource* theirs = other->resource();
    setResource(theirs ? ZKVEResource(*theirs) : ZKVEResource(), nullptr);
    // Comes after setResource(), because building a render may write the package's own size_adapt
    // into this field and the copied mode has to win.
    mSizeAdapt = other->mSizeAdapt;
}

ZKVideoEffectImpl::ZKVideoEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : ZKPackageEffect(track, ZKVE_EFFECT_VIDEO_EFFECT) {
    loadFromJson(record);
}

// A main composition made by createRender() keeps a raw pointer to this effect, so the renders are
// released while the effect's members still exist.
ZKVideoEffectImpl::~ZKVideoEffectImpl() { releaseRenders(); }

// Mode 1 covers the track without changing the package's aspect ratio; any
// other mode stretches it over the track.
Vec3 ZKVideoEffectImpl::layerScale(float W, float H, float w, float h) const {
    if (mSizeAdapt == 1) {
        // The larger ratio fills both directions. A 1000 x 1000 package on a 1920 x 1080 track
        // gives max(1.92, 1.08) = 1.92, so it becomes 1920 x 1920 and overhangs the height by 840.
        const float s = std::max(w / W, h / H);
        return Vec3(s, s, 1);
    }
    return Vec3(w / W, h / H, 1);
}

void ZKVideoEffectImpl::replacePlaceholder(ZKPackageRender* render) {
    if (mPlaceholderId.empty() || !mRenderer) return;
    // The id comes from the package's keys, so it counts only if this render really made a source
    // of that name; otherwise the package plays with its assets untouched.
    const auto at = std::find(render->sourceIds.begin(), render->sourceIds.end(), mPlaceholderId);
    AVSource* asset = at == render->sourceIds.end() ? nullptr : mRenderer->source(mPlaceholderId);
    if (!asset) return;
    const int a = asset->width(false);
    const int b = asset->height(false);
    const float w = static_cast<float>(mTrack->trackWidth());
    const float h = static_cast<float>(mTrack->trackHeight());
    // Fitting is needed only in mode 1 and when the shapes differ: a 1920 x 1080 track (1.78)
    // against a 1080 x 1080 asset (1.0) qualifies. The size checks come first, which keeps the
    // divisions by h and b away from zero.
    const bool adapt = mSizeAdapt == 1 && a > 0 && b > 0 && h > 0 &&
                       std::fabs(w / h - static_cast<float>(a) / static_cast<float>(b)) > 1e-6f;
    if (!adapt) {
        // The picture takes the asset's own size and replaces it directly. Texture 0 is a blank
        // start; prepare() hands over the real texture each frame.
        const std::string id = mRenderer->createTextureSource(GLTexture(0, false), ColorFormat(2), a, b,
                                                              Unique::GenerateID());
        AVSource* picture = id.empty() ? nullptr : mRenderer->source(id);
        if (!picture) return;
        mRenderer->replaceAVSource(asset, picture, nullptr);
        render->pictureSource = picture;
        return;
    }
    // The track's picture, fitted inside the asset's frame and centred.
    const std::string pictureId = mRenderer->createTextureSource(GLTexture(0, false), ColorFormat(2),
                                                                 static_cast<int>(w), static_cast<int>(h),
                                                                 Unique::GenerateID());
    AVSource* picture = pictureId.empty() ? nullptr : mRenderer->source(pictureId);
    if (!picture) return;
    render->sourceIds.push_back(pictureId);
    auto* fit = new RenderComp(mRenderer, a, b, 1, Unique::GenerateID());
    // One frame at one frame per second: a still whose single layer, below, starts at 0 and lasts
    // that one frame. The changing content comes from the texture, not from time.
    fit->setFrameRate(1);
    const std::string fitSourceId = mRenderer->createCompSource(fit, Unique::GenerateID(), "");
    auto* layer = new RenderAVLayer(fit);
    layer->setLayerStartTime(TimeUnit(int64_t(0), 1.0));
    layer->setLayerInPoint(TimeUnit(int64_t(0), 1.0));
    layer->setLayerDuration(TimeUnit(int64_t(1), 1.0));
    // The smaller ratio keeps the whole picture visible. 1920 x 1080 into 1080 x 1080 gives
    // min(0.5625, 1) = 0.5625, so it is drawn 1080 x 607.5 with empty bands above and below.
    const float s = std::min(a / w, b / h);
    // Anchored at the picture's centre, so that the scale shrinks it about the point that the
    // position puts in the middle of the asset.
    layer->setAnchorAtTime(Vec3(w / 2, h / 2, 0), 0);
    layer->setPositionAtTime(Vec3(a / 2.0f, b / 2.0f, 0), 0);
    layer->setScaleAtTime(Vec3(s, s, 1), 0);
    layer->setSourceID(pictureId, true);
    fit->addLayer(layer, false, LayerGroupNormal);
    if (AVSource* fitSource = fitSourceId.empty() ? nullptr : mRenderer->source(fitSourceId)) {
        mRenderer->replaceAVSource(asset, fitSource, nullptr);
    }
    render->compNames.push_back(fit->name());
    render->comps.push_back(fit);
    fit->contentLoaded();
    // The inner picture is recorded, not the fitting composition that replaced the asset, because
    // the track's texture has to enter before the fitting.
    render->pictureSource = picture;
}

ZKPackageRender* ZKVideoEffectImpl::createRender(ZKVideoEffectPackage* package) {
    // A package that names no asset must not inherit the id of the one before it.
    mPlaceholderId.clear();
    ZKPackageRenderKind kind;
    kind.errorLine = "video effect template error";
    kind.makeMainComp = [this](RenderComp* parent, const std::string& name) -> RenderComp* {
        return new ZKVideoEffectComp(this, parent, name);
    };
    // The track's effect composition is the GL thread's: prepare() places the
    // layer there when it takes the render over.
    kind.layerParent = nullptr;
    kind.scale = [this](float W, float H, float w, float h) { return layerScale(W, H, w, h); };
    kind.readKeys = [this](const rapidjson::Value& root, Config* config) {
        const rapidjson::Value* keys = Json::member(root, "videoeff");
        if (!keys || !keys->IsObject()) return;
        std::string asset;
        // Sources of the package are known by prefixed ids, so the bare asset name has to get the
        // same prefix to be found in replacePlaceholder(). Keys that are absent leave the extend
        // type and the size adapt mode as they are.
        if (Json::readString(*keys, "asset", asset)) mPlaceholderId = config->prefix() + asset;
        int value = 0;
        if (Json::readInt(*keys, "time_extend", value)) setEffectExtendType(static_cast<ZKVEEffectTimeExtendType>(value));
        if (Json::readInt(*keys, "size_adapt", value)) mSizeAdapt = value;
    };
    kind.replacePlaceholder = [this](ZKPackageRender* render) { replacePlaceholder(render); };
    return createPackageRender(package, mRenderer, mTrack->trackWidth(), mTrack->trackHeight(), kind);
}

bool ZKVideoEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return installPackage(resource, ZKVE_RESOURCE_VIDEO_EFFECT, code);
}

// GL thread, under the render mutex.
void ZKVideoEffectImpl::placeRender(ZKPackageRender* render) {
    if (!render || !render->layer || !mPackage) return;
    // The layer was built with a null parent, so it joins the effect composition here, before it
    // is laid out at the track's present size.
    render->layer->setParentComp(mTrack->getEffectComp());
    // Laid out by the size adapt mode as when it was built; mode 1 used to
    // be stretched over the new size anyway.
    ZKPackageRenderKind kind;
    kind.scale = [this](float W, float H, float w, float h) { return layerScale(W, H, w, h); };
    layOutPackageLayer(render, mPackage, mTrack->trackWidth(), mTrack->trackHeight(), kind);
    render->layer->setSourceID(render->compSourceId, true);
}

void ZKVideoEffectImpl::prepare() {
    // The takeover comes first, so that the picture goes to the render that will be drawn this
    // frame. Whatever render takeOverRender() returns is deleted here, on the GL thread.
    deleteRender(takeOverRender());
    feedPicture(mSourceTexture);
}

void ZKVideoEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKBaseEffectImpl::toJson(writer);
    writer.Key("v_eff");
    writer.StartObject();
    writer.Key("s_adapt");
    writer.Int(mSizeAdapt);
    writePackage(writer);
    writer.EndObject();
    writer.EndObject();
}

void ZKVideoEffectImpl::loadFromJson(const rapidjson::Value& record) {
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* own = Json::member(record, "v_eff");
    if (!own || !own->IsObject()) return;
    readPackage(Json::member(*own, "pack"), ZKVE_RESOURCE_VIDEO_EFFECT);
    int mode = 0;
    // Read after the package for the same reason as in the copy: the saved mode overrides the one
    // the package brings. A record without s_adapt keeps the current value.
    if (Json::readInt(*own, "s_adapt", mode)) mSizeAdapt = mode;
}

} // namespace ZKEdit
