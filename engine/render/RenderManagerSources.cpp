// The source registry's creating operations and clean-up: one creator per
// kind of media source, each registering the new source under its id.

#include "engine/render/RenderManager.h"

#include "core/Log.h"
#include "engine/config/Config.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderAVLayer.h"
#include "media/AVSource.h"
#include "media/PictureDecodeCheck.h"
#include "media/SourceManager.h"
#include "media/VideoSequenceData.h"

#include <set>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A source whose id was taken registered nothing and is owned by nobody: it
// goes again, and the caller learns it by the empty id.
std::string registered(RenderManager* renderer, AVSource* created) {
    if (renderer->source(created->key()) != created) {
        delete created;
        return "";
    }
    return created->key();
}

std::string registered(RenderManager* renderer, AVSource* created, std::string json) {
    std::string id = registered(renderer, created);
    if (!id.empty()) created->setConfigJson(std::move(json));
    return id;
}

// A new source under a taken id is refused before it is made: making it would
// already move the frame cache's entry for that id onto the new content.
bool canCreate(RenderManager* renderer, const std::string& id) {
    if (!renderer->isValid()) return false;
    if (!renderer->source(id)) return true;
    androidLogE("Source id %s is taken; no source made", id.c_str());
    return false;
}

// More pictures than any real sequence has: each name is checked on disk, so
// a template asking for millions would stall the load.
const int kMaxSequencePictures = 100000;

// A file or picture-sequence asset. Names from the template reach the disk
// only through the configuration's confined paths; a refused name (already
// logged) makes no source.
std::string loadFileAsset(RenderManager* renderer, Config* config, const TemplateAssetInfo& asset) {
    std::vector<std::string> files;
    for (const std::string& preset : asset.preset) {
        std::string path = config->assetFile(preset);
        if (path.empty()) return "";
        files.push_back(path);
    }
    if (asset.num <= 1) {
        std::string path;
        if (!files.empty()) {
            path = files.front();
        } else if (asset.replaced && !PictureDecodeCheck::decodes(asset.name)) {
            // Its header reads but its pixels do not: the slot keeps the
            // template's content instead of showing nothing.
            androidLogW("Can't use replace file:%s, the slot keeps its content", asset.name.c_str());
            path = asset.templateName.empty() ? std::string() : config->assetFile(asset.templateName);
        } else if (asset.replaced) {
            // The host's own file, put in place of the template's.
            path = asset.name;
        } else {
            path = config->assetFile(asset.name);
        }
        if (path.empty()) return "";
        std::string id = renderer->createAVFileSource(path, asset.key, asset.fps, asset.json);
        AVSource* made = asset.replaced && asset.preset.empty() ? renderer->source(id) : nullptr;
        if (made && made->valid && made->fileType() == AVFileType::Video) {
            VeReplaceableAssetInfo info = made->sourceExtraAttribute();
            info.volume = 1.0f;
            made->setSourceExtraAttribute(info);
        }
        return id;
    }
    if (files.empty()) {
        if (asset.num > kMaxSequencePictures) {
            androidLogE("Asset %s asks for %d pictures; not loaded", asset.key.c_str(), asset.num);
            return "";
        }
        const size_t dot = asset.name.rfind('.');
        const std::string stem = dot == std::string::npos ? asset.name : asset.name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : asset.name.substr(dot);
        for (int i = 0; i < asset.num; ++i) {
            std::string path = config->assetFile(stem + "_" + std::to_string(i) + ext);
            if (path.empty()) return "";
            files.push_back(path);
        }
    }
    return renderer->createImageSequenceSource(files, asset.key, asset.fps, asset.json);
}

} // namespace

std::string RenderManager::createAVFileSource(const std::string& path, std::string id, double fps, std::string json) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, path, fps), std::move(json));
}

std::string RenderManager::createImageSequenceSource(const std::vector<std::string>& files, std::string id, double fps,
                                                     std::string json) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, files, fps), std::move(json));
}

std::string RenderManager::createTextureSource(GLTexture texture, ColorFormat format, int width, int height,
                                               std::string id) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, texture, format, width, height));
}

std::string RenderManager::createSolidSource(const Color& color, int width, int height, std::string id,
                                             std::string json) {
    if (!canCreate(this, id)) return "";
    // A solid is a texture of its size: a side no composition may have would
    // take gigabytes or make the driver abort.
    if (!sizeInRange(width, height)) {
        androidLogE("Solid %s size %d x %d is out of range; no source made", id.c_str(), width, height);
        return "";
    }
    return registered(this, new AVSource(std::move(id), this, color, width, height), std::move(json));
}

std::string RenderManager::createVideoSequenceSource(VideoSequenceData sequence, std::string id,
                                                     VideoSequenceDelegate* delegate) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, std::move(sequence), delegate));
}

std::string RenderManager::createTextSource(const std::string& dataFile, bool textAssetForm, std::string id,
                                            std::string json) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, dataFile, textAssetForm), std::move(json));
}

