// Fuzzes the effect records of a visual track: the record of each effect
// kind (generic effect, filter, video effect, transition, animation, track
// animation) and of each kind's list, read on a track of a small edit,
// written and read again on a track of another speed, then one frame's
// preparation of every list, so that what a record times and sizes is also
// used. Package records may name the small packages made in the work folder
// ("filter", "anim", "veff", "tanim", "trans") by those relative paths.

#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/effects/ZKAnimationManager.h"
#include "edit/effects/ZKFilterManager.h"
#include "edit/effects/ZKGenericEffectManager.h"
#include "edit/effects/ZKTrackAnimationManager.h"
#include "edit/effects/ZKTransitionEffectImpl.h"
#include "edit/effects/ZKVideoEffectManager.h"
#include "engine/gl/GLContext.h"
#include "platform/LogCapture.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZKEdit;
using ZKVideoEngine::Core::TimeUnit;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

ZKEditManagerInternal* gManager = nullptr;
ZKVideoEngine::Core::GLContext* gGL = nullptr;

// A visual track of a fixed size with no content of its own.
class FuzzTrack : public ZKRenderTrackImpl {
public:
    FuzzTrack(ZKCompositeImpl* composite, double speed) : ZKRenderTrackImpl(composite, ZKVE_TRACK_STICKER), mSpeed(speed) {
        setWidth(16);
        setHeight(16);
        setDuration(2);
    }
    double averageSpeed() override { return mSpeed; }
    ZKVideoEngine::Core::AVSource* layerOriginSource() override { return nullptr; }
    ZKRenderTrackImpl* clone() override { return nullptr; }
    bool isValid() override { return true; }
    double trackSourceDuration() override { return 0; }

private:
    double mSpeed;
};

template <typename F>
std::string written(F&& write) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    write(w);
    return buffer.GetString();
}

const ZKTrackEffectKind kKinds[] = {ZKTrackEffectKind::Generic, ZKTrackEffectKind::Filter,
                                    ZKTrackEffectKind::VideoEffect, ZKTrackEffectKind::Animation,
                                    ZKTrackEffectKind::TrackAnimation};

// The input as a list record of every kind, and as one effect record of every kind.
void load(FuzzTrack& track, const rapidjson::Value& doc) {
    for (ZKTrackEffectKind kind : kKinds) {
        ZKTrackEffectManager* list = track.existingManager(kind);
        if (!list) continue;
        list->loadFromJson(doc);
    }
    if (auto* m = dynamic_cast<ZKGenericEffectManager*>(track.genericEffectManager())) m->addGenericEffectFromJson(doc, 0);
    if (auto* m = dynamic_cast<ZKFilterManager*>(track.filterManager())) m->addFilterFromJson(doc, 0);
    if (auto* m = dynamic_cast<ZKVideoEffectManager*>(track.videoEffectManager())) m->addVideoEffectFromJson(doc, 0);
    if (auto* m = dynamic_cast<ZKAnimationManager*>(track.animationManager())) m->addAnimationFromJson(doc, 0);
    if (auto* m = dynamic_cast<ZKTrackAnimationManager*>(track.trackAnimationManager())) {
        m->addTrackAnimationFromJson(doc, 0);
    }
}

// Every list written as the track writes it, one object per kind.
std::string save(FuzzTrack& track) {
    return written([&](ZKJsonWriter& w) {
        w.StartArray();
        for (ZKTrackEffectKind kind : kKinds) {
            ZKTrackEffectManager* list = track.existingManager(kind);
            if (list) {
                list->toJson(w);
            } else {
                w.Null();
            }
        }
        w.EndArray();
    });
}

// One frame's work of the lists at a few times, without drawing the edit.
void frame(FuzzTrack& track) {
    std::map<std::string, std::vector<double>> times;
    for (double t : {0.0, 0.5, 1.99, 7.0}) {
        const TimeUnit local(t, 30.0);
        track.preparePropertyForFrame(local);
        track.generateSourceTime(local, times);
        if (ZKTrackEffectManager* m = track.existingManager(ZKTrackEffectKind::Animation)) m->clearLayer();
    }
    for (ZKTrackEffectKind kind : kKinds) {
        if (ZKTrackEffectManager* m = track.existingManager(kind)) m->updateTimeline();
    }
    track.setWidth(24);
    track.markTrackContentChanged();
    track.preparePropertyForFrame(TimeUnit(0.25, 30.0));
}

