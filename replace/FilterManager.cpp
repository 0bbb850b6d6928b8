/*
 * Lays filter templates over a renderer's scene and takes them down again, with all parts of a
 * filter kept under its main composition name. addFilter checks a configuration, has
 * loadFilterTemplate build its compositions and sources, then makes the layer that shows them.
 * mFilters, mComps and mSources hold those parts, and releaseName goes through the three maps to
 * undo the work. removeFilter and removeAll just queue names, so a filter stays in place until
 * clearRemovedFilter empties the queue. The recorded configuration is read again when a filter is
 * moved or tested for visibility, so it must live as long as its entry.
 */
#include "replace/FilterManager.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Mat4.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "engine/config/Config.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderContext.h"
#include "replace/FilterMainComp.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

const long kFilterLayerType = RenderLayer::kTypeAV | RenderLayer::kTypePreCompSource | RenderLayer::kTypeCollapse;

// A side of 0 cannot be stretched to the scene: such a filter keeps scale 1.
float ratio(int scene, int filter) {
    // A scene 1080 wide over a filter 540 wide gives 2. Width and height are scaled apart, so a
    // filter of another shape is stretched, not cropped.
    return filter > 0 ? static_cast<float>(scene) / static_cast<float>(filter) : 1.0f;
}

} // namespace

FilterManager::FilterManager(RenderContext* renderer) : mRenderer(renderer) {}

FilterManager::~FilterManager() {
    // Releases by name whatever is still recorded, queued for removal or not, while mRenderer must
    // still be alive.
    clearRemovedFilter(true);
}

RenderAVLayer* FilterManager::filterLayer(const std::string& name) const {
    auto it = mFilters.find(name);
    return it == mFilters.end() ? nullptr : it->second.layer;
}

// The anchor is the filter's own centre, so x and y say where that centre lands in the scene. For
// a 540 x 960 filter in a 1080 x 1920 scene the anchor is (270, 480) and the scale (2, 2).
void FilterManager::setTransform(RenderAVLayer* layer, Config* config, double x, double y) {
    const int ws = mRenderer->width(false);
    const int hs = mRenderer->height(false);
    const int wf = config->mainCompWidth();
    const int hf = config->mainCompHeight();
    layer->setTransformAtTime(Vec3(wf * 0.5f, hf * 0.5f, 0), Vec3(static_cast<float>(x), static_cast<float>(y), 0),
                              Vec3(0, 0, 0), Vec3(ratio(ws, wf), ratio(hs, hf), 1), 0);
}

std::string FilterManager::addFilter(Config* config, float dx, float dy) {
    if (!config || (config->templateType() & TemplateTypeFilter) == 0) return "";
    const std::string name = config->mainCompName();
    // A description that failed its checks (size, frame rate, parse) is no template.
    if (!config->isValid()) {
        androidLogE("Filter template %s is not valid; not added", name.c_str());
        return "";
    }
    const double cx = mRenderer->width(false) * 0.5 + dx;
    const double cy = mRenderer->height(false) * 0.5 + dy;
    // Adding again takes the filter back from a pending removal.
    mRemovals.erase(std::remove(mRemovals.begin(), mRemovals.end(), name), mRemovals.end());

    auto found = mFilters.find(name);
    if (found != mFilters.end()) {
        // The caller may have freed the configuration it added first.
        found->second.config = config;
        // A filter already present keeps its layer, compositions and sources; just the
        // configuration, the position and the place in the layer list are renewed.
        RenderAVLayer* layer = found->second.layer;
        setTransform(layer, config, cx, cy);
        mRenderer->removeLayer(layer);
        // Read after the removal, so it is false when this filter was the sole layer.
        const bool anyLeft = !mRenderer->layers().empty();
        mRenderer->addLayer(layer, anyLeft, LayerGroupFilter);
        return name;
    }

    if (!loadFilterTemplate(config)) {
        androidLogE("Filter template %s has no composition named so; not added", name.c_str());
        // Some compositions and sources may be registered by now even though the main one is
        // missing. They are recorded under the name, so releasing it leaves nothing behind.
        releaseName(name);
        return "";
    }
    RenderAVLayer* layer = new RenderAVLayer(mRenderer);
    mFilters[name] = Entry{layer, config};
    // The name doubles as the id under which loadFilterTemplate registered the main composition's
    // source, so that source must exist first.
    layer->setSourceID(name, true);
    layer->setLayerType(kFilterLayerType, true);
    setTransform(layer, config, cx, cy);
    const double fps = mRenderer->frameRate();
    layer->setLayerInPoint(TimeUnit(int64_t(0), fps));
    // The layer lasts as long as the scene, even for a shorter filter: FilterMainComp wraps the
    // time and fills the rest with repeats.
    layer->setLayerDuration(TimeUnit(static_cast<int64_t>(mRenderer->durationFrame()), fps));
    mRenderer->addLayer(layer, false, LayerGroupFilter);
    layer->contentLoaded();
    return name;
}

