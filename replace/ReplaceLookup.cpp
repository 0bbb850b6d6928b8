/*
 * Finds the sources and layers that a replacement is aimed at. Sources are matched by the key in
 * their stored JSON description, layers by the key they carry themselves, and slotUIKey bridges
 * the two through a shared source.
 */
#include "replace/ReplaceLookup.h"

#include "core/Json.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

bool carriesKey(AVSource* source, const std::string& key, bool needUiObject) {
    // An unknown id ends here as a plain mismatch, as does a description that isn't a JSON object.
    if (!source) return false;
    rapidjson::Document description;
    if (!Json::parse(source->getConfigJson(), description) || !description.IsObject()) return false;
    const TemplateAssetInfo asset(description);
    return asset.uiKey == key && (!needUiObject || asset.replaceable);
}

} // namespace

std::vector<AVSource*> ReplaceLookup::sourcesByAssetKey(RenderManager* renderer, const std::vector<std::string>* ids,
                                                        const std::string& key, bool needUiObject) {
    std::vector<AVSource*> out;
    if (!renderer) return out;
    // An empty list is not the same as null: it searches nothing and gives an empty result.
    if (ids) {
        for (const std::string& id : *ids) {
            AVSource* source = renderer->source(id);
            if (carriesKey(source, key, needUiObject)) out.push_back(source);
        }
        return out;
    }
    for (const auto& entry : renderer->allSources()) {
        if (carriesKey(entry.second, key, needUiObject)) out.push_back(entry.second);
    }
    return out;
}

std::vector<RenderAVLayer*> ReplaceLookup::avLayersByUIKey(const RenderComp* root, const std::string& key) {
    std::vector<RenderLayer*> found;
    if (root) root->digLayersByUIKey(key, found);
    std::vector<RenderAVLayer*> out;
    for (RenderLayer* layer : found) {
        // The type flag and the cast must both agree before a layer is taken as an AV layer.
        if (!layer || (layer->layerType() & RenderLayer::kTypeAV) == 0) continue;
        if (RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer)) out.push_back(av);
    }
    return out;
}

std::string ReplaceLookup::slotUIKey(RenderAVLayer* layer) {
    if (!layer) return "";
    if (!layer->uiKey().empty()) return layer->uiKey();
    AVSource* shown = layer->layerSource();
    if (!shown) return "";
    // The layer itself may be among the users, but its key is empty, so it is passed over.
    for (RenderAVLayer* other : shown->passesUseThisSource()) {
        if (other && !other->uiKey().empty()) return other->uiKey();
    }
    return "";
}

} // namespace Core
} // namespace ZKVideoEngine
