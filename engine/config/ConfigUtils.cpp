/*
 * Parses a template's JSON into compositions, layers and assets and, for a dynamic template, lays
 * its parts along a timeline for a list of user files. The constructor runs load and then
 * setReplaceFile, which needs the segments, slots and fps that load filled in. load picks one of
 * two readers by a bit of type; both build compositions through readComp, and the dynamic one then
 * counts slots by following layers to composition assets and on to the compositions they name.
 * Planning moves a frame cursor through place and spreadVideo, which append to plan and
 * planStarts.
 */
#include "engine/config/ConfigUtils.h"

#include "core/Log.h"
#include "core/Json.h"
#include "engine/config/ConfigJson.h"
#include "engine/config/DynamicPlanGuard.h"
#include "media/VideoMetadataProbe.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

using DynamicPlanGuard::kMaxPlanEntries;

// Decides which files form the video runs in setReplaceFile; an m4a counts as a video here.
bool isVideoPath(const std::string& path) {
    const std::string ext = ConfigJson::lowerExtension(path);
    return ext == "mp4" || ext == "mov" || ext == "m4a" || ext == "avi";
}

// Both numbers are checked before either is written, so a malformed pair leaves the earlier size
// whole. Elements past the second are ignored.
bool takeSize(const rapidjson::Value& v, int64_t& width, int64_t& height) {
    if (!v.IsArray() || v.Size() < 2 || !v[0].IsInt64() || !v[1].IsInt64()) return false;
    width = v[0].GetInt64();
    height = v[1].GetInt64();
    return true;
}

// Frames on the plan are doubles; stored counts are unsigned.
uint64_t toFrames(double frames) {
    // The negated test makes NaN give 0 too, along with zero and negative positions.
    if (!(frames > 0)) return 0;
    // As a double the literal is 2^64, the first value that no longer fits; casting it or anything
    // larger would be undefined. Below it the fraction is cut: 12.9 gives 12.
    if (frames >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(frames);
}

} // namespace

ConfigUtils::CompData::~CompData() {
    for (LayerData* layer : layers) delete layer;
}

ConfigUtils::ConfigUtils(const std::string& json, const std::vector<VeReplaceableAssetInfo>& files, bool adapt)
    : adapt(adapt) {
    loaded = load(json);
    // Planning reads what load built and returns at once while loaded is false, so the flag has to
    // be set first.
    if (loaded) setReplaceFile(files, adapt);
}

ConfigUtils::~ConfigUtils() {
    // assets and mComps hold each object exactly once, those with repeated names included. The
    // maps, segments, entrance and exit only borrow, so deleting through them would miss some
    // objects and free others twice.
    for (Asset* asset : assets) delete asset;
    for (CompData* comp : mComps) delete comp;
}

bool ConfigUtils::load(const std::string& json) {
    rapidjson::Document doc;
    if (!Json::parse(json, doc) || !doc.IsObject()) return false;
    if (const rapidjson::Value* v = Json::member(doc, "type")) Json::takeInt(*v, type);
    if (const rapidjson::Value* v = Json::member(doc, "uuid")) Json::takeString(*v, uuid);
    if (const rapidjson::Value* v = Json::member(doc, "mod_type")) Json::takeInt(*v, moduleType);
    // type has to be read before this point because its bit 0x2 selects the layout; the default of
    // 1 leads to the ordinary reader.
    if (type & 0x2) {
        readDynamic(doc);
    } else {
        readOrdinary(doc);
    }
    return true;
}

