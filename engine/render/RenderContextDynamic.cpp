// A dynamic template in the template context: its parts read from the
// configuration, and its timeline assembled from copies of them around the
// user's files (entrance, segments, exit; background beneath and foreground
// over the whole length).

#include "engine/render/RenderContext.h"

#include "core/Log.h"
#include "core/Unique.h"
#include "engine/config/Config.h"
#include "engine/config/ConfigJson.h"
#include "engine/config/DynamicPlanGuard.h"
#include "engine/render/DynamicSegmentComp.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/TemplateJson.h"
#include "media/AVSource.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <map>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Goes by the extension alone, without opening the file. The comparison is with lower-case names,
// so the extension has to be lowered first.
bool isVideoFile(const std::string& path) {
    const std::string ext = ConfigJson::lowerExtension(path);
    return ext == "mp4" || ext == "mov" || ext == "m4a" || ext == "m4v" || ext == "avi" || ext == "mkv";
}

// A part read from its record; null (the part is left out) for a record
// without a name, a name taken already or a record that cannot be drawn.
template <class Part, class... Extra>
Part* readPart(RenderContext* context, const rapidjson::Value& record, Config* config, Extra... extra) {
    std::string name;
    if (!record.IsObject() || !TemplateJson::readString(record, "name", name)) return nullptr;
    if (!RenderContext::usableCompRecord(record, name)) return nullptr;
    if (context->comp(name)) {
        androidLogE("Composition %s appears twice; the second one is not loaded", name.c_str());
        return nullptr;
    }
    Part* part = new Part(context, name, extra...);
    // A part the map did not take has no owner, so it is deleted before a caller can store the
    // pointer.
    if (context->comp(name) != part) {
        delete part;
        return nullptr;
    }
    part->loadFromJson(record, config);
    return part;
}

// Out-of-range requests are shortened, not refused. With 3 files, from 2 and count 5 give the last
// file alone, and from 5 gives an empty list. Clamping from first keeps the subtraction below from
// wrapping around.
std::vector<VeReplaceableAssetInfo> slice(const std::vector<VeReplaceableAssetInfo>& files, size_t from, size_t count) {
    from = std::min(from, files.size());
    count = std::min(count, files.size() - from);
    return std::vector<VeReplaceableAssetInfo>(files.begin() + from, files.begin() + from + count);
}

} // namespace