// Returns null when no record with the main name could be loaded, also when that name is already
// registered. What was built until then stays recorded under the main name for releaseName.
RenderComp* FilterManager::loadFilterTemplate(Config* config) {
    if (!config) return nullptr;
    const std::string& mainName = config->mainCompName();
    RenderComp* main = nullptr;
    rapidjson::Document doc;
    const rapidjson::Value* comps = nullptr;
    if (Json::parse(config->configContent(), doc) && doc.IsObject()) comps = Json::member(doc, "comps");
    if (comps && comps->IsArray()) {
        for (const rapidjson::Value& record : comps->GetArray()) {
            std::string name;
            if (!record.IsObject() || !Json::readString(record, "name", name)) continue;
            // A name already registered keeps its composition; a second one would leak.
            if (mRenderer->comp(name)) {
                androidLogE("Filter composition %s exists already; not loaded again", name.c_str());
                continue;
            }
            RenderComp* comp = nullptr;
            if (name == mainName) {
                // The main composition alone gets the type that wraps its time; the others run as
                // plain compositions.
                comp = new FilterMainComp(mRenderer, name);
                const std::string id = mRenderer->createCompSource(comp, mainName, "");
                if (!id.empty()) mSources[mainName].push_back(id);
                main = comp;
            } else {
                comp = new RenderComp(mRenderer, name);
            }
            comp->loadFromJson(record, config);
            mComps[mainName].push_back(comp);
        }
    }
    // The asset ids join the main composition's source id in one list, so releaseName drops them
    // together.
    const std::vector<std::string> ids = RenderManager::loadTemplateAsset(mRenderer, config);
    std::vector<std::string>& sources = mSources[mainName];
    sources.insert(sources.end(), ids.begin(), ids.end());
    for (RenderComp* comp : mComps[mainName]) {
        // A second pass, so contentLoaded runs when the template's compositions and assets are all
        // registered, whatever their order in the JSON.
        comp->setOITBlend(false);
        comp->contentLoaded();
    }
    return main;
}

void FilterManager::translateFilter(const std::string& name, float dx, float dy) {
    auto it = mFilters.find(name);
    if (it == mFilters.end()) return;
    // The offset counts from the scene's centre, not from the present position: calling twice with
    // dx 100 leaves the filter at 100, not 200.
    setTransform(it->second.layer, it->second.config, mRenderer->width(false) * 0.5 + dx,
                 mRenderer->height(false) * 0.5 + dy);
}