ConfigUtils::CompData* ConfigUtils::readComp(const rapidjson::Value& value) {
    CompData* comp = new CompData();
    // Listed at once, so the destructor frees it even if the caller's map already has the name and
    // drops the pointer.
    mComps.push_back(comp);
    // The template rate known so far serves until the composition gives its own, which is rounded
    // to a whole number: 29.97 becomes 30.
    comp->fps = fps;
    if (const rapidjson::Value* v = Json::member(value, "name")) Json::takeString(*v, comp->name);
    if (const rapidjson::Value* v = Json::member(value, "duration")) {
        if (v->IsInt64()) comp->duration = v->GetInt64();
    }
    if (const rapidjson::Value* v = Json::member(value, "fps")) {
        if (v->IsNumber()) comp->fps = std::round(v->GetDouble());
    }
    const rapidjson::Value* layers = Json::member(value, "layers");
    if (!layers || !layers->IsArray()) return comp;
    for (const rapidjson::Value& element : layers->GetArray()) {
        LayerData* layer = new LayerData();
        layer->comp = comp;
        if (const rapidjson::Value* v = Json::member(element, "type")) Json::takeInt(*v, layer->type);
        if (const rapidjson::Value* v = Json::member(element, "uuid")) Json::takeString(*v, layer->uuid);
        if (const rapidjson::Value* v = Json::member(element, "ui_key")) Json::takeString(*v, layer->uiKey);
        if (const rapidjson::Value* v = Json::member(element, "source")) Json::takeString(*v, layer->source);
        if (const rapidjson::Value* v = Json::member(element, "enabled")) Json::takeBool(*v, layer->enabled);
        const rapidjson::Value* range = Json::member(element, "range");
        if (range && range->IsArray() && range->Size() > 2 && (*range)[0].IsNumber() && (*range)[1].IsNumber() &&
            (*range)[2].IsNumber()) {
            // The third number is a length, not an end: a range of [10, 5, 30] gives start 10, in
            // 5 and out 35. in must be set before out is computed from it.
            layer->start = ConfigJson::roundToInt((*range)[0].GetDouble());
            layer->in = ConfigJson::roundToInt((*range)[1].GetDouble());
            layer->out = ConfigJson::roundToInt((*range)[2].GetDouble() + layer->in);
        }
        comp->layers.push_back(layer);
        // Borrowed pointers; the composition owns the layer. Layers without a source gather under
        // the empty key.
        layersBySource[layer->source].push_back(layer);
    }
    return comp;
}

void ConfigUtils::readAssets(const rapidjson::Value& value) {
    if (!value.IsArray()) return;
    for (const rapidjson::Value& element : value.GetArray()) {
        Asset* asset = new Asset();
        assets.push_back(asset);
        if (const rapidjson::Value* v = Json::member(element, "key")) Json::takeString(*v, asset->key);
        if (const rapidjson::Value* v = Json::member(element, "name")) Json::takeString(*v, asset->name);
        const rapidjson::Value* ui = Json::member(element, "ui");
        asset->replaceable = ui && ui->IsObject();
        // emplace keeps the first asset of a key in both maps; a later one with the same key stays
        // in assets only.
        assetsByKey.emplace(asset->key, asset);
        const rapidjson::Value* kind = Json::member(element, "type");
        if (kind && kind->IsInt() && kind->GetInt() == 3) compAssets.emplace(asset->key, asset);
    }
}

void ConfigUtils::readOrdinary(const rapidjson::Document& doc) {
    std::string mainName;
    if (const rapidjson::Value* v = Json::member(doc, "main")) Json::takeString(*v, mainName);
    if (const rapidjson::Value* v = Json::member(doc, "description")) Json::takeString(*v, description);
    // Read before the compositions, because readComp copies fps as their default.
    if (const rapidjson::Value* v = Json::member(doc, "fps")) ConfigJson::takeFloatRange(*v, fps);
    if (const rapidjson::Value* v = Json::member(doc, "duration")) {
        if (v->IsUint64()) duration = v->GetUint64();
    }
    if (const rapidjson::Value* v = Json::member(doc, "version")) Json::takeString(*v, version);
    if (const rapidjson::Value* v = Json::member(doc, "ui_version")) Json::takeString(*v, uiVersion);
    const rapidjson::Value* comps = Json::member(doc, "comps");
    if (comps && comps->IsArray()) {
        for (const rapidjson::Value& element : comps->GetArray()) {
            if (!element.IsObject()) continue;
            CompData* comp = readComp(element);
            // The first of equal names is the one found by name.
            others.emplace(comp->name, comp);
            // Only the main composition goes on to set the picture size, and its duration replaces
            // the one read from the top level.
            if (comp->name != mainName) continue;
            comp->timeline = true;
            if (const rapidjson::Value* v = Json::member(element, "size")) takeSize(*v, width, height);
            if (const rapidjson::Value* v = Json::member(element, "duration")) {
                if (v->IsUint64()) duration = v->GetUint64();
            }
        }
    }
    if (const rapidjson::Value* v = Json::member(doc, "assets")) readAssets(*v);
}

void ConfigUtils::applyOffset(CompData* comp, const std::map<std::string, Offset>& offsets) const {
    // Offsets are matched by composition name; a part without one keeps style 0 and time 0.
    auto it = offsets.find(comp->name);
    if (it == offsets.end()) return;
    comp->style = it->second.style;
    comp->time = it->second.time;
}

