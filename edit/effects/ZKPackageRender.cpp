/*
 * Turns an opened package into the renderer objects that show it, and takes them apart again.
 * createPackageRender makes the compositions from the configuration, loads the asset sources, then
 * wraps the main composition in a source shown by one layer, with the kind's callbacks supplying
 * what differs between kinds. The record keeps the names, objects and source ids, because
 * releasePackageRender works from nothing else. compNames and comps are parallel lists and must
 * stay the same length.
 */
#include "edit/effects/ZKPackageRender.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "edit/ZKConfigBasedPackage.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"

#include <rapidjson/document.h>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// An AV layer showing a precomposition, collapsed into what lies beneath.
constexpr long kPackageLayerBits = RenderLayer::kTypeAV | RenderLayer::kTypePreCompSource | RenderLayer::kTypeCollapse;

} // namespace

ZKPackageRender* createPackageRender(ZKConfigBasedPackage* package, RenderManager* renderer, int trackWidth,
                                     int trackHeight, const ZKPackageRenderKind& kind) {
    // Checked before anything is allocated, so a refusal leaves nothing to free.
    Config* config = package ? package->configObject() : nullptr;
    if (!config || !config->isValid() || config->folder().empty() || !renderer) {
        androidLogE("%s", kind.errorLine);
        return nullptr;
    }
    auto* render = new ZKPackageRender();
    rapidjson::Document doc;
    // A configuration that does not parse is no refusal: the render then has no compositions and
    // an empty compSourceId, but still gets its asset sources and its layer.
    if (Json::parse(config->configContent(), doc) && doc.IsObject()) {
        const rapidjson::Value* comps = Json::member(doc, "comps");
        const size_t count = comps && comps->IsArray() ? comps->Size() : 0;
        for (size_t i = 0; i < count; ++i) {
            const rapidjson::Value& element = (*comps)[static_cast<rapidjson::SizeType>(i)];
            std::string name;
            if (!element.IsObject() || !Json::readString(element, "name", name)) continue;
            RenderComp* comp = nullptr;
            if (name == config->mainCompName()) {
                comp = kind.makeMainComp(renderer, name);
                render->mainComp = comp;
            } else {
                comp = new RenderComp(renderer, name);
            }
            comp->loadFromJson(element, config);
            render->compNames.push_back(comp->name());
            render->comps.push_back(comp);
        }
        if (kind.readKeys) kind.readKeys(doc, config);
    }
    // This assignment replaces the whole list, so the composition source's id can only be appended
    // further down.
    render->sourceIds = RenderManager::loadTemplateAsset(renderer, config);
    if (kind.replacePlaceholder) kind.replacePlaceholder(render);

    render->layer = new RenderAVLayer(kind.layerParent);
    layOutPackageLayer(render, package, trackWidth, trackHeight, kind);
    if (render->mainComp) {
        render->compSourceId = renderer->createCompSource(render->mainComp, Unique::GenerateID(), "");
        if (!render->compSourceId.empty()) render->sourceIds.push_back(render->compSourceId);
    }
    render->layer->setLayerType(kPackageLayerBits, true);
    if (kind.layerParent) {
        render->layer->setSourceID(render->compSourceId, true);
    } else if (!render->compSourceId.empty()) {
        // Placed into its composition later, on the GL thread; the source is
        // known now, so the render's source times can be asked for at once.
        render->layer->setAVSource(renderer->source(render->compSourceId));
    }
    for (RenderComp* comp : render->comps) {
        // Bit 0 alone decides: settings of 5 turn the blend on, 4 leaves it off.
        comp->setOITBlend((config->attrSettings() & 1) != 0);
        comp->contentLoaded();
    }
    return render;
}

void layOutPackageLayer(ZKPackageRender* render, ZKConfigBasedPackage* package, int trackWidth, int trackHeight,
                        const ZKPackageRenderKind& kind) {
    if (!render || !render->layer || !package) return;
    const ZKVEResource& resource = package->resource();
    // One missing side replaces both below, so that width and height come from the same place and
    // the aspect ratio is not mixed from two.
    float W = static_cast<float>(resource.width());
    float H = static_cast<float>(resource.height());
    // A package that names no size would scale by infinity: its main
    // composition's size stands in, else the layer keeps its own size.
    if ((W <= 0 || H <= 0) && render->mainComp) {
        W = static_cast<float>(render->mainComp->width(false));
        H = static_cast<float>(render->mainComp->height(false));
    }
    if (W <= 0 || H <= 0) {
        W = static_cast<float>(trackWidth);
        H = static_cast<float>(trackHeight);
    }
    const float w = static_cast<float>(trackWidth);
    const float h = static_cast<float>(trackHeight);
    // The anchor is in the package's pixels, the position in the track's. A 720 x 1280 package on
    // a 1080 x 1920 track is anchored at (360, 640) and placed at (540, 960), so the centres meet
    // whatever scale the kind returns.
    render->layer->setAnchorAtTime(Vec3(W / 2, H / 2, 0), 0);
    render->layer->setPositionAtTime(Vec3(w / 2, h / 2, 0), 0);
    render->layer->setScaleAtTime(kind.scale(W, H, w, h), 0);
}

// Deletes the record as a plain ZKPackageRender, which has no virtual destructor; a kind with a
// larger record calls releasePackageRender and deletes its own.
void deletePackageRender(ZKPackageRender* render, RenderManager* renderer) {
    if (!render) return;
    releasePackageRender(render, renderer);
    delete render;
}

void releasePackageRender(ZKPackageRender* render, RenderManager* renderer) {
    if (!render) return;
    // The layer goes first, since it shows the composition source that is removed below.
    delete render->layer;
    render->layer = nullptr;
    for (size_t i = 0; i < render->comps.size(); ++i) {
        RenderComp* comp = render->comps[i];
        if (renderer && renderer->comp(render->compNames[i]) == comp) {
            renderer->removeComp(render->compNames[i], true);
        } else {
            // Another render holds the name: ours was never registered.
            delete comp;
        }
    }
    if (renderer) {
        for (const std::string& id : render->sourceIds) renderer->removeSource(id, true);
    }
    // With the lists empty and the layer null, a second release of the same record finds nothing
    // to free.
    render->comps.clear();
    render->compNames.clear();
    render->sourceIds.clear();
}

} // namespace ZKEdit
