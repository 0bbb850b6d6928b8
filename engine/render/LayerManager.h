#pragma once

#include "engine/render/LayerGroupType.h"

#include <list>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class RenderLayer;

// A composition's ordered layer list, split into six groups that follow one
// another in ascending group number. The manager owns the layers in its list.
// A layer is in at most one list: adding or inserting it takes it out of the
// list it was in first.
class LayerManager {
public:
    LayerManager();
    LayerManager(const LayerManager&) = delete;
    LayerManager& operator=(const LayerManager&) = delete;

    virtual void layerAdded(RenderLayer* layer);
    virtual void layerRemoved(RenderLayer* layer);
    virtual ~LayerManager();

    void addLayer(RenderLayer* layer, bool atGroupStart, LayerGroupType group);
    void insertLayerAt(RenderLayer* layer, unsigned long index, LayerGroupType group);
    void insetLayerAbove(RenderLayer* layer, RenderLayer* reference);
    void insetLayerBelow(RenderLayer* layer, RenderLayer* reference);
    // The layer leaves the list, not deleted; false when it was not there.
    bool removeLayer(RenderLayer* layer);
    // Each takes the other's place and group.
    void swapLayer(RenderLayer* a, RenderLayer* b);

    // {group start, group end}.
    std::vector<int> groupRange(LayerGroupType group) const;
    void updateGroupIndex(LayerGroupType group, int delta);
    // These drop layers from the list without deleting or notifying.
    void clearGroup(LayerGroupType group);
    void clearLayer();
    void resetGroup();
    void clearLayerSource();

    std::vector<RenderLayer*> layers() const;
    size_t layerCount() const { return mLayers.size(); }
    RenderLayer* layer(const std::string& id) const;
    RenderLayer* nextLayer(const std::string& id) const;
    RenderLayer* lastLayer(const std::string& id) const;
    LayerGroupType layerGroup(const std::string& id) const;

protected:
    // Deletes every layer still in the list.
    void deleteLayers();

private:
    static bool validGroup(int group) { return group >= 1 && group <= 6; }
    int groupEnd(int group) const;
    // The group of the layer at list index i.
    LayerGroupType groupAt(int index) const;
    int indexOf(const RenderLayer* layer) const;
    void insertAt(RenderLayer* layer, int index, LayerGroupType group);
    // Takes the layer out of whichever list holds it.
    void detach(RenderLayer* layer);
    // The list dropped the layer: it no longer belongs to this composition.
    void forget(RenderLayer* layer);
    void contentChanged();

    // Where index lies, walking from the nearer end of the list.
    std::list<RenderLayer*>::iterator at(int index);

    std::list<RenderLayer*> mLayers;
    // The layers in mLayers, so that adding one need not scan the list.
    std::unordered_set<const RenderLayer*> mMembers;
    std::map<int, int> mGroupEnds;
};

} // namespace Core
} // namespace ZKVideoEngine