void RenderContext::loadDynamicTemplate() {
    Config* cfg = config();
    if (!cfg) return;
    rapidjson::Document doc;
    if (!TemplateJson::parse(cfg->configContent(), doc) || !doc.IsObject()) return;
    // No record is loaded into the context itself here, so its size has to come from the config.
    setCompSize(cfg->mainCompWidth(), cfg->mainCompHeight());

    auto each = [&doc](const char* key, auto read) {
        const rapidjson::Value* list = TemplateJson::member(doc, key);
        if (!list || !list->IsArray()) return;
        for (const rapidjson::Value& record : list->GetArray()) read(record);
    };
    // Null for an absent key or a value that is not an object; the part's member then stays null,
    // and later code tests for that.
    auto one = [&doc](const char* key) -> const rapidjson::Value* {
        const rapidjson::Value* record = TemplateJson::member(doc, key);
        return record && record->IsObject() ? record : nullptr;
    };

    // The reading order settles name clashes, because readPart leaves out a part whose name is
    // taken: a source composition wins over a segment of the same name.
    each("sources", [&](const rapidjson::Value& record) {
        if (DynamicSourceComp* source = readPart<DynamicSourceComp>(this, record, cfg)) {
            source->setFillType(static_cast<DynamicSourceFillType>(cfg->expand()));
            mSourceComps.push_back(source);
        }
    });
    // No list is kept of these; they are reached by name through the composition map.
    each("others", [&](const rapidjson::Value& record) { readPart<RenderComp>(this, record, cfg); });
    if (const rapidjson::Value* record = one("entrance")) mEntrance = readPart<DynamicEntranceComp>(this, *record, cfg);
    if (const rapidjson::Value* record = one("exit")) mExit = readPart<DynamicExitComp>(this, *record, cfg);
    if (const rapidjson::Value* record = one("foreground")) {
        mForeground = readPart<DynamicComp>(this, *record, cfg, DynamicElementForeground);
    }
    if (const rapidjson::Value* record = one("background")) {
        mBackground = readPart<DynamicComp>(this, *record, cfg, DynamicElementBackground);
    }
    each("segments", [&](const rapidjson::Value& record) {
        if (DynamicSegmentComp* segment = readPart<DynamicSegmentComp>(this, record, cfg)) {
            // The order here is the order in which files are dealt out later. A record that was
            // left out takes no place in the cycle.
            mSegments.push_back(segment);
        }
    });

    // Read last because the entries refer to parts by name, and a part not yet loaded would not be
    // found.
    const rapidjson::Value* offsets = one("offsets");
    if (!offsets) return;
    for (auto it = offsets->MemberBegin(); it != offsets->MemberEnd(); ++it) {
        RenderComp* named = comp(std::string(it->name.GetString(), it->name.GetStringLength()));
        if (!named || !named->isDynamic()) continue;
        DynamicComp* part = static_cast<DynamicComp*>(named);
        int value = 0;
        // An entry is either a bare number or an object: 12 sets the entrance duration alone,
        // while {"time": 12, "style": 1} sets the style as well. Each setter depends on its own
        // read succeeding, so a missing style does not pick up the time left in value.
        if (TemplateJson::takeInt(it->value, value)) {
            part->setEntranceDuration(value);
        } else if (it->value.IsObject()) {
            if (TemplateJson::readInt(it->value, "time", value)) part->setEntranceDuration(value);
            if (TemplateJson::readInt(it->value, "style", value)) part->setDynamicStyle(static_cast<DynamicStyle>(value));
        }
    }
}

DynamicSourceComp* RenderContext::dynamicSourceComp(const std::string& name) const {
    for (DynamicSourceComp* source : mSourceComps) {
        if (source->name() == name) return source;
    }
    return nullptr;
}

DynamicSegmentComp* RenderContext::getRandomSegmentSupportNumOfSource(int n) const {
    for (DynamicSegmentComp* segment : mSegments) {
        if (n >= 0 && segment->replaceableSourceCount() == static_cast<size_t>(n)) return segment;
    }
    return nullptr;
}

RenderAVLayer* RenderContext::newPartLayer(RenderComp* part) {
    // A fresh id for each call gives every such layer its own composition source. The layer is not
    // in the composition yet; the caller has to add it.
    std::string id = createCompSource(part, Unique::GenerateID(), "");
    if (id.empty()) return nullptr;
    RenderAVLayer* layer = new RenderAVLayer(this);
    layer->setSourceID(id, true);
    return layer;
}

void RenderContext::addPartLayer(RenderAVLayer* layer, const DynamicComp* part) {
    // With no layer placed yet there is nothing to go beneath, so the first part is added in the
    // ordinary way whatever its style.
    const bool beneath = part->getDynamicStyle() == DynamicStyleBeneath && layerCount() > 0;
    addLayer(layer, beneath, LayerGroupNormal);
    layer->contentLoaded();
}

// Works on a copy so that one segment can stand on the timeline many times with different files. A
// failure returns before the cursor moves and before anything is added to mTimelineParts.
RenderAVLayer* RenderContext::addNewSegmentLayer(TimeUnit& time, DynamicSegmentComp* segment,
                                                 const std::vector<VeReplaceableAssetInfo>& files,
                                                 std::vector<RenderAVLayer*>* layersOut) {
    // Sized before the first exit, so the caller's list has one entry per file even when no copy
    // is made.
    if (layersOut) layersOut->assign(files.size(), nullptr);
    if (!segment) return nullptr;
    std::map<std::string, std::string> reused;
    DynamicSegmentComp* copy = dynamic_cast<DynamicSegmentComp*>(comp(duplicateCompWithReusedSource(segment, reused)));
    if (!copy) return nullptr;
    copy->loadSourceComps();
    copy->setReplaceableFiles(files, layersOut);
    RenderAVLayer* layer = newPartLayer(copy);
    if (!layer) return nullptr;
    // The entrance duration counts frames and shifts the start. With the cursor at frame 90, a
    // duration of -15 and a layer of 60 frames, all at one rate, the copy starts at 75 over the
    // end of the previous part, and the cursor moves on to 135.
    time += TimeUnit(static_cast<int64_t>(copy->entranceDuration()), config()->frameRate());
    layer->offsetLayerTime(time);
    time += layer->layerDuration();
    if (!(layer->layerDuration().seconds() > 0)) {
        androidLogW("Composition %s has no length on the timeline", segment->name().c_str());
    }
    addPartLayer(layer, segment);
    // Callers fetch the copy with mTimelineParts.back() right after a successful call, so nothing
    // may be pushed after it here.
    mTimelineParts.push_back(copy);
    return layer;
}

