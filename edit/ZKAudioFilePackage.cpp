/*
 * Probes a sound file once, at construction, and fills the resource data that later answers
 * isValid.
 */
#include "edit/ZKAudioFilePackage.h"

#include "core/AudioSourceMetadata.h"
#include "core/FileManager.h"
#include "edit/ZKPackagePath.h"

namespace ZKEdit {

ZKAudioFilePackage::ZKAudioFilePackage(const std::string& path) : ZKPackage(ZKVE_RESOURCE_AUDIO_FILE) {
    if (ZKPackagePath::refuseScheme(path) || !ZKVideoEngine::Core::FileManager::exist(path)) return;
    ZKResourceData* d = resourceData();
    d->description = ZKVideoEngine::Core::FileManager::getFileName(path, true);
    const ZKVideoEngine::Core::AudioSourceMetadata audio(path.c_str());
    // An early return leaves fileType and channels unset, which isValid relies on; the description
    // is already filled by now.
    if (!audio.hasAudio()) return;
    d->path = path;
    d->fileType = ZKVE_MEDIA_FILE_AUDIO;
    // Converted to double before dividing to keep the fraction: 2500 becomes 2.5.
    d->duration = static_cast<double>(audio.duration()) / 1000.0;
    d->sampleRate = audio.sampleRate();
    d->channels = audio.channelCount();
}

bool ZKAudioFilePackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_AUDIO && resourceData()->channels != 0;
}

} // namespace ZKEdit
