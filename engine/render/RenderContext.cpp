/*
 * Builds a renderer's compositions from the template's JSON while the object is constructed, then
 * does the overlay managers' housekeeping ahead of each frame. Construction has a fixed order:
 * overlay managers, source manager, template, start. Loading turns the records into compositions,
 * cuts those that nest in themselves, and only then tells each one that its content is complete.
 * Drawing relies on that finished graph. Reading a frame back is a separate bracket whose open
 * state is the stored read destination.
 */
#include "engine/render/RenderContext.h"

#include "core/Log.h"
#include "engine/config/Config.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/TemplateJson.h"
#include "media/AVSource.h"
#include "replace/CameraTemplateManager.h"
#include "replace/FilterManager.h"
#include "replace/ReplaceSourceManager2.h"
#include "replace/StickerManager.h"

#include <rapidjson/document.h>

#include <cmath>
#include <map>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Above this a frame rate is a broken template, not a fast one.
const double kMaxCompFrameRate = 1000;

} // namespace

// Only values that are present and of the expected type can reject a record. A missing size or
// frame rate, or a size that is not two integers, passes here.
bool RenderContext::usableCompRecord(const rapidjson::Value& record, const std::string& name) {
    const rapidjson::Value* size = TemplateJson::member(record, "size");
    if (size && size->IsArray() && size->Size() >= 2 && (*size)[0].IsInt() && (*size)[1].IsInt()) {
        const int w = (*size)[0].GetInt();
        const int h = (*size)[1].GetInt();
        if (!RenderManager::sizeInRange(w, h)) {
            androidLogE("Composition %s size %d x %d is out of range; not loaded", name.c_str(), w, h);
            return false;
        }
    }
    const rapidjson::Value* fps = TemplateJson::member(record, "fps");
    if (fps && fps->IsNumber()) {
        const double rate = fps->GetDouble();
        // Written as a negated range test so that NaN is rejected too, since it compares false
        // with both bounds. Rates of 0 and 1000 pass; -1 and 1000.5 do not.
        if (!(rate >= 0 && rate <= kMaxCompFrameRate)) {
            androidLogE("Composition %s frame rate %g is out of range; not loaded", name.c_str(), rate);
            return false;
        }
    }
    return true;
}

RenderContext::RenderContext(Config* config, GLContext* context, bool flipVertically, unsigned customOutputTexture,
                             int customOutputFramebuffer)
    : RenderManager(config, context, flipVertically, customOutputTexture, customOutputFramebuffer) {
    // A null context takes the same path as the constructor without one: no source manager is
    // created or started.
    construct(context != nullptr);
}

RenderContext::RenderContext(Config* config, bool flipVertically, unsigned customOutputTexture,
                             int customOutputFramebuffer)
    : RenderManager(config, flipVertically, customOutputTexture, customOutputFramebuffer) {
    construct(false);
}

void RenderContext::construct(bool withGLContext) {
    mFilterManager = new FilterManager(this);
    mStickerManager = new StickerManager(this);
    mCameraTemplateManager = new CameraTemplateManager(this);
    // With a GL context the frame cache exists before the sources, so that
    // they register with it as they are made.
    if (withGLContext) createSourceManager();
    loadTemplate();
    if (withGLContext) startSourceManager();
}

RenderContext::~RenderContext() {
    // The managers release their layers, compositions and sources while the
    // renderer that holds them is still whole.
    delete mFilterManager;
    // Each pointer is cleared right after its delete, so the accessors return null instead of a
    // dangling pointer while the remaining managers are torn down.
    mFilterManager = nullptr;
    delete mStickerManager;
    mStickerManager = nullptr;
    delete mCameraTemplateManager;
    mCameraTemplateManager = nullptr;
}

void RenderContext::loadTemplate() {
    Config* cfg = config();
    if (isValid() && cfg && cfg->isValid() && !cfg->folder().empty()) {
        if (cfg->isDynamic()) {
            loadDynamicTemplate();
        } else {
            loadNormalTemplate();
        }
        loadTemplateAsset(this, cfg);
        // Has to wait until all records are loaded, because a loop may close through a composition
        // that stands later in the list. It comes before the contentLoaded calls so that they meet
        // a graph without loops.
        cutNestingLoops();
        // Only the lowest bit counts: 5 (binary 101) turns the blend on, 4 (binary 100) leaves it
        // off.
        const bool oit = (cfg->attrSettings() & 1) != 0;
        for (auto& entry : allComps()) {
            entry.second->setOITBlend(oit);
            entry.second->contentLoaded();
        }
        setOITBlend(oit);
        // The parts must have had their contentLoaded call by now, since the timeline is assembled
        // from copies of them.
        if (cfg->isDynamic()) constructDynamicCompWithFiles(cfg->replaceableFiles());
    }
    contentLoaded();
}