void RenderContext::recordFiles(const std::vector<VeReplaceableAssetInfo>& files, size_t from, size_t count,
                                DynamicSegmentComp* part, const std::vector<RenderAVLayer*>& layers) {
    // Stops at the shorter of count and the files left. A file without a matching layer still gets
    // a result, with a null layer.
    for (size_t i = 0; i < count && from + i < files.size(); ++i) {
        DynamicConstructResult result;
        result.file = files[from + i];
        result.parts.push_back(part);
        result.layers.push_back(i < layers.size() ? layers[i] : nullptr);
        mResults.push_back(result);
    }
}

// Plays one long video through a row of copies, each starting where the previous one left off in
// the video. With slots of 60 frames at 30 frames per second and no entrance duration, the clip
// starts are 0, 2, 4 seconds and so on. mSegments must not be empty, as its size is used as a
// divisor; constructDynamicCompWithFiles checks that first.
size_t RenderContext::spreadVideo(TimeUnit& time, const std::vector<VeReplaceableAssetInfo>& files, size_t y,
                                  size_t k) {
    const VeReplaceableAssetInfo& file = files[y];
    double length = 0;
    // The video's length matters only when no clip end is set, so the metadata lookup is skipped
    // otherwise.
    if (file.clipEnd <= DynamicPlanGuard::kClipSet) {
        VideoSourceMetadata& metadata = getSettings()->findVideoMetaData(file.path);
        // An unknown duration is worked out from the frames: 300 frames at 25 per second make 12
        // seconds. The reference writes it back into the metadata that the settings returned.
        if (metadata.duration == 0 && metadata.fps > 0) metadata.duration = metadata.frameCount / metadata.fps;
        length = metadata.duration;
    }
    // Positions are on the video's own time line, so the end is the clip's
    // end there (the video's end when only a clip start is set).
    const double limit = DynamicPlanGuard::spreadEnd(file, length);
    double p = DynamicPlanGuard::spreadStart(file);

    DynamicConstructResult result;
    result.file = file;
    const size_t count = mSegments.size();
    size_t index = k % count;
    size_t misses = 0;
    // misses counts segments in a row without exactly one source that has a replaceable layer. A
    // full round of them means no segment can take the video; without the count the search would
    // circle forever.
    while (misses < count) {
        DynamicSegmentComp* segment = mSegments[index];
        index = (index + 1) % count;
        std::vector<DynamicSourceComp*> sources = segment->getSources();
        RenderAVLayer* slot = sources.size() == 1 ? sources[0]->getReplaceableLayer() : nullptr;
        if (!slot) {
            ++misses;
            continue;
        }
        misses = 0;
        const double d = static_cast<double>(slot->layerDuration().frame(true));
        const double fps = sources[0]->frameRate();
        std::vector<RenderAVLayer*> layersOut;
        if (!addNewSegmentLayer(time, segment, {file}, &layersOut)) break;
        DynamicSegmentComp* copy = mTimelineParts.back();
        result.parts.push_back(copy);
        result.layers.push_back(layersOut.empty() ? nullptr : layersOut[0]);

        std::vector<DynamicSourceComp*> copied = copy->getSources();
        RenderAVLayer* copiedSlot = copied.empty() ? nullptr : copied[0]->getReplaceableLayer();
        AVSource* shown = copiedSlot ? copiedSlot->layerSource() : nullptr;
        // Starts from the attributes the source already carries, so that only the clip start, and
        // the loop flag on the final copy, are changed.
        VeReplaceableAssetInfo attributes = shown ? shown->sourceExtraAttribute() : file;
        attributes.clipStart = p;
        // Turns the slot's frames into seconds of video. A rate of zero leaves the position where
        // it is instead of dividing by it.
        const double next = fps > 0 ? p + d / fps : p;
        const bool last = DynamicPlanGuard::spreadEndsAt(next, limit);
        // The timeline cursor was shifted by the entrance duration, so the video position is
        // shifted with it. At p = 4 with a slot of 60 frames at 30 per second and an entrance
        // duration of -30 frames, next is 6 but the following copy starts at 5, repeating the
        // overlapped second.
        const double step = next + (segment->frameRate() > 0 ? segment->entranceDuration() / segment->frameRate() : 0);
        // A slot of no length gives a step equal to p, and the end would never be reached. This
        // ends the spread after the current copy.
        const bool stuck = !last && !DynamicPlanGuard::spreadAdvances(p, step, result.parts.size());
        if (stuck) {
            androidLogW("Video %s spread stopped after %zu parts", file.path.c_str(), result.parts.size());
        }
        // The copy that ends the video plays it once.
        if (last || stuck) attributes.loop = 0;
        if (shown) shown->setSourceExtraAttribute(attributes);
        if (last || stuck) break;
        p = step;
    }
    const size_t placed = result.parts.size();
    // With no copy placed nothing is recorded, and the zero returned lets the caller place the
    // file in the ordinary way.
    if (placed > 0) mResults.push_back(result);
    return placed;
}

