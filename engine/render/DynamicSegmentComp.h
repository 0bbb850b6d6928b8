#pragma once
// A part of a dynamic template's timeline that shows user files: a segment,
// and the entrance and exit, which differ from it only by their role.

#include "engine/render/DynamicComp.h"

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class DynamicSegmentComp : public DynamicComp {
public:
    DynamicSegmentComp(RenderComp* parent, std::string name);
    // A copy finds its slots again among its own copied layers.
    DynamicSegmentComp(const DynamicSegmentComp& other);
    DynamicSegmentComp(DynamicSegmentComp* other, std::map<std::string, std::string>& reusedSources);
    ~DynamicSegmentComp() override;

    // Collects the source compositions shown below this part, each once,
    // with the layer that shows it.
    void loadSourceComps();
    // The number of user files the part takes.
    size_t replaceableSourceCount() const { return mSources.size(); }
    std::vector<DynamicSourceComp*> getSources() const { return mSources; }
    DynamicSourceComp* getSourceForFile(const std::string& path) const;
    void getSourcesForFile(const std::string& path, std::vector<DynamicSourceComp*>& out) const;
    RenderAVLayer* getLayerForFile(const std::string& path) const;
    // Every layer that shows the source of a slot holding the file.
    void getLayerForFile(const std::string& path, std::vector<RenderAVLayer*>& out) const;
    // Puts files[i] into slot i. Fewer files than slots change nothing: the
    // part keeps the template's pictures. layersOut, when given, gets one
    // entry per file: the slot's layer, or null.
    void setReplaceableFiles(const std::vector<VeReplaceableAssetInfo>& files, std::vector<RenderAVLayer*>* layersOut);

protected:
    DynamicSegmentComp(RenderComp* parent, std::string name, DynamicElementType element);

private:
    std::vector<DynamicSourceComp*> mSources;
    std::vector<RenderAVLayer*> mLayers;
};

class DynamicEntranceComp : public DynamicSegmentComp {
public:
    DynamicEntranceComp(RenderComp* parent, std::string name);
    DynamicEntranceComp(const DynamicEntranceComp& other) = default;
    DynamicEntranceComp(DynamicEntranceComp* other, std::map<std::string, std::string>& reusedSources);
};

class DynamicExitComp : public DynamicSegmentComp {
public:
    DynamicExitComp(RenderComp* parent, std::string name);
    DynamicExitComp(const DynamicExitComp& other) = default;
    DynamicExitComp(DynamicExitComp* other, std::map<std::string, std::string>& reusedSources);
};

} // namespace Core
} // namespace ZKVideoEngine
