/*
 * Keeps the layers in one list and marks the groups by cumulative ends: group g covers the indices
 * from groupEnd(g - 1) up to, but not including, groupEnd(g). Adding or removing a layer changes
 * the list, the member set and the ends together, and the three must stay in step. Insertions
 * first go through detach, which takes the layer out of its old list, and only then work out
 * positions. Removed layers pass through forget, which cuts their tie to the composition.
 */
#include "engine/render/LayerManager.h"

#include "core/Log.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderLayer.h"

#include <algorithm>
#include <iterator>

namespace ZKVideoEngine {
namespace Core {

LayerManager::LayerManager() {
    for (int g = 1; g <= 6; ++g) mGroupEnds[g] = 0;
}

LayerManager::~LayerManager() {
    deleteLayers();
}

void LayerManager::deleteLayers() {
    std::list<RenderLayer*> layers;
    // The list is emptied before the deletes, so a layer's destructor that looks itself up here
    // finds nothing.
    layers.swap(mLayers);
    mMembers.clear();
    for (RenderLayer* layer : layers) delete layer;
    resetGroup();
}

void LayerManager::layerAdded(RenderLayer*) {}

void LayerManager::layerRemoved(RenderLayer*) {}

int LayerManager::groupEnd(int group) const {
    // Group 0 ends at 0, which lets callers write groupEnd(group - 1) for the first group too.
    if (group <= 0) return 0;
    auto it = mGroupEnds.find(std::min(group, 6));
    return it == mGroupEnds.end() ? 0 : it->second;
}

// Takes the first group whose end lies past the index, which passes over empty groups. With ends
// 0, 2, 5, 5, 5, 5, index 2 is in group 3 and index 5 in none. The index must not be negative: -1
// would come out as group 1.
LayerGroupType LayerManager::groupAt(int index) const {
    for (int g = 1; g <= 6; ++g) {
        if (index < groupEnd(g)) return static_cast<LayerGroupType>(g);
    }
    return LayerGroupNone;
}

int LayerManager::indexOf(const RenderLayer* layer) const {
    if (mMembers.count(layer) == 0) return -1;
    int i = 0;
    for (const RenderLayer* l : mLayers) {
        if (l == layer) return i;
        ++i;
    }
    return -1;
}

void LayerManager::contentChanged() {
    RenderComp* comp = dynamic_cast<RenderComp*>(this);
    if (comp) comp->markContentDirty(true);
}

void LayerManager::forget(RenderLayer* layer) {
    // A layer that left the list may outlive this composition; it must not
    // keep a pointer that a later addLayer elsewhere would follow.
    RenderComp* comp = dynamic_cast<RenderComp*>(this);
    if (!comp) return;
    // Nor may the composition keep drawing through a camera it gave away.
    comp->forgetCamera(layer);
    if (layer->parentComp() == comp) layer->setParentComp(nullptr);
}

// Goes by the parent pointer for another composition's list, and by the member set for this one.
void LayerManager::detach(RenderLayer* layer) {
    RenderComp* owner = layer->parentComp();
    if (owner && static_cast<LayerManager*>(owner) != this) owner->removeLayer(layer);
    if (mMembers.count(layer) != 0) removeLayer(layer);
}

std::list<RenderLayer*>::iterator LayerManager::at(int index) {
    const int size = static_cast<int>(mLayers.size());
    index = std::max(0, std::min(index, size));
    // With 10 layers, index 8 is reached by two steps back from the end. An index equal to the
    // size gives end(), which is good for inserting but not for erasing.
    if (index > size / 2) {
        auto it = mLayers.end();
        std::advance(it, index - size);
        return it;
    }
    auto it = mLayers.begin();
    std::advance(it, index);
    return it;
}

void LayerManager::insertAt(RenderLayer* layer, int index, LayerGroupType group) {
    mLayers.insert(at(index), layer);
    mMembers.insert(layer);
    // Runs while the group ends do not yet count the layer, so an override should not look up
    // groups here.
    layerAdded(layer);
    updateGroupIndex(group, 1);
}

void LayerManager::addLayer(RenderLayer* layer, bool atGroupStart, LayerGroupType group) {
    if (!layer || group == LayerGroupNone) return;
    if (!validGroup(group)) {
        androidLogE("Layer group %d does not exist", static_cast<int>(group));
        return;
    }
    // The cast to void gives the address of the complete object, so a composition that is itself a
    // layer is recognised through either base and cannot be added to itself.
    if (dynamic_cast<void*>(layer) == dynamic_cast<void*>(this)) return;
    detach(layer);
    // Read after detach, since taking the layer out of this same list moves the ends. With group 3
    // covering 1 to 4, the start is index 1 and the end index 4.
    insertAt(layer, atGroupStart ? groupEnd(group - 1) : groupEnd(group), group);
}

void LayerManager::insertLayerAt(RenderLayer* layer, unsigned long index, LayerGroupType group) {
    if (!layer || group == LayerGroupNone) return;
    if (!validGroup(group)) {
        androidLogE("Layer group %d does not exist", static_cast<int>(group));
        return;
    }
    if (dynamic_cast<void*>(layer) == dynamic_cast<void*>(this)) return;
    // A layer left in its old list as well would be deleted twice.
    detach(layer);
    const int start = groupEnd(group - 1);
    const unsigned long count = static_cast<unsigned long>(groupEnd(group) - start);
    // The index counts from the group's start, and one past the group appends. In a group covering
    // 1 to 4, index 1 becomes list index 2, while index 9 becomes 4.
    insertAt(layer, index < count ? start + static_cast<int>(index) : groupEnd(group), group);
}

void LayerManager::insetLayerAbove(RenderLayer* layer, RenderLayer* reference) {
    // The reference is checked before detach, so a failed call leaves the layer where it was.
    if (!layer || layer == reference || indexOf(reference) < 0) return;
    // Out of the list first, so the reference's place is counted without it.
    detach(layer);
    int index = indexOf(reference);
    LayerGroupType group = groupAt(index);
    // For a reference at 5 in a group starting at 3 this passes 3, which is list index 6. Above
    // the group's last layer it equals the count and so appends within the same group.
    insertLayerAt(layer, static_cast<unsigned long>(index - groupEnd(group - 1) + 1), group);
}

void LayerManager::insetLayerBelow(RenderLayer* layer, RenderLayer* reference) {
    if (!layer || layer == reference || indexOf(reference) < 0) return;
    detach(layer);
    int index = indexOf(reference);
    LayerGroupType group = groupAt(index);
    // Passing the reference's own place pushes the reference up by one.
    insertLayerAt(layer, static_cast<unsigned long>(index - groupEnd(group - 1)), group);
}

bool LayerManager::removeLayer(RenderLayer* layer) {
    int index = indexOf(layer);
    if (index < 0) return false;
    // Looked up before the erase, while the index still belongs to this layer.
    LayerGroupType group = groupAt(index);
    mLayers.erase(at(index));
    mMembers.erase(layer);
    layerRemoved(layer);
    updateGroupIndex(group, -1);
    forget(layer);
    return true;
}

void LayerManager::swapLayer(RenderLayer* a, RenderLayer* b) {
    auto ia = std::find(mLayers.begin(), mLayers.end(), a);
    auto ib = std::find(mLayers.begin(), mLayers.end(), b);
    if (ia == mLayers.end() || ib == mLayers.end() || ia == ib) return;
    // Only the pointers trade places, so the member set and the group ends stay valid.
    std::iter_swap(ia, ib);
    // The drawing order changed: pictures cached of this composition are stale.
    contentChanged();
}

std::vector<int> LayerManager::groupRange(LayerGroupType group) const {
    return {groupEnd(group - 1), groupEnd(group)};
}

void LayerManager::updateGroupIndex(LayerGroupType group, int delta) {
    for (auto& entry : mGroupEnds) {
        // The ends are cumulative, so those of all higher groups move as well: removing one layer
        // from group 2 turns 0, 2, 5, 5, 5, 5 into 0, 1, 4, 4, 4, 4.
        if (entry.first >= group) entry.second += delta;
    }
}

void LayerManager::clearGroup(LayerGroupType group) {
    if (!validGroup(group)) return;
    const int start = groupEnd(group - 1);
    const int end = groupEnd(group);
    if (end <= start) return;
    auto first = mLayers.begin();
    std::advance(first, start);
    auto last = first;
    std::advance(last, end - start);
    // Copied out because the erase invalidates the iterators, and forget still needs the layers
    // once the list is consistent again.
    std::vector<RenderLayer*> dropped(first, last);
    mLayers.erase(first, last);
    for (RenderLayer* layer : dropped) mMembers.erase(layer);
    updateGroupIndex(group, start - end);
    for (RenderLayer* layer : dropped) forget(layer);
}

// The dropped layers are no longer deleted by this manager, so the caller must hold them some
// other way.
void LayerManager::clearLayer() {
    std::list<RenderLayer*> dropped;
    dropped.swap(mLayers);
    mMembers.clear();
    resetGroup();
    for (RenderLayer* layer : dropped) forget(layer);
}

// Leaves the list alone: with layers still in it, groupAt would find no group for them.
void LayerManager::resetGroup() {
    for (auto& entry : mGroupEnds) entry.second = 0;
}

void LayerManager::clearLayerSource() {
    for (RenderLayer* layer : mLayers) {
        if ((layer->layerType() & RenderLayer::kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        if (av) av->setAVSource(nullptr);
    }
}

std::vector<RenderLayer*> LayerManager::layers() const {
    return std::vector<RenderLayer*>(mLayers.begin(), mLayers.end());
}

RenderLayer* LayerManager::layer(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (RenderLayer* l : mLayers) {
        if (l->layerID() == id) return l;
    }
    return nullptr;
}

// Follows the list across group borders. Null means either an unknown id or the topmost layer.
RenderLayer* LayerManager::nextLayer(const std::string& id) const {
    for (auto it = mLayers.begin(); it != mLayers.end(); ++it) {
        if ((*it)->layerID() != id) continue;
        auto next = std::next(it);
        return next == mLayers.end() ? nullptr : *next;
    }
    return nullptr;
}

// Gives the layer just before the one with this id, not the end of the list; null for the first
// layer or an unknown id.
RenderLayer* LayerManager::lastLayer(const std::string& id) const {
    for (auto it = mLayers.begin(); it != mLayers.end(); ++it) {
        if ((*it)->layerID() != id) continue;
        return it == mLayers.begin() ? nullptr : *std::prev(it);
    }
    return nullptr;
}

LayerGroupType LayerManager::layerGroup(const std::string& id) const {
    int i = 0;
    for (RenderLayer* l : mLayers) {
        if (l->layerID() == id) return groupAt(i);
        ++i;
    }
    return LayerGroupNone;
}

} // namespace Core
} // namespace ZKVideoEngine
