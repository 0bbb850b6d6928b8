#pragma once
// The look-ups both replace generations find their slots with: sources by
// the UI key of their asset description, AV layers by UI key, and the UI key
// a slot layer goes by.

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class RenderAVLayer;
class RenderComp;
class RenderManager;

class ReplaceLookup {
public:
    // Sources whose stored asset description carries "ui_key" key; with
    // needUiObject, only those whose description also has a "ui" object.
    // ids: the sources to search, in their order; null searches them all.
    static std::vector<AVSource*> sourcesByAssetKey(RenderManager* renderer, const std::vector<std::string>* ids,
                                                    const std::string& key, bool needUiObject);
    // AV layers whose UI key is key, depth first under root.
    static std::vector<RenderAVLayer*> avLayersByUIKey(const RenderComp* root, const std::string& key);
    // The layer's UI key; when it has none, that of another layer showing
    // the same source.
    static std::string slotUIKey(RenderAVLayer* layer);
};

} // namespace Core
} // namespace ZKVideoEngine