void FilterManager::translateFilter(const std::string& name, FilterTranslateDirection direction, float progress) {
    auto it = mFilters.find(name);
    if (it == mFilters.end()) return;
    const double ws = mRenderer->width(false);
    const double hs = mRenderer->height(false);
    if (direction == FilterTranslateHorizontal) {
        // In a scene 1080 wide, progress 0 puts the centre at 540, 1 at 1620 and -1 at -540. The
        // other axis goes back to the middle, which drops an earlier offset there.
        setTransform(it->second.layer, it->second.config, (progress + 0.5) * ws, hs * 0.5);
    } else if (direction == FilterTranslateVertical) {
        setTransform(it->second.layer, it->second.config, ws * 0.5, (progress + 0.5) * hs);
    }
}

void FilterManager::setFilterEnable(const std::string& name, bool enabled) {
    auto it = mFilters.find(name);
    if (it != mFilters.end()) it->second.layer->setEnabled(enabled);
}

void FilterManager::removeFilter(const std::string& name) {
    // An unknown or repeated name does no harm, since releaseName looks up each part and passes
    // over what it doesn't find.
    mRemovals.push_back(name);
}

void FilterManager::removeAll() {
    for (const auto& entry : mFilters) mRemovals.push_back(entry.first);
}

bool FilterManager::hasVisibleFilter() {
    const float ws = static_cast<float>(mRenderer->width(false));
    const float hs = static_cast<float>(mRenderer->height(false));
    // The scene is taken one pixel smaller on each side, so a filter that merely touches its edge
    // doesn't count. At progress 1 in a width of 1080 the filter starts at 1080 while this
    // rectangle ends at 1079.
    Rect scene(Vec2(1, 1), Vec2(ws - 2, hs - 2));
    for (const auto& entry : mFilters) {
        RenderAVLayer* layer = entry.second.layer;
        if (!layer->enabled()) continue;
        const Config* config = entry.second.config;
        Vec3 position, scale;
        Quaternion rotation;
        // Uses the same anchor as setTransform, so the position that comes out is the filter's
        // centre. The filter is stretched to the scene, hence the scene-sized rectangle around it
        // below.
        layer->getAETransform(0, false)
            .decompose(Vec3(config->mainCompWidth() * 0.5f, config->mainCompHeight() * 0.5f, 0), position, rotation,
                       scale);
        Rect filter(Vec2(0, 0), Vec2(ws, hs));
        filter.setCenter(Vec2(position.x, position.y));
        if (filter.intersects(scene)) return true;
    }
    return false;
}

// The layer goes first, so the root list no longer shows the compositions and sources dropped
// after it. Each map is searched on its own, which lets this also clear a template that never got
// a layer.
void FilterManager::releaseName(const std::string& name) {
    auto layer = mFilters.find(name);
    if (layer != mFilters.end()) {
        mRenderer->removeLayer(layer->second.layer);
        // Taking a layer out of the renderer doesn't free it, as addFilter relies on when it adds
        // the same layer again; the delete belongs here.
        delete layer->second.layer;
        mFilters.erase(layer);
    }
    auto comps = mComps.find(name);
    if (comps != mComps.end()) {
        for (RenderComp* comp : comps->second) mRenderer->removeComp(comp->name(), true);
        mComps.erase(comps);
    }
    auto sources = mSources.find(name);
    if (sources != mSources.end()) {
        for (const std::string& id : sources->second) mRenderer->removeSource(id, true);
        mSources.erase(sources);
    }
}

void FilterManager::clearRemovedFilter(bool all) {
    if (all) {
        mRemovals.clear();
        // The names are copied first because releaseName erases from the very maps being walked. A
        // name can appear up to three times; the later rounds find nothing.
        std::vector<std::string> names;
        for (const auto& entry : mFilters) names.push_back(entry.first);
        for (const auto& entry : mComps) names.push_back(entry.first);
        for (const auto& entry : mSources) names.push_back(entry.first);
        for (const std::string& name : names) releaseName(name);
        return;
    }
    while (!mRemovals.empty()) {
        // A copy, because pop_front destroys the string in the queue.
        const std::string name = mRemovals.front();
        mRemovals.pop_front();
        releaseName(name);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