void RenderContext::repeatUnderTimeline(DynamicComp* part, bool beneath) {
    // One source serves all the copies, unlike newPartLayer, which makes one for each layer.
    std::string id = createCompSource(part, Unique::GenerateID(), "");
    if (id.empty()) return;
    // Reads the duration already set on the context, so the timeline must be finished before this
    // is called. For 300 frames and a part of 120, copies start at 0, 120 and 240, and the last
    // one runs past the end.
    const int64_t total = static_cast<int64_t>(durationFrame());
    // The copies lie back to back and a frame shows one of them: no more can
    // be shown than the timeline has frames.
    const size_t bound = static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(total, kMaxRepeatedCopies)));
    TimeUnit t(int64_t(0), frameRate());
    size_t placed = 0;
    do {
        RenderAVLayer* layer = new RenderAVLayer(this);
        layer->setSourceID(id, true);
        layer->offsetLayerTime(t);
        addLayer(layer, beneath, LayerGroupNormal);
        layer->contentLoaded();
        ++placed;
        // One copy of a part of no length covers nothing; repeating it would not end.
        if (!(layer->layerDuration().seconds() > 0)) {
            androidLogW("Composition %s has no length; it is placed once", part->name().c_str());
            return;
        }
        t += layer->layerDuration();
    } while (t.frame(false) < total && placed < bound);
    if (t.frame(false) < total) {
        androidLogW("Composition %s repeated %zu times; frames from %lld on show no copy", part->name().c_str(),
                    placed, static_cast<long long>(t.frame(false)));
    }
}