void ConfigUtils::readDynamic(const rapidjson::Document& doc) {
    // Collected in a pass of their own, since the parts they apply to may stand before "offsets"
    // in the document. A bare integer is a time with style 0.
    std::map<std::string, Offset> offsets;
    const rapidjson::Value* table = Json::member(doc, "offsets");
    if (table && table->IsObject()) {
        for (auto it = table->MemberBegin(); it != table->MemberEnd(); ++it) {
            Offset offset;
            const rapidjson::Value& v = it->value;
            if (v.IsInt()) {
                offset.time = v.GetInt();
            } else if (v.IsObject()) {
                if (const rapidjson::Value* t = Json::member(v, "time")) Json::takeInt(*t, offset.time);
                if (const rapidjson::Value* s = Json::member(v, "style")) Json::takeInt(*s, offset.style);
            } else {
                continue;
            }
            offsets[std::string(it->name.GetString(), it->name.GetStringLength())] = offset;
        }
    }
    // Members are taken in document order and unknown ones are passed over.
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (key == "size") {
            takeSize(v, width, height);
        } else if (key == "description") {
            Json::takeString(v, description);
        } else if (key == "fps") {
            ConfigJson::takeFloatRange(v, fps);
        } else if (key == "version") {
            Json::takeString(v, version);
        } else if (key == "ui_version") {
            Json::takeString(v, uiVersion);
        } else if (key == "entrance" || key == "exit") {
            if (!v.IsObject()) continue;
            CompData* comp = readComp(v);
            comp->timeline = true;
            applyOffset(comp, offsets);
            (key == "entrance" ? entrance : exit) = comp;
        } else if (key == "sources" || key == "others") {
            if (!v.IsArray()) continue;
            std::map<std::string, CompData*>& byName = key == "sources" ? sources : others;
            for (const rapidjson::Value& element : v.GetArray()) {
                if (!element.IsObject()) continue;
                CompData* comp = readComp(element);
                // The first of equal names wins the map entry; the later one remains owned by
                // mComps.
                byName.emplace(comp->name, comp);
            }
        } else if (key == "segments") {
            if (!v.IsArray()) continue;
            for (const rapidjson::Value& element : v.GetArray()) {
                if (!element.IsObject()) continue;
                CompData* comp = readComp(element);
                comp->timeline = true;
                applyOffset(comp, offsets);
                // Kept as a list in document order, equal names included, because the plan cycles
                // through it by index.
                segments.push_back(comp);
            }
        } else if (key == "assets") {
            readAssets(v);
        }
    }
    // Slots are counted only after the whole document is read: the walk looks things up in
    // compAssets, sources and others, which may come after the parts.
    if (entrance) computeReplaceNum(entrance, entrance->slots);
    if (exit) computeReplaceNum(exit, exit->slots);
    for (CompData* segment : segments) computeReplaceNum(segment, segment->slots);
}

void ConfigUtils::computeReplaceNum(CompData* comp, std::vector<std::string>& slots) {
    if (!comp) return;
    // Depth first through nested compositions, with an explicit stack: a long
    // chain of "others" must not exhaust the thread's stack.
    std::vector<std::pair<const CompData*, size_t>> path;
    // walking holds the compositions on the current path, so meeting one again means a cycle;
    // walked holds the finished ones.
    std::set<const CompData*> walking;
    std::set<const CompData*> walked;
    path.emplace_back(comp, 0);
    walking.insert(comp);
    while (!path.empty()) {
        const CompData* current = path.back().first;
        // A reference into path, advanced before the emplace_back below, which may move the
        // elements. It must not be used after that call.
        size_t& next = path.back().second;
        if (next >= current->layers.size()) {
            walking.erase(current);
            walked.insert(current);
            path.pop_back();
            continue;
        }
        const LayerData* layer = current->layers[next++];
        if (!(layer->type & 0x1)) continue;
        auto asset = compAssets.find(layer->source);
        if (asset == compAssets.end()) continue;
        const std::string& shown = asset->second->name;
        // A name found in sources ends the descent, even if others has it too. The slot is the
        // asset key, not the composition name: two layers with one key make one slot, while two
        // keys showing the same composition make two. Slots keep the order of first meeting.
        if (sources.count(shown)) {
            if (std::find(slots.begin(), slots.end(), layer->source) == slots.end()) slots.push_back(layer->source);
            continue;
        }
        auto nested = others.find(shown);
        if (nested == others.end()) continue;
        const CompData* inner = nested->second;
        // One walked before adds no slot it has not added already.
        if (walked.count(inner)) continue;
        if (walking.count(inner)) {
            androidLogW("Composition %s shows itself; its slots are counted once", inner->name.c_str());
            continue;
        }
        walking.insert(inner);
        path.emplace_back(inner, 0);
    }
}

