// Fuzzes the edit model's readers of saved and downloaded text: the variant
// text form, package records, composite records (with their groups), keyframe,
// spring, path and shape records, audio-track records, video sequence
// descriptions, the package probes reading a folder's config.json, a text
// animation's animator group and a text bubble's template.

#include "core/Json.h"
#include "edit/ZKAudioFilePackage.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaFilePackage.h"
#include "edit/ZKPackage.h"
#include "edit/ZKStickerPackage.h"
#include "edit/ZKEditTextAnimatorGroup.h"
#include "edit/ZKTextAnimationPackage.h"
#include "edit/ZKTextStylePackage.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKTrackAnimationPackage.h"
#include "edit/ZKUtilTools.h"
#include "edit/ZKVEShape.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"
#include "edit/effects/ZKKeyframeTrackSpringSolver.h"
#include "platform/LogCapture.h"
#include "shape/Path.h"
#include "shape/Shape.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ZKEdit;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

std::string gFolder;
ZKEditManagerInternal* gManager = nullptr;

template <typename F>
std::string written(F&& write) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    write(w);
    return buffer.GetString();
}

// A composite record read, written and read again; both copies are freed the
// way the edit frees them, through the queue the GL thread empties.
void compositeRecord(const rapidjson::Value& doc) {
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    ZKCompositeImpl* composite = gManager->createCompositeFromJson(doc, &code);
    if (!composite) return;
    const std::string id = composite->uuid();
    const std::string text = written([&](ZKJsonWriter& w) { composite->toJson(w); });
    gManager->deleteComposite(id);
    gManager->forceClearContextSafeTasks();
    rapidjson::Document again;
    if (!Json::parse(text, again)) abort();
    if (ZKCompositeImpl* copy = gManager->createCompositeFromJson(again, &code)) {
        gManager->deleteComposite(copy->uuid());
        gManager->forceClearContextSafeTasks();
    }
}

// An audio-track record read, written and read again, outside any mix.
void audioRecord(const rapidjson::Value& doc) {
    ZKAudioTrackImpl track(nullptr, doc);
    const std::string text = written([&](ZKJsonWriter& w) { track.toJson(w); });
    rapidjson::Document again;
    if (!Json::parse(text, again)) abort();
    ZKAudioTrackImpl copy(nullptr, again);
    copy.setSpeed(copy.speed() * 2);
    copy.moveToTime(copy.trackDisplayTime() + 1);
}

void records(const rapidjson::Value& doc) {
    compositeRecord(doc);
    const ZKVEResource resource = ZKPackage::createResourceFromJson(doc, gManager);
    std::unique_ptr<ZKPackage> package(ZKPackage::createPackageFromResource(resource, gManager));
    if (package) written([&](ZKJsonWriter& w) { package->toJson(w); });

    ZKKeyframeManagerImpl store(nullptr, doc);
    for (long t : {-1L, 0L, 17L, 1000L, 1L << 40}) {
        store.getValue(t);
        ZKVEVariant from, to;
        store.keyframeInterpolateRatio(t, from, to);
    }
    const std::string keys = written([&](ZKJsonWriter& w) { store.toJson(w); });
    rapidjson::Document again;
    if (Json::parse(keys, again)) ZKKeyframeManagerImpl(nullptr, again);

    ZKKeyframeTrackSpringSolver spring(&store);
    spring.fromJson(doc);
    for (long t : {0L, 40L, 1500L, 20L}) spring.read(t);

    const ZKVESegmentPath path = ZKUtilTools::CreatePathFromJson(doc);
    delete ZKUtilTools::ConvertZKPathToVePath(path);
    written([&](ZKJsonWriter& w) { ZKUtilTools::ZKSegmentPathToJson(path, w); });
    const ZKVEShape shape = ZKUtilTools::CreateShapeFromJson(doc);
    delete ZKUtilTools::ConvertZKShapeToVeShape(shape);
    written([&](ZKJsonWriter& w) { ZKUtilTools::ZKShapeToJson(shape, w); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-edit-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) abort();
    gFolder = std::string(buffer.data()) + "/";
    // Relative names in descriptions then name nothing.
    if (chdir(gFolder.c_str()) != 0) abort();
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    gManager = new ZKEditManagerInternal(ZKVEOptions(64, 64, 30), false, 0, 0);
    gManager->createComposite(32, 32, 10, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    ZKVEVariant variant(1.5f);
    variant.setFromJsonString(text);
    ZKVEVariant back;
    back.setFromJsonString(variant.toJsonString());

    rapidjson::Document doc;
    if (Json::parse(text, doc)) records(doc);

    // A description names files; only names inside the empty work folder are
    // probed, so no input makes the probe read a device or a stranger's file.
    if (text.find('/') == std::string::npos) {
        ZKMediaFilePackage sequence(text);
        if (doc.IsObject()) audioRecord(doc);
    }

    {
        std::ofstream(gFolder + "config.json", std::ios::binary) << text;
    }
    ZKStickerPackage sticker(gFolder);
    ZKTrackAnimationPackage trackAnimation(gFolder);
    ZKTextStylePackage textStyle(gFolder);
    ZKTextAnimationPackage textAnimation(gFolder);
    if (ZKEditTextAnimatorGroup* group = textAnimation.animation()) {
        ZKVideoEngine::Core::TextAnimatorGroup copy(*group);
        copy.setDuration(1);
        copy.prepareForTime(0.5);
    }
    // A bubble's template is loaded into the renderer as the track takes it.
    if (ZKVETextTrack* text = gManager->createTextTrack(1.0, nullptr)) {
        text->setBubble(ZKVEResource(ZKVE_RESOURCE_TEXT_BUBBLE, gFolder), nullptr);
        gManager->deleteTrack(text->trackId());
        gManager->forceClearContextSafeTasks();
    }
    ZKVEResource(ZKVE_RESOURCE_FILTER, gFolder.substr(0, gFolder.size() - 1));
    return 0;
}
