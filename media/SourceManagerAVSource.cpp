// Registration of a media source: what the cache reads of an AVSource.

#include "media/AVSource.h"
#include "media/SourceManager.h"

namespace ZKVideoEngine {
namespace Core {

SourceData* SourceManager::addSource(AVSource* source) {
    if (source == nullptr) return nullptr;
    SourceInfo info;
    info.key = source->key();
    info.sourceType = source->sourceType();
    info.fileType = source->fileType();
    info.mainFile = source->mainFile();
    info.imageSequenceFiles = source->imageSequenceFiles();
    info.imageData = reinterpret_cast<const unsigned char*>(source->imageData());
    info.imageSize = static_cast<size_t>(source->imageSize());
    info.videoSequence = source->videoSequenceData();
    info.videoSequenceDelegate = source->videoSequenceDelegate();
    info.frameRate = source->frameRate();
    return addSource(info);
}

} // namespace Core
} // namespace ZKVideoEngine