void transition(const rapidjson::Value& doc, FuzzTrack& track) {
    ZKTransitionEffectImpl fx(&track, doc);
    fx.prepare();
    fx.transitionDuration();
    std::map<std::string, std::vector<double>> times;
    fx.generateSourceTime(TimeUnit(0.5, 30.0), times);
    const std::string text = written([&](ZKJsonWriter& w) { fx.toJson(w); });
    rapidjson::Document again;
    if (!Json::parse(text, again)) abort();
    ZKTransitionEffectImpl copy(&track, again);
    copy.transitionDuration();
}

void writePackage(const std::string& folder, int mod, const std::string& extra) {
    std::filesystem::create_directories(folder + "/assets");
    std::ofstream(folder + "/config.json")
        << R"({"type":1,"mod_type":)" << mod << R"(,"fps":30,"duration":30,"size":[16,16],"main":"main",)"
        << R"("assets":[{"key":"pic","type":4,"name":"#FF00FF00","size":[16,16]}],)"
        << R"("comps":[{"name":"main","size":[16,16],"duration":30,"layers":[)"
        << R"({"uuid":"pic","type":1,"source":"pic","range":[0,30]}]}])" << extra << "}";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-fuzz-effects-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) abort();
    const std::string folder = buffer.data();
    // Package paths of the records are relative to the work folder.
    if (chdir(folder.c_str()) != 0) abort();
    writePackage("filter", 2, "");
    writePackage("anim", 4, R"(,"videoanim":{"asset":"pic"})");
    writePackage("veff", 3, R"(,"videoeff":{"asset":"pic","time_extend":0,"size_adapt":1})");
    writePackage("trans", 1, "");
    writePackage("tanim", 5, R"(,"trackanim":{"asset_size":[8,8]},"transform":{"index":2,"value":[)"
                             R"({"a":[8,8],"p":[0,8],"r":350,"t":0.5},{"a":[8,8],"p":[16,8],"r":10,"s":[2,2]}]})");
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    // Kept to the end of the process: the lists make textures and compositions.
    gGL = ZKVideoEngine::Core::GLContextGet(64, 64, nullptr);
    if (!gGL) abort();
    ZKVideoEngine::Core::GLContextMakeCurrent(gGL);
    gManager = new ZKEditManagerInternal(ZKVEOptions(64, 64, 30), false, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    if (!Json::parse(std::string(reinterpret_cast<const char*>(data), size), doc)) return 0;
    std::string text;
    {
        FuzzTrack track(gManager, 1.0);
        for (ZKTrackEffectKind kind : kKinds) {
            // Made on first use, as a record makes them.
            switch (kind) {
            case ZKTrackEffectKind::Generic: track.genericEffectManager(); break;
            case ZKTrackEffectKind::Filter: track.filterManager(); break;
            case ZKTrackEffectKind::VideoEffect: track.videoEffectManager(); break;
            case ZKTrackEffectKind::Animation: track.animationManager(); break;
            case ZKTrackEffectKind::TrackAnimation: track.trackAnimationManager(); break;
            }
        }
        load(track, doc);
        text = save(track);
        frame(track);
        transition(doc, track);
    }
    gManager->forceClearContextSafeTasks();
    rapidjson::Document again;
    if (!Json::parse(text, again) || !again.IsArray()) abort();
    {
        FuzzTrack slower(gManager, 0.5);
        for (rapidjson::SizeType i = 0; i < again.Size(); ++i) {
            if (!again[i].IsObject()) continue;
            ZKTrackEffectManager* list = nullptr;
            switch (kKinds[i < 5 ? i : 0]) {
            case ZKTrackEffectKind::Generic: list = slower.genericEffectManager(); break;
            case ZKTrackEffectKind::Filter: list = slower.filterManager(); break;
            case ZKTrackEffectKind::VideoEffect: list = slower.videoEffectManager(); break;
            case ZKTrackEffectKind::Animation: list = slower.animationManager(); break;
            case ZKTrackEffectKind::TrackAnimation: list = slower.trackAnimationManager(); break;
            }
            if (list) list->loadFromJson(again[i]);
        }
        frame(slower);
    }
    gManager->forceClearContextSafeTasks();
    return 0;
}