std::string RenderManager::createTextSource(TextSourceProvider* provider, std::string id, std::string json) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, provider), std::move(json));
}

std::string RenderManager::createCustomVideoProviderSource(BaseVideoSourceProvider* provider, std::string id,
                                                           double fps) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, provider, fps));
}

std::string RenderManager::createImageSourceFromMemory(const char* data, unsigned long size, std::string id,
                                                       std::string json) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, data, size), std::move(json));
}

std::string RenderManager::createCompSource(RenderComp* comp, std::string id, std::string json) {
    if (!canCreate(this, id)) return "";
    return registered(this, new AVSource(std::move(id), this, comp), std::move(json));
}

void RenderManager::unloadSource(AVSource* source) {
    if (source) source->forceUnload(true);
}

bool RenderManager::otherSourceShows(const RenderComp* comp, const AVSource* except) {
    std::lock_guard<std::mutex> lock(mSourcesMutex);
    for (const auto& entry : mSources) {
        if (entry.second != except && entry.second->sourceComp() == comp) return true;
    }
    return false;
}

void RenderManager::clearUnusedSource(bool removeComps) {
    bool removedComp = true;
    // Deleting a composition can leave further sources that only its layers used.
    while (removedComp) {
        removedComp = false;
        std::vector<std::string> unused;
        {
            std::lock_guard<std::mutex> lock(mSourcesMutex);
            for (auto& entry : mSources) {
                if (entry.second->noneUseThisSource()) unused.push_back(entry.first);
            }
        }
        for (const std::string& id : unused) {
            AVSource* found = source(id);
            if (!found || !found->noneUseThisSource()) continue;
            RenderComp* nested = found->sourceComp();
            // Another source may show the same composition: it stays while
            // that one does, or its users would draw a deleted composition.
            if (removeComps && nested && !otherSourceShows(nested, found)) {
                removeComp(nested->name(), true);
                removedComp = true;
            }
            removeSource(id, true);
            if (removedComp) break;
        }
    }
}

void RenderManager::replaceAVSource(AVSource* old, AVSource* replacement, AVSource*) {
    if (!old || !replacement || old == replacement) return;
    const std::string oldKey = old->key();
    const std::string newKey = replacement->key();
    // Both entries go: the old key would otherwise keep serving the old
    // content's frames to the replacement that takes it over.
    if (mSourceManager) {
        mSourceManager->deleteSource(oldKey);
        mSourceManager->deleteSource(newKey);
    }
    removeSource(oldKey, false);
    removeSource(newKey, false);
    replacement->setKey(oldKey);
    old->setKey(newKey);
    addSource(replacement);
    if (mSourceManager) {
        mSourceManager->addSource(replacement);
        mSourceManager->timeChanged();
    }
    // Moving a layer un-uses old, which changes its set of users: walk a copy.
    const std::set<RenderAVLayer*> users = old->passesUseThisSource();
    for (RenderAVLayer* layer : users) layer->setSourceID(oldKey, true);
    delete old;
}

std::vector<std::string> RenderManager::loadTemplateAsset(RenderManager* renderer, Config* config) {
    std::vector<std::string> ids;
    if (!renderer || !config) return ids;
    for (const TemplateAssetInfo* asset : config->assets()) {
        if (!asset) continue;
        std::string id;
        switch (asset->kind) {
        case 1:
            id = loadFileAsset(renderer, config, *asset);
            break;
        case 3:
            id = renderer->createCompSource(renderer->comp(asset->name), asset->key, asset->json);
            break;
        case 4:
            id = renderer->createSolidSource(Color(asset->name), asset->width, asset->height, asset->key, asset->json);
            break;
        case 6: {
            const std::string dataFile = config->dataFile(asset->textAnim);
            if (dataFile.empty()) break;
            id = renderer->createTextSource(dataFile, (config->templateType() & TemplateTypeTextAsset) != 0,
                                            asset->key, asset->json);
            break;
        }
        default:
            break;
        }
        if (id.empty()) continue;
        ids.push_back(id);
        AVSource* made = renderer->source(id);
        if (made && (made->width(false) == 0 || made->height(false) == 0) && sizeInRange(asset->width, asset->height)) {
            made->setSize(asset->width, asset->height);
        }
    }
    return ids;
}

void RenderManager::createSourceManager() {
    if (!mValid || mSourceManager || !mSettings.sourceCacheEnabled) return;
    mSourceManager = new SourceManager(mSettings.sourceCacheSize);
    mSourceManager->loadFromManager(this);
}

void RenderManager::initDefaultTexture() {
    if (mEmptyTexture != 0) return;
    mEmptyTexture = AVSource::createEmptyTexture(10, 10, true);
    OpenGLSuite* gl = Driver::GL();
    const unsigned char zeros[10 * 10 * 4] = {};
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, mEmptyTexture);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 10, 10, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GLTexture RenderManager::defaultTexture() {
    initDefaultTexture();
    return GLTexture(mEmptyTexture, false);
}

} // namespace Core
} // namespace ZKVideoEngine