float ConfigUtils::getDuration() const {
    // Also catches NaN, so the division never sees a rate that is not positive. 90 frames at 30
    // give 3 seconds.
    if (!(fps > 0)) return 0;
    return static_cast<float>(duration / fps);
}

void ConfigUtils::place(CompData* part, double& cursor) {
    // The shift moves this part and everything after it: with the cursor at 100, time -10 and
    // duration 50, the part starts at 90 and leaves the cursor at 140.
    double start = cursor + part->time;
    // A part may be placed many times, so its name collects a list of starts. A negative start is
    // stored here as 0, while the plan entry keeps the exact value.
    planStarts[part->name].push_back(toFrames(start));
    PlanEntry entry;
    entry.comp = part;
    entry.start = start;
    plan.push_back(entry);
    cursor = start + static_cast<double>(part->duration);
}

void ConfigUtils::setReplaceFile(const std::vector<VeReplaceableAssetInfo>& files, bool adapt) {
    if (!loaded || !(type & 0x2)) return;
    this->adapt = adapt;
    std::map<int64_t, int64_t> runs;
    if (adapt) runs = DynamicPlanGuard::videoRuns(files, isVideoPath);
    // Cleared so that a second call with other files replaces the plan instead of adding to it.
    plan.clear();
    planStarts.clear();
    // y is the next file to place and n the end of the files meant for segments. With 10 files, 2
    // entrance slots and 1 exit slot, y starts at 2 and n is 9, leaving the last file to the exit.
    int64_t y = entrance ? static_cast<int64_t>(entrance->slots.size()) : 0;
    int64_t n = static_cast<int64_t>(files.size()) - (exit ? static_cast<int64_t>(exit->slots.size()) : 0);
    double cursor = 0;
    if (entrance) {
        planStarts[entrance->name].push_back(0);
        PlanEntry entry;
        entry.comp = entrance;
        plan.push_back(entry);
        cursor = static_cast<double>(entrance->duration);
    }
    // If no segment takes a file, y could never advance in the loop below, so the plan ends with
    // the entrance.
    bool anySlots = std::any_of(segments.begin(), segments.end(), [](const CompData* s) { return !s->slots.empty(); });
    if (segments.empty() || !anySlots) {
        duration = toFrames(cursor);
        return;
    }
    std::vector<CompData*> singles;
    for (CompData* s : segments) {
        if (s->slots.size() == 1) singles.push_back(s);
    }
    // k counts passes and picks segments in turn. A segment without slots is placed and leaves y
    // alone; the loop still moves on because at least one segment has slots.
    for (size_t k = 0; y < n; ++k) {
        // Checked once per pass, so a single spread can carry the plan somewhat beyond the limit.
        if (plan.size() >= kMaxPlanEntries) {
            androidLogW("Dynamic template plan stopped after %zu parts", plan.size());
            break;
        }
        CompData* segment = segments[k % segments.size()];
        int64_t c = static_cast<int64_t>(segment->slots.size());
        // A spread places the one video files[y] whatever the slot count of
        // the segment that started it: the next file goes on from y + 1.
        if (adapt && !singles.empty() && DynamicPlanGuard::runCovers(runs, y, c) &&
            spreadVideo(files, y, k, cursor) > 0) {
            // Reached only if the spread placed a part. One that placed none has left the cursor
            // and plan untouched, and the segment is placed normally below.
            y += 1;
            continue;
        }
        int64_t r = n - y;
        if (r >= c) {
            place(segment, cursor);
            y += c;
            continue;
        }
        // Too few files remain for this segment, so one with exactly r slots closes the row. With
        // slot counts 3 and 1 and 5 files, the passes use 3, then 1, and the last file goes to the
        // one-slot segment.
        auto exact = std::find_if(segments.begin(), segments.end(),
                                  [r](const CompData* s) { return static_cast<int64_t>(s->slots.size()) == r; });
        if (exact != segments.end()) {
            place(*exact, cursor);
        } else if (!singles.empty()) {
            // Without an exact fit, the one-slot segments take the remaining files one each, in
            // turn.
            for (int64_t i = 0; i < r; ++i) place(singles[static_cast<size_t>(i) % singles.size()], cursor);
        }
        // Ends the loop even when no segment could take the remaining files.
        y = n;
    }
    if (exit) place(exit, cursor);
    duration = toFrames(cursor);
}

