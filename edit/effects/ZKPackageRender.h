#pragma once
// What a package-backed effect puts into the edit's renderer for one
// package: the compositions of its "comps", the sources of its assets, and
// one layer that shows the main composition through a composition source.
// Kept as one record so it can be removed again as a whole.
//
// GL thread for deletion; building touches no GL object and may run on the
// caller's thread.

#include "core/Vec3.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class AVSource;
class Config;
class RenderAVLayer;
class RenderComp;
class RenderManager;
class TimeUnit;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKBaseEffectImpl;
class ZKConfigBasedPackage;

struct ZKPackageRender {
    std::vector<std::string> compNames;
    // The objects made for those names: a name another render holds already
    // leaves ours unregistered, and only ours may be deleted.
    std::vector<ZKVideoEngine::Core::RenderComp*> comps;
    std::vector<std::string> sourceIds;
    ZKVideoEngine::Core::AVSource* pictureSource = nullptr;
    ZKVideoEngine::Core::RenderComp* mainComp = nullptr;
    ZKVideoEngine::Core::RenderAVLayer* layer = nullptr;
    std::string compSourceId;
};

// The render a package effect draws and the one the caller's thread has
// built for the next frame. The owner's mutex guards all but current, which
// is the GL thread's alone.
template <typename Render>
struct ZKPackageRenderHolder {
    Render* current = nullptr;
    Render* pending = nullptr;
    bool changed = false;

    // Caller's thread: the render waits for the next frame. Returns the
    // waiting one it replaces, which the GL thread may have seen already.
    Render* offer(Render* render) {
        Render* unused = pending;
        pending = render;
        changed = true;
        return unused;
    }
    // GL thread: a waiting render becomes current; without a package the
    // current one goes. Returns the render replaced; took says whether a
    // new one became current.
    Render* takeOver(bool hasPackage, bool* took = nullptr) {
        Render* replaced = nullptr;
        if (took) *took = false;
        if (!changed) return nullptr;
        if (!hasPackage) {
            replaced = current;
            current = nullptr;
        } else if (pending) {
            replaced = current;
            current = pending;
            if (took) *took = true;
        }
        pending = nullptr;
        changed = false;
        return replaced;
    }
    // The newest render: the waiting one, else the current one.
    Render* latest() const { return pending ? pending : current; }
};

// How one kind builds its render.
struct ZKPackageRenderKind {
    // The log line of a package whose template cannot be built.
    const char* errorLine;
    // Makes the kind's own class for the main composition.
    std::function<ZKVideoEngine::Core::RenderComp*(ZKVideoEngine::Core::RenderComp* parent, const std::string& name)>
        makeMainComp;
    // Null for a render placed into its composition later, on the GL thread.
    ZKVideoEngine::Core::RenderComp* layerParent = nullptr;
    // The layer's scale from the package's size (W, H) and the track's (w, h).
    std::function<ZKVideoEngine::Core::Vec3(float W, float H, float w, float h)> scale;
    // Reads the kind's own keys from the parsed configuration (optional).
    std::function<void(const rapidjson::Value& root, ZKVideoEngine::Core::Config* config)> readKeys;
    // Puts the kind's picture source in the placeholder's place once the
    // assets are loaded (optional).
    std::function<void(ZKPackageRender* render)> replacePlaceholder;
};

// Null, with the kind's error line, when the package's template is missing,
// not valid or has no folder.
ZKPackageRender* createPackageRender(ZKConfigBasedPackage* package, ZKVideoEngine::Core::RenderManager* renderer,
                                     int trackWidth, int trackHeight, const ZKPackageRenderKind& kind);
void deletePackageRender(ZKPackageRender* render, ZKVideoEngine::Core::RenderManager* renderer);
// Frees what the render holds but not the record, for a kind's own record
// built on this one.
void releasePackageRender(ZKPackageRender* render, ZKVideoEngine::Core::RenderManager* renderer);
// The layer centred on the track and scaled by the kind's rule, at frame 0.
void layOutPackageLayer(ZKPackageRender* render, ZKConfigBasedPackage* package, int trackWidth, int trackHeight,
                        const ZKPackageRenderKind& kind);

// The time a package kind's main composition shows for the layer's local
// time, by the owner's extend type. False for an unknown extend type, which
// sets nothing.
bool packageCompTime(ZKVideoEngine::Core::RenderComp* comp, ZKBaseEffectImpl* owner,
                     const ZKVideoEngine::Core::TimeUnit& time, ZKVideoEngine::Core::TimeUnit& out);

} // namespace ZKEdit