void RenderContext::loadNormalTemplate() {
    Config* cfg = config();
    if (!cfg) return;
    rapidjson::Document doc;
    if (!TemplateJson::parse(cfg->configContent(), doc) || !doc.IsObject()) return;
    const rapidjson::Value* comps = TemplateJson::member(doc, "comps");
    if (!comps || !comps->IsArray() || comps->Empty()) return;
    bool mainRead = false;
    for (const rapidjson::Value& record : comps->GetArray()) {
        std::string name;
        if (!record.IsObject() || !TemplateJson::readString(record, "name", name)) continue;
        if (!usableCompRecord(record, name)) continue;
        // The main composition gets no object of its own: the context is that composition, so the
        // record is loaded into it.
        if (name == cfg->mainCompName()) {
            // A second record of the main composition would add its layers again.
            if (mainRead) continue;
            mainRead = true;
            loadFromJson(record, cfg);
            continue;
        }
        if (comp(name)) {
            androidLogE("Composition %s appears twice; the second one is not loaded", name.c_str());
            continue;
        }
        RenderComp* created = new RenderComp(this, name);
        // The map is what owns a composition. If looking up the name does not give back the new
        // object, nothing else would free it, so it is deleted here.
        if (comp(name) != created) {
            delete created;
            continue;
        }
        created->loadFromJson(record, cfg);
    }
}

// Open marks a composition on the current path, Done one that is fully explored. If main shows A,
// A shows B and B shows A, then A is still Open when B's layer is reached, and that layer loses
// its source. A composition shown twice side by side is Done at the second visit and is left
// alone.
void RenderContext::cutNestingLoops() {
    // Depth-first over "composition shows composition" with an explicit stack
    // (a deep chain of nested compositions must not exhaust the thread's).
    enum State { Unseen, Open, Done };
    std::map<RenderComp*, State> state;
    struct Frame {
        RenderComp* comp;
        std::vector<RenderLayer*> layers;
        size_t next;
    };
    auto nestedOf = [this](RenderLayer* layer) -> RenderComp* {
        if ((layer->layerType() & kTypeAV) == 0) return nullptr;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* shown = av ? source(av->sourceID()) : nullptr;
        return shown && shown->sourceType() == AVSourceType::Comp ? shown->sourceComp() : nullptr;
    };
    // Starting from each composition as well as the context covers those the main one does not
    // reach.
    std::vector<RenderComp*> starts{this};
    for (auto& entry : allComps()) starts.push_back(entry.second);
    for (RenderComp* start : starts) {
        // Looking up a new key creates it with value zero, which is Unseen; that enumerator must
        // stay first.
        if (state[start] != Unseen) continue;
        std::vector<Frame> stack;
        state[start] = Open;
        stack.push_back(Frame{start, start->layers(), 0});
        while (!stack.empty()) {
            // Pushing or popping the stack invalidates this reference, so the index is advanced
            // before a push and top is not used after either.
            Frame& top = stack.back();
            if (top.next >= top.layers.size()) {
                state[top.comp] = Done;
                stack.pop_back();
                continue;
            }
            RenderLayer* layer = top.layers[top.next++];
            RenderComp* nested = nestedOf(layer);
            if (!nested) continue;
            if (state[nested] == Open) {
                androidLogE("Composition %s shows itself through layer %s; the layer is left out",
                            nested->name().c_str(), layer->layerID().c_str());
                static_cast<RenderAVLayer*>(layer)->removeSource();
            } else if (state[nested] == Unseen) {
                state[nested] = Open;
                stack.push_back(Frame{nested, nested->layers(), 0});
            }
        }
    }
}

void RenderContext::handleConfigReplaceJson(ReplaceTextDrawCallback callback) {
    Config* configuration = config();
    if (configuration && configuration->isDynamic()) {
        ReplaceSourceManager2::replace(this, configuration->replaceJson(), callback);
        return;
    }
    RenderManager::handleConfigReplaceJson(std::move(callback));
}

void RenderContext::draw(GLTexture target) {
    // Removals and a staged camera template take effect on the GL thread
    // between frames, before the draw lock is taken.
    if (isValid()) {
        mFilterManager->clearRemovedFilter(false);
        mStickerManager->clearRemovedSticker(false);
        mCameraTemplateManager->checkTemplateChange();
    }
    RenderManager::draw(target);
}

void RenderContext::beginReadContent() {
    // A second begin before the end does nothing, so that one push is matched by one pop.
    if (!isValid() || mReadDestination) return;
    FullScreenRenderPass* flip = flipVerticalPass();
    // When the flip pass draws to the custom output, the picture is read from that pass's
    // destination, otherwise from the renderer's own.
    GLRenderDestination* destination =
        flip && flip->useCustomOutputDestination() ? flip->getDestination() : getDestination();
    if (!destination || !frameBufferManager()) return;
    frameBufferManager()->pushDestination(destination);
    mReadDestination = destination;
}

void RenderContext::endReadContent() {
    if (!isValid() || !mReadDestination) return;
    frameBufferManager()->popDestination(false);
    mReadDestination = nullptr;
}

} // namespace Core
} // namespace ZKVideoEngine
