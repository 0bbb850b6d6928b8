/*
 * Lets a timeline part take user files through the source compositions below it. Two lists run in
 * step: entry i of one is the slot, entry i of the other the layer showing it, and the lookups
 * rely on that. A part built from a name starts without slots until loadSourceComps() is called,
 * while copies call it themselves. Files are then put in by slot order and found again by path.
 */
#include "engine/render/DynamicSegmentComp.h"

#include "media/AVSource.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

DynamicSegmentComp::DynamicSegmentComp(RenderComp* parent, std::string name)
    : DynamicComp(parent, std::move(name), DynamicElementSegment) {}

DynamicSegmentComp::DynamicSegmentComp(RenderComp* parent, std::string name, DynamicElementType element)
    : DynamicComp(parent, std::move(name), element) {}

DynamicSegmentComp::DynamicSegmentComp(const DynamicSegmentComp& other) : DynamicComp(other) {
    // The lists are rebuilt, not copied, since the other part's pointers lead to its own layers.
    loadSourceComps();
}

DynamicSegmentComp::DynamicSegmentComp(DynamicSegmentComp* other, std::map<std::string, std::string>& reusedSources)
    : DynamicComp(other, reusedSources) {
    loadSourceComps();
}

DynamicSegmentComp::~DynamicSegmentComp() = default;

void DynamicSegmentComp::loadSourceComps() {
    // Both lists are emptied together, so a repeated call keeps no stale slots and the indexes
    // stay matched.
    mSources.clear();
    mLayers.clear();
    digCompForDynamicSources(mSources, mLayers);
}

DynamicSourceComp* DynamicSegmentComp::getSourceForFile(const std::string& path) const {
    // An unfilled slot has an empty path too and would otherwise match.
    if (path.empty()) return nullptr;
    for (DynamicSourceComp* source : mSources) {
        // The same file may fill several slots; this gives the first.
        if (source->sourceFile() == path) return source;
    }
    return nullptr;
}

void DynamicSegmentComp::getSourcesForFile(const std::string& path, std::vector<DynamicSourceComp*>& out) const {
    if (path.empty()) return;
    for (DynamicSourceComp* source : mSources) {
        if (source->sourceFile() == path) out.push_back(source);
    }
}

RenderAVLayer* DynamicSegmentComp::getLayerForFile(const std::string& path) const {
    if (path.empty()) return nullptr;
    for (size_t i = 0; i < mSources.size(); ++i) {
        if (mSources[i]->sourceFile() == path) return mLayers[i];
    }
    return nullptr;
}

void DynamicSegmentComp::getLayerForFile(const std::string& path, std::vector<RenderAVLayer*>& out) const {
    if (path.empty()) return;
    for (size_t i = 0; i < mSources.size(); ++i) {
        if (mSources[i]->sourceFile() != path) continue;
        AVSource* shown = mLayers[i]->layerSource();
        if (!shown) continue;
        // Appends without clearing out or removing duplicates: two slots sharing a source list its
        // users twice.
        for (RenderAVLayer* user : shown->passesUseThisSource()) out.push_back(user);
    }
}

void DynamicSegmentComp::setReplaceableFiles(const std::vector<VeReplaceableAssetInfo>& files,
                                             std::vector<RenderAVLayer*>* layersOut) {
    // Done before the early return, so the caller gets one entry per file even when nothing is
    // placed. Three files for two slots give two layers and a null; one file for two slots gives a
    // single null.
    if (layersOut) layersOut->assign(files.size(), nullptr);
    if (mSources.empty() || files.size() < mSources.size()) return;
    for (size_t i = 0; i < mSources.size(); ++i) {
        mSources[i]->setNewSourceFile(files[i], TimeUnit(int64_t(0), 6000.0));
        // Reports the layer in this part that shows the slot, not the one inside the slot that
        // received the file.
        if (layersOut) (*layersOut)[i] = mLayers[i];
    }
}

DynamicEntranceComp::DynamicEntranceComp(RenderComp* parent, std::string name)
    : DynamicSegmentComp(parent, std::move(name), DynamicElementEntrance) {}

// The role is taken from the copied part, not set again here.
DynamicEntranceComp::DynamicEntranceComp(DynamicEntranceComp* other, std::map<std::string, std::string>& reusedSources)
    : DynamicSegmentComp(other, reusedSources) {}

DynamicExitComp::DynamicExitComp(RenderComp* parent, std::string name)
    : DynamicSegmentComp(parent, std::move(name), DynamicElementExit) {}

DynamicExitComp::DynamicExitComp(DynamicExitComp* other, std::map<std::string, std::string>& reusedSources)
    : DynamicSegmentComp(other, reusedSources) {}

} // namespace Core
} // namespace ZKVideoEngine
