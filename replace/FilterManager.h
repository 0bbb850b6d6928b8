#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class Config;
class RenderAVLayer;
class RenderComp;
class RenderContext;

enum FilterTranslateDirection : int {
    FilterTranslateHorizontal = 0,
    FilterTranslateVertical = 1,
};

// Filter templates laid over the scene of a template renderer: each filter
// is one layer of the root composition's filter group, stretched to the
// scene, showing the filter's main composition. A filter is named by its
// main composition name.
//
// Removals are queued and carried out at the next frame start, so a filter
// removed during a frame still draws on it. No lock: every operation runs
// on the GL thread between frames.
class FilterManager {
public:
    explicit FilterManager(RenderContext* renderer);
    ~FilterManager();
    FilterManager(const FilterManager&) = delete;
    FilterManager& operator=(const FilterManager&) = delete;

    // Adds the filter, or moves it when the name is present (then the given
    // configuration replaces the recorded one). dx, dy: offset in pixels of
    // its centre from the scene's centre. "" for a configuration that is
    // null, not a filter, or whose template has no main composition.
    std::string addFilter(Config* config, float dx, float dy);
    void removeFilter(const std::string& name);
    void removeAll();
    void setFilterEnable(const std::string& name, bool enabled);
    void translateFilter(const std::string& name, float dx, float dy);
    // progress 0 centres the filter; -1 and 1 put it one scene width (or
    // height) to either side.
    void translateFilter(const std::string& name, FilterTranslateDirection direction, float progress);
    bool hasVisibleFilter();
    // Carries out the queued removals; with all, removes every filter.
    void clearRemovedFilter(bool all);
    // Builds the template's compositions and sources; the main composition or null.
    RenderComp* loadFilterTemplate(Config* config);

    // The layer of a filter, null for an unknown name.
    RenderAVLayer* filterLayer(const std::string& name) const;

private:
    struct Entry {
        RenderAVLayer* layer = nullptr;
        Config* config = nullptr; // the caller's
    };

    void setTransform(RenderAVLayer* layer, Config* config, double x, double y);
    void releaseName(const std::string& name);

    RenderContext* mRenderer;
    std::map<std::string, Entry> mFilters;
    std::map<std::string, std::vector<RenderComp*>> mComps;
    std::map<std::string, std::vector<std::string>> mSources;
    std::deque<std::string> mRemovals;
};

} // namespace Core
} // namespace ZKVideoEngine
