// Template audio: the scene renderer's own mixer, fed with the
// configuration's audio tracks and the sound of the videos its layers show.
// This file is the one place where the template engine reaches up into the
// audio engine.

#include "engine/render/RenderManager.h"

#include "audio/AudioFFmpegReader.h"
#include "audio/AudioTrackManager.h"
#include "core/Log.h"
#include "core/VeSeconds.h"
#include "engine/config/Config.h"
#include "engine/render/TimeData.h"
#include "media/AVSource.h"

#include <algorithm>
#include <map>

namespace ZKVideoEngine {
namespace Core {

// Makes the scene's mixer on demand and feeds it from two places: the configuration's track
// records and the time spans in which the scene's layers show video sources. Both feeders get the
// mixer through this accessor, so they add nothing while it returns null. The setting is read only
// when there is no mixer yet; one already made is still returned after template audio is switched
// off.
Audio::AudioTrackManager* RenderManager::audioManager() {
    if (mAudioManager == nullptr && mSettings.templateAudio) mAudioManager = new Audio::AudioTrackManager();
    return mAudioManager;
}

// The pointer is reset so that a later audioManager() call can make a new, empty mixer instead of
// returning the deleted one.
void RenderManager::deleteAudioManager() {
    delete mAudioManager;
    mAudioManager = nullptr;
}

void RenderManager::pushAudioTrackToAudioManager() {
    Audio::AudioTrackManager* mixer = audioManager();
    if (mixer == nullptr || mConfig == nullptr) return;
    for (const Public::AudioTrackInfo& record : mConfig->audioTracks()) {
        // The file is opened before the track is described: an unreadable one is logged and
        // dropped here, and the remaining records are still added.
        auto* reader = new Audio::AudioFFmpegReader(record.path.c_str());
        if (!reader->valid()) {
            androidLogE("Invalid audio track file : %s", record.path.c_str());
            delete reader;
            continue;
        }
        Audio::AudioTrackInfo info;
        info.id = record.id;
        info.path = record.path;
        info.startTime = record.start;
        info.inPoint = record.start;
        // A zero duration passes 0 rather than an out point equal to the in point. Start 2 with
        // duration 3 gives 5; start 2 with duration 0 gives 0, not 2.
        info.outPoint = record.duration == 0 ? 0.f : record.start + record.duration;
        info.clipStart = record.clipStart;
        info.clipEnd = record.clipEnd;
        info.loop = record.loop;
        info.volume = record.volume;
        info.fadeIn = record.fadeIn;
        info.fadeOut = record.fadeOut;
        const std::string id = mixer->addTrack(info, reader);
        androidLogI("Add audio track %s, id: %s, path : %s, inPoint: %f, outPoint: %f, start: %f, clipStart: %f, "
                    "clipEnd: %f, volume: %f, loop : %d, fadeIn: %f, fadeout: %f",
                    id.empty() ? "FAIL" : "OK", id.c_str(), info.path.c_str(), info.inPoint, info.outPoint,
                    info.startTime, info.clipStart, info.clipEnd, info.volume, info.loop ? 1 : 0, info.fadeIn,
                    info.fadeOut);
    }
}

void RenderManager::addAudiosOfVideo(std::vector<std::string>& addedIds) {
    if (audioManager() == nullptr) return;
    std::map<std::string, std::vector<TimeData>> spans;
    // The window spans the whole scene at full volume; sourceTimeRange() fills the map from it,
    // keyed by source id.
    TimeData window;
    window.inPoint = 0;
    window.outPoint = duration();
    window.start = 0;
    window.clipStart = -1;
    window.clipEnd = -1;
    window.flag = false;
    window.volume = 1.0f;
    sourceTimeRange(spans, window);

    for (const auto& entry : spans) {
        std::string path;
        {
            // The lock covers just the lookup and the copy of the path, so probing files and
            // adding tracks below do not hold up the source registry.
            std::lock_guard<std::mutex> lock(mSourcesMutex);
            auto found = mSources.find(entry.first);
            if (found == mSources.end() || found->second->fileType() != AVFileType::Video) continue;
            path = found->second->mainFile();
        }
        std::vector<TimeData> taken;
        for (const TimeData& span : entry.second) {
            if (!VeSecondsGreaterThan(double(span.volume), 0.0, true)) continue;
            Audio::AudioTrackManager* mixer = audioManager();
            if (mixer == nullptr || !Audio::AudioTrackManager::isAudioValid(path, nullptr)) continue;
            // Equal spans of one source give one track, or the same sound would be mixed over
            // itself. The list starts afresh for each source id, so two ids sharing a file are not
            // compared.
            if (std::find(taken.begin(), taken.end(), span) != taken.end()) continue;
            taken.push_back(span);
            Audio::AudioTrackInfo info;
            info.path = path;
            // Where the content's time zero falls in the scene: in point 5 with start 2 gives 3.
            // It is negative when start exceeds the in point.
            info.startTime = float(span.inPoint - span.start);
            info.inPoint = float(span.inPoint);
            info.outPoint = float(span.outPoint);
            info.clipStart = float(span.clipStart);
            info.clipEnd = float(span.clipEnd);
            info.volume = span.volume;
            info.loop = span.flag;
            androidLogI("Add audio of Video:  %s, inPoint: %f, outPoint: %f, start: %f, clipStart: %f, clipEnd: %f, "
                        "volume: %f",
                        path.c_str(), info.inPoint, info.outPoint, info.startTime, info.clipStart, info.clipEnd,
                        info.volume);
            // No id is set and no reader passed here, unlike for configuration tracks; the id
            // collected is the one the mixer returns, and an empty one means nothing was added.
            const std::string id = mixer->addTrack(info, nullptr);
            if (!id.empty()) addedIds.push_back(id);
        }
    }
}

} // namespace Core
} // namespace ZKVideoEngine