// Deals the files out in order: the first ones to the entrance, the last ones to the exit, the
// rest to segments taken in turn. With 7 files, one slot each in entrance and exit, and segments
// of 2 and 3 slots, the entrance takes file 0, the segments take 1-2 and 3-5, and the exit takes
// 6.
bool RenderContext::constructDynamicCompWithFiles(const std::vector<VeReplaceableAssetInfo>& files) {
    Config* cfg = config();
    if (!cfg || !cfg->isDynamic() || mSegments.empty()) return false;
    if (files.empty()) {
        androidLogW("Dynamic template has no user files; its parts are not placed");
        return false;
    }
    mResults.clear();
    mTimelineParts.clear();

    std::map<int64_t, int64_t> runs;
    if (cfg->adaptVideo()) runs = DynamicPlanGuard::videoRuns(files, isVideoFile);
    // Comes before the first slot count is asked for, since the counts below decide how the files
    // are divided.
    if (mEntrance) mEntrance->loadSourceComps();
    if (mExit) mExit->loadSourceComps();
    for (DynamicSegmentComp* segment : mSegments) segment->loadSourceComps();

    const int64_t fileCount = static_cast<int64_t>(files.size());
    int64_t y = mEntrance ? static_cast<int64_t>(mEntrance->replaceableSourceCount()) : 0;
    // y is the next file to place and n the end of the segments' share. Both are signed because n
    // can be negative: one file and an exit of two slots give -1, and the segment loop does not
    // run.
    const int64_t n = fileCount - (mExit ? static_cast<int64_t>(mExit->replaceableSourceCount()) : 0);
    TimeUnit cursor(int64_t(0), frameRate());
    auto finish = [this, &cursor]() {
        const int64_t frames = cursor.convertFrameByFps(frameRate());
        // Clamped at zero because a negative count would turn into a huge unsigned duration.
        setCompDuration(static_cast<unsigned long>(std::max<int64_t>(frames, 0)));
    };

    if (mEntrance) {
        const size_t slots = mEntrance->replaceableSourceCount();
        if (n >= 0 && slots > 0) {
            std::vector<RenderAVLayer*> layersOut;
            // The entrance is used directly, not copied, as it appears once. It is handed the
            // whole list, while the results cover just its slots.
            mEntrance->setReplaceableFiles(files, &layersOut);
            mTimelineParts.push_back(mEntrance);
            recordFiles(files, 0, slots, mEntrance, layersOut);
        }
        if (RenderAVLayer* layer = newPartLayer(mEntrance)) {
            addLayer(layer, false, LayerGroupNormal);
            layer->contentLoaded();
            cursor += layer->layerDuration();
        }
    }

    std::vector<DynamicSegmentComp*> singles;
    size_t allSlots = 0;
    for (DynamicSegmentComp* segment : mSegments) {
        allSlots += segment->replaceableSourceCount();
        if (segment->replaceableSourceCount() == 1) singles.push_back(segment);
    }
    // Without a slot in any segment y could not advance in the loop below. The timeline ends after
    // the entrance, with no exit, background or foreground.
    if (allSlots == 0) {
        finish();
        return false;
    }

    for (size_t k = 0; y < n; ++k) {
        // Bounds the timeline. A segment without slots is placed with no files and leaves y
        // unchanged, so the number of files alone does not limit the passes.
        if (mTimelineParts.size() >= DynamicPlanGuard::kMaxPlanEntries) {
            androidLogW("Dynamic template timeline stopped after %zu parts", mTimelineParts.size());
            break;
        }
        DynamicSegmentComp* segment = mSegments[k % mSegments.size()];
        const int64_t c = static_cast<int64_t>(segment->replaceableSourceCount());
        // A spread places the one video files[y] whatever the slot count of
        // the segment that started it: the next file goes on from y + 1.
        if (cfg->adaptVideo() && !singles.empty() && DynamicPlanGuard::runCovers(runs, y, c) &&
            spreadVideo(cursor, files, static_cast<size_t>(y), k) > 0) {
            y += 1;
            continue;
        }
        const int64_t r = n - y;
        // Files y .. y + count - 1 to a new copy of the part, one result each.
        auto place = [&](DynamicSegmentComp* part, int64_t from, int64_t count) {
            std::vector<RenderAVLayer*> layersOut;
            const size_t at = static_cast<size_t>(from);
            if (!addNewSegmentLayer(cursor, part, slice(files, at, static_cast<size_t>(count)), &layersOut)) return;
            recordFiles(files, at, static_cast<size_t>(count), mTimelineParts.back(), layersOut);
        };
        if (r >= c) {
            place(segment, y, c);
            y += c;
            continue;
        }
        // Too few files are left for the segment whose turn it is. With two left and a segment of
        // three slots, a segment of exactly two takes both; failing that, single-slot segments
        // take one each, in turn.
        if (DynamicSegmentComp* exact = getRandomSegmentSupportNumOfSource(static_cast<int>(r))) {
            place(exact, y, r);
        } else if (!singles.empty()) {
            for (int64_t i = y; i < n; ++i) place(singles[static_cast<size_t>(i - y) % singles.size()], i, 1);
        } else {
            androidLogW("Dynamic template: no segment takes %lld more files; they are not used",
                        static_cast<long long>(r));
        }
        // Ends the loop and puts y at the first file reserved for the exit, whether or not the
        // remaining files found a place.
        y = n;
    }

    if (mExit) {
        const size_t from = static_cast<size_t>(std::max<int64_t>(y, 0));
        if (mExit->replaceableSourceCount() > 0 && y < fileCount) {
            std::vector<VeReplaceableAssetInfo> rest = slice(files, from, files.size() - from);
            std::vector<RenderAVLayer*> layersOut;
            mExit->setReplaceableFiles(rest, &layersOut);
            mTimelineParts.push_back(mExit);
            recordFiles(files, from, rest.size(), mExit, layersOut);
        }
        if (RenderAVLayer* layer = newPartLayer(mExit)) {
            // The entrance duration is added before the offset is taken and the layer's length
            // after it, so the cursor finishes at the end of the exit.
            cursor += TimeUnit(static_cast<int64_t>(mExit->entranceDuration()), cfg->frameRate());
            layer->offsetLayerTime(cursor);
            cursor += layer->layerDuration();
            addPartLayer(layer, mExit);
        }
    }
    // Must come before the background and foreground, which repeat until they cover the duration
    // set here.
    finish();
    if (mBackground) repeatUnderTimeline(mBackground, true);
    if (mForeground) repeatUnderTimeline(mForeground, false);
    return true;
}

