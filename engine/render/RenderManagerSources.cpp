// The source registry's creating operations and clean-up: one creator per
// kind of media source, each registering the new source under its id.

#include "engine/render/RenderManager.h"

#include "engine/gl/Driver.h"
#include "media/AVSource.h"
#include "media/SourceManager.h"
#include "media/VideoSequenceData.h"

#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The source's id when it registered itself; a source whose id was taken is
// owned by nobody and goes again.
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

} // namespace

std::string RenderManager::createAVFileSource(const std::string& path, std::string id, double fps, std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, path, fps), std::move(json));
}

std::string RenderManager::createImageSequenceSource(const std::vector<std::string>& files, std::string id, double fps,
                                                     std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, files, fps), std::move(json));
}

std::string RenderManager::createTextureSource(GLTexture texture, ColorFormat format, int width, int height,
                                               std::string id) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, texture, format, width, height));
}

std::string RenderManager::createSolidSource(const Color& color, int width, int height, std::string id,
                                             std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, color, width, height), std::move(json));
}

std::string RenderManager::createVideoSequenceSource(VideoSequenceData sequence, std::string id,
                                                     VideoSequenceDelegate* delegate) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, std::move(sequence), delegate));
}

std::string RenderManager::createTextSource(const std::string& dataFile, bool textAssetForm, std::string id,
                                            std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, dataFile, textAssetForm), std::move(json));
}

std::string RenderManager::createTextSource(TextSourceProvider* provider, std::string id, std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, provider), std::move(json));
}

std::string RenderManager::createCustomVideoProviderSource(BaseVideoSourceProvider* provider, std::string id,
                                                           double fps) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, provider, fps));
}

std::string RenderManager::createImageSourceFromMemory(const char* data, unsigned long size, std::string id,
                                                       std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, data, size), std::move(json));
}

std::string RenderManager::createCompSource(RenderComp* comp, std::string id, std::string json) {
    if (!mValid) return "";
    return registered(this, new AVSource(std::move(id), this, comp), std::move(json));
}

void RenderManager::unloadSource(AVSource* source) {
    if (source) source->forceUnload(true);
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
            if (removeComps && nested) {
                removeComp(nested->name(), true);
                removedComp = true;
            }
            removeSource(id, true);
            if (removedComp) break;
        }
    }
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