double ConfigUtils::videoLength(const std::string& path) {
    auto it = mProbed.find(path);
    // Each path is probed once and the result kept across later plans, whatever the probe
    // returned.
    if (it == mProbed.end()) {
        VideoSourceMetadata metadata = ProbeVideoFileMetadata(path);
        // Falls back on the frame count when the probe gives no duration: 300 frames at 25 make 12
        // seconds.
        if (metadata.duration == 0 && metadata.fps > 0) metadata.duration = metadata.frameCount / metadata.fps;
        it = mProbed.emplace(path, metadata).first;
    }
    return it->second.duration;
}

size_t ConfigUtils::spreadVideo(const std::vector<VeReplaceableAssetInfo>& files, int64_t y, size_t k,
                                double& cursor) {
    const VeReplaceableAssetInfo& file = files[static_cast<size_t>(y)];
    // Positions are on the video's own time line, so the end is the clip's
    // end there (the video's end when only a clip start is set).
    const double limit = DynamicPlanGuard::spreadEnd(file, file.clipEnd > DynamicPlanGuard::kClipSet
                                                               ? 0.0
                                                               : videoLength(file.path));
    // p is the position in the video in seconds, while cursor runs in timeline frames; both
    // advance with each copy.
    double p = DynamicPlanGuard::spreadStart(file);
    size_t count = segments.size();
    size_t index = k % count;
    // Counts unsuitable segments in a row. A full round of them ends the loop, so a template with
    // no suitable segment returns 0 rather than circling for ever.
    size_t misses = 0;
    size_t placed = 0;
    while (misses < count) {
        CompData* h = segments[index];
        index = (index + 1) % count;
        CompData* f = nullptr;
        const LayerData* g = nullptr;
        if (h->slots.size() == 1) {
            auto asset = compAssets.find(h->slots[0]);
            auto shown = asset == compAssets.end() ? sources.end() : sources.find(asset->second->name);
            if (shown != sources.end() && !shown->second->layers.empty()) {
                f = shown->second;
                // The first layer stands in unless one carries either of the two ui keys; the
                // chosen layer's out point tells how much video a copy uses.
                g = f->layers.front();
                for (const LayerData* layer : f->layers) {
                    if (layer->uiKey == "_dynamic_img_" || layer->uiKey == "_source_img_") {
                        g = layer;
                        break;
                    }
                }
            }
        }
        if (!g || !(g->type & 0x1)) {
            ++misses;
            continue;
        }
        misses = 0;
        double start = cursor + h->time;
        planStarts[h->name].push_back(toFrames(start));
        PlanEntry entry;
        entry.comp = h;
        entry.start = start;
        entry.file = static_cast<int32_t>(y);
        // Converted from seconds to frames at the template's rate: 2 seconds at 30 give 60.
        entry.clipStart = p * fps;
        plan.push_back(entry);
        ++placed;
        // The out point is in frames of the source composition, so its own rate applies: out 90 at
        // 30 takes the video 3 seconds further.
        double end = p + static_cast<float>(g->out / f->fps);
        cursor += static_cast<double>(h->duration) + h->time;
        if (DynamicPlanGuard::spreadEndsAt(end, limit)) {
            // Only the final copy gets a length, reaching exactly to the limit. With a limit of
            // 10, a copy ending at 9.85 is within the 0.2 margin and counts as final.
            plan.back().clipLength = (limit - p) * fps;
            break;
        }
        // The part's shift applies to the video as well: with end 3 and time -15 at 30, the next
        // copy begins at 2.5.
        double next = end + h->time / h->fps;
        if (!DynamicPlanGuard::spreadAdvances(p, next, placed)) {
            androidLogW("Video %s spread stopped after %zu parts", file.path.c_str(), placed);
            plan.back().clipLength = (limit - p) * fps;
            break;
        }
        p = next;
    }
    return placed;
}

} // namespace Core
} // namespace ZKVideoEngine