// The index counts recorded results; a video spread over several parts has a single one. The
// pointer goes stale when the timeline is constructed again, which clears the list.
DynamicConstructResult* RenderContext::dynamicConstructResult(unsigned long index) {
    return index < mResults.size() ? &mResults[index] : nullptr;
}

DynamicSegmentComp* RenderContext::segmentThatUsesFile(const std::string& path) const {
    if (path.empty()) return nullptr;
    // Searches in timeline order, so a file used by several parts yields the earliest.
    for (DynamicSegmentComp* part : mTimelineParts) {
        if (part->getSourceForFile(path)) return part;
    }
    return nullptr;
}

void RenderContext::segmentsThatUsesFile(const std::string& path, std::vector<DynamicSegmentComp*>& out) const {
    if (path.empty()) return;
    for (DynamicSegmentComp* part : mTimelineParts) {
        std::vector<DynamicSourceComp*> sources;
        part->getSourcesForFile(path, sources);
        // Appends to out without clearing it, and adds the part once per source using the file: a
        // part showing it in two slots is listed twice.
        out.insert(out.end(), sources.size(), part);
    }
}

DynamicSourceComp* RenderContext::sourceCompThatUsesFile(const std::string& path) const {
    if (path.empty()) return nullptr;
    for (DynamicSegmentComp* part : mTimelineParts) {
        if (DynamicSourceComp* source = part->getSourceForFile(path)) return source;
    }
    return nullptr;
}

DynamicSegmentComp* RenderContext::segmentThatUsesFileAt(int i) const {
    Config* cfg = config();
    if (i < 0 || !cfg || static_cast<size_t>(i) >= cfg->replaceableFiles().size()) return nullptr;
    size_t sum = 0;
    for (DynamicSegmentComp* part : mTimelineParts) {
        const size_t slots = part->replaceableSourceCount();
        // Compares the index with running slot totals. With parts of 2 and 3 slots, index 3 is
        // past the first range 0-1 and falls in the second, 2-4.
        if (sum <= static_cast<size_t>(i) && static_cast<size_t>(i) < sum + slots) return part;
        sum += slots;
    }
    return nullptr;
}

} // namespace Core
} // namespace ZKVideoEngine
