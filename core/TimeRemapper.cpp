/*
 * Turns a layer time into a source time, mostly through a table holding one source second per
 * layer frame, starting at mStartFrame. The setters reset the old mapping and fill the table or a
 * freeze time, and map2Seconds() reads them back, blending neighbouring entries. Speed curves take
 * two passes: speeds sampled along the source give the layer's length, then speeds sampled along
 * the layer are summed into the table. Both passes must succeed before the reset, which is how a
 * refused curve leaves the old mapping in place. The object owns its speed curve and copies it
 * whenever it is itself copied.
 */
#include "core/TimeRemapper.h"

#include <algorithm>
#include <cmath>

#include "core/Json.h"
#include "core/Log.h"
#include "core/VeSeconds.h"
#include "shape/Line.h"
#include "shape/Bezier.h"
#include "shape/Path.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

bool isEmptyCurve(Path* curve) { return curve == nullptr || curve->segments.empty(); }

// Speeds divide the time steps: zero, negative or NaN ones cannot be played.
bool playable(const std::vector<float>& speeds) {
    // An empty list passes, so a curve sampled zero times is not refused here.
    for (float y : speeds) {
        if (!(y > 0)) return false;
    }
    return true;
}

// Near-zero speeds stretch the table beyond anything a layer can play (and
// beyond memory); such curves are refused like a speed of 0.
const int64_t kMaxTableEntries = 10000000;

bool tableFits(double seconds, double fps) {
    // The finite test comes first so that an infinite or NaN sum never reaches the frame
    // conversion.
    return std::isfinite(seconds) && VeSeconds2Frames(seconds, fps, false) <= kMaxTableEntries;
}

void refuseCurve() {
    androidLogE("TimeRemapper: speed curve refused: a speed at or below 0, or too close to 0 to play");
}

// The curve's y at count positions from its left edge, step apart; y keeps
// its previous value (starting at 1) where the curve has none.
std::vector<float> sampleAlongWidth(Path& curve, long count, double step) {
    std::vector<float> ys;
    if (count <= 0) return ys;
    ys.reserve(count);
    float left = curve.getBbox().getLeft();
    float y = 1;
    for (long k = 0; k < count; k++) {
        // Each position is computed from k rather than by adding up steps, so rounding errors do
        // not accumulate.
        curve.getYForX(static_cast<float>(left + step * k), &y, 200);
        ys.push_back(y);
    }
    return ys;
}

void adjustSpeeds(std::vector<float>& ys, double ratio) {
    for (float& y : ys) {
        // Only the part above normal speed is scaled: with ratio 0.5 a speed of 3 becomes 2, while
        // 0.5 stays 0.5.
        if (y > 1) y = static_cast<float>((y - 1) * ratio + 1);
    }
}

// The first form's layer duration: the sum of the frame steps over the speeds
// sampled across the curve for `duration` seconds at fps. False when refused.
bool firstFormDuration(Path& curve, double duration, double fps, double* seconds) {
    const double frames = fps * duration;
    // Written as a negated <= so that a NaN product is refused too.
    if (!(frames <= kMaxTableEntries)) return false;
    const long n = frames > 0 ? static_cast<long>(frames) : 0;
    // A zero duration makes this step a division by zero, but n is then 0 and the step is never
    // used.
    std::vector<float> ys = sampleAlongWidth(curve, n, curve.getBbox().getSize().x / (fps * duration));
    if (!playable(ys)) return false;
    double s = 0;
    // A source frame lasts 1 / fps divided by its speed: 60 frames at 30 fps and speed 2 take 1/60
    // s each, 1 s in all.
    for (float y : ys) s += (1 / fps) / y;
    *seconds = s;
    return true;
}

bool secondFormDuration(Path* curve, double ratio, double duration, double fps, double* seconds) {
    // A partly covered last frame counts as a whole one here, whereas the first form drops it.
    const int64_t n = VeSeconds2Frames(duration, fps, true);
    if (n > kMaxTableEntries) return false;
    std::vector<float> ys = TimeRemapper::computeYForPath(curve, static_cast<long>(n));
    adjustSpeeds(ys, ratio);
    if (!playable(ys)) return false;
    double s = 0;
    for (float y : ys) s += (1 / fps) / y;
    *seconds = s;
    return true;
}

} // namespace

TimeRemapper::TimeRemapper(double fps)
    : mRemapType(RemapNone), mFreezeTime(0), mSpeedCurve(nullptr), mFps(fps), mDuration(0), mStartFrame(0) {}

// Delegating first sets mSpeedCurve to null; copyFrom() deletes that pointer and needs it
// initialised.
TimeRemapper::TimeRemapper(const TimeRemapper& other) : TimeRemapper(other.mFps) { copyFrom(other); }

TimeRemapper& TimeRemapper::operator=(const TimeRemapper& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

TimeRemapper::~TimeRemapper() { delete mSpeedCurve; }

void TimeRemapper::copyFrom(const TimeRemapper& other) {
    // Duplicated before the delete, so that an exception while copying leaves this object as it
    // was.
    Path* curve = other.mSpeedCurve != nullptr ? other.mSpeedCurve->duplicate() : nullptr;
    delete mSpeedCurve;
    mSpeedCurve = curve;
    mFps = other.mFps;
    mRemapType = other.mRemapType;
    mFreezeTime = other.mFreezeTime;
    mDuration = other.mDuration;
    mStartFrame = other.mStartFrame;
    mTable = other.mTable;
}

// Frees the curve, so a pointer got earlier from getSpeedCurve() dangles afterwards. The frame
// rate is the one setting that survives.
void TimeRemapper::resetRemap() {
    delete mSpeedCurve;
    mSpeedCurve = nullptr;
    mRemapType = RemapNone;
    mFreezeTime = 0;
    mDuration = 0;
    mStartFrame = 0;
    mTable.clear();
}

// Like the other two freezes, this leaves the table empty and getDuration() at 0; the freeze time
// alone drives the mapping.
void TimeRemapper::freezeFrame(const double& t) {
    resetRemap();
    mRemapType = RemapFreezeFrame;
    mFreezeTime = t;
}

void TimeRemapper::freezeBeginning(const double& t) {
    resetRemap();
    mRemapType = RemapFreezeBeginning;
    mFreezeTime = t;
}

void TimeRemapper::freezeEnd(const double& t) {
    resetRemap();
    mRemapType = RemapFreezeEnd;
    mFreezeTime = t;
}

void TimeRemapper::updateAnimationData(std::vector<double>& times, long startFrame) {
    resetRemap();
    mRemapType = RemapTable;
    mStartFrame = startFrame;
    mTable = times;
    // Measured from local time 0, not from the first entry: start frame 10 with 20 entries at 30
    // fps gives 1 s.
    mDuration = (mStartFrame + static_cast<double>(mTable.size())) / mFps;
}

void TimeRemapper::updateAnimationData(const rapidjson::Value& data, const TimeRemapLayerSpan* span) {
    resetRemap();
    int64_t index = 0;
    std::vector<double> values;
    Json::readInt64(data, "index", index);
    if (const rapidjson::Value* v = Json::member(data, "value")) {
        for (size_t i = 0; i < Json::size(*v); ++i) {
            double value = 0;
            // An element that takeDouble() rejects is left out, and the values after it move down
            // one position.
            if (Json::takeDouble(*Json::at(*v, i), value)) values.push_back(value);
        }
    }
    const int64_t count = static_cast<int64_t>(values.size());
    if (span != nullptr && count > 0) {
        // Both points are clamped to 0..durationFrames; they may come in either order, hence lo
        // and hi below.
        int64_t in = std::min(std::max(span->inFrame, int64_t(0)), span->durationFrames);
        int64_t out = std::min(std::max(span->outFrame, int64_t(0)), span->durationFrames);
        int64_t lo = std::min(in, out), hi = std::max(in, out);
        // Data wholly after or before the span takes nothing; checking first
        // also keeps the sums below clear of overflow for outlandish indexes.
        const bool overlaps = index <= hi && index >= lo - count + 1;
        // Without overlap first is 1 and last 0, so neither branch below runs and the table stays
        // empty with start frame 0.
        int64_t first = overlaps ? std::max(index, lo) : 1;
        int64_t last = overlaps ? std::min(hi, index + count - 1) : 0;
        auto toLocal = [&](int64_t f) { return span->toLocalFrame ? span->toLocalFrame(f) : f; };
        if (first == last) {
            mStartFrame = toLocal(first);
            mTable.push_back(values[first - index]);
        } else if (first < last) {
            // Stored templates expect the last value (and, played backwards,
            // the first one) to be left out of the table.
            if (span->reversed) {
                // Played backwards, the last composition frame comes first in local time, so the
                // table starts there and walks the values down.
                mStartFrame = toLocal(last);
                // Position 0 is never taken: ten values from index 0 over frames 0 to 9 give
                // positions 9 down to 1, but over frames 3 to 6 all of 6, 5, 4, 3.
                const int64_t stop = std::max(first - index, int64_t(1));
                for (int64_t p = last - index; p >= stop; p--) mTable.push_back(values[p]);
            } else {
                mStartFrame = toLocal(first);
                // The final value is dropped only when the span reaches it: with ten values from
                // index 0, frames 2 to 20 give positions 2 to 8, and frames 2 to 5 give 2 to 5.
                int64_t end = std::min(last - index + 1, count - 1);
                for (int64_t p = std::max(first - index, int64_t(0)); p < end; p++) mTable.push_back(values[p]);
            }
        }
    } else {
        mStartFrame = index;
        mTable = values;
    }
    mRemapType = RemapTable;
    mDuration = (mStartFrame + static_cast<double>(mTable.size())) / mFps;
}

// First form: the table starts at source time 0 and is neither rescaled nor capped. The duration
// is the source's, while the table's length m comes from the layer seconds s.
void TimeRemapper::updateTimeStretchCurve(Path& curve, const double& duration) {
    if (isEmptyCurve(&curve)) return;
    const double fps = mFps;
    double s = 0;
    if (!firstFormDuration(curve, duration, fps, &s) || !tableFits(s, fps)) {
        refuseCurve();
        return;
    }
    const int64_t m = VeSeconds2Frames(s, fps, false);
    const float width = curve.getBbox().getSize().x;
    std::vector<float> ys = m > 1 ? sampleAlongWidth(curve, static_cast<long>(m - 1), width / m) : std::vector<float>();
    // Tested again because this pass samples other positions than the first and may meet a bad
    // speed that one stepped over.
    if (!playable(ys)) {
        refuseCurve();
        return;
    }
    // The curve may be this object's own, which resetRemap() deletes, so the copy must come first
    // and the curve must not be read after the reset.
    Path* copy = curve.duplicate();
    resetRemap();
    mRemapType = RemapSpeedCurve;
    mDuration = duration;
    mSpeedCurve = copy;
    // The type is already set, but with an empty table map2Seconds() returns its input unchanged.
    if (m <= 0) return;
    mTable.reserve(static_cast<size_t>(m));
    mTable.push_back(0);
    // Each entry adds one frame at the speed sampled for it: 30 entries at 30 fps and speed 2 run
    // 0, 1/15, 2/15 up to 29/15.
    for (int64_t j = 1; j < m; j++) mTable.push_back(mTable.back() + (1 / fps) * ys[j - 1]);
}

// Second form: speeds above 1 are scaled by ratio, and the table is fitted to a stretch of source
// that starts at sourceStart.
void TimeRemapper::updateTimeStretchCurve(Path& curve, double ratio, double sourceDuration, double sourceStart,
                                          double sourceLimit) {
    if (isEmptyCurve(&curve)) return;
    const double fps = mFps;
    double s = 0;
    if (!secondFormDuration(&curve, ratio, sourceDuration, fps, &s) || !tableFits(s, fps)) {
        refuseCurve();
        return;
    }
    const int64_t m = VeSeconds2Frames(s, fps, false);
    std::vector<float> ys = computeYForPath(&curve, static_cast<long>(m));
    adjustSpeeds(ys, ratio);
    if (!playable(ys)) {
        refuseCurve();
        return;
    }
    Path* copy = curve.duplicate();
    resetRemap();
    mRemapType = RemapSpeedCurve;
    mDuration = sourceDuration;
    mSpeedCurve = copy;
    // The source offset converted to layer time at the average speed: s = 2, sourceStart = 1 and
    // sourceDuration = 4 give 0.5 s, or frame 15 at 30 fps.
    mStartFrame = VeSeconds2Frames(s * sourceStart / sourceDuration, fps, false);
    mTable.reserve(ys.size());
    double sum = 0;
    for (float y : ys) {
        // Stored before adding, so an entry is the source time at the start of its frame, and sum
        // ends up as the total over all frames.
        mTable.push_back(sum);
        sum += (1 / fps) * y;
    }
    // Sampling makes sum miss sourceDuration slightly, so entries are rescaled to it, then shifted
    // and capped. With sum 3.9, duration 4 and start 1, an entry of 1.95 becomes 3.
    for (double& e : mTable) e = std::min(e * sourceDuration / sum + sourceStart, sourceLimit);
}

// Affects tables and speed curves only; freezes and the unmapped state ignore it.
void TimeRemapper::setDuration(const double& seconds) {
    const int64_t frames = VeSeconds2Frames(seconds, mFps, true);
    if (mRemapType == RemapTable && !mTable.empty()) {
        if (frames > mStartFrame) {
            // Lengthening repeats the last value, which holds the last source time; shortening
            // cuts the tail. Start frame 10 and 30 frames leave 20 entries.
            mTable.resize(static_cast<size_t>(frames - mStartFrame), mTable.back());
        } else {
            // The new end lies at or before the table's start, so just its first value remains,
            // placed at frame 0.
            mTable.resize(1);
            mStartFrame = 0;
        }
    } else if (mRemapType == RemapSpeedCurve && mSpeedCurve != nullptr) {
        // The rebuild resets the mapping, curve included: work on a copy.
        Path* copy = mSpeedCurve->duplicate();
        updateTimeStretchCurve(*copy, seconds);
        delete copy;
    }
}

double TimeRemapper::map2Seconds(const double& t) const {
    switch (mRemapType) {
    case RemapFreezeFrame:
        return mFreezeTime;
    case RemapFreezeBeginning:
        return VeSecondsLessThan(t, mFreezeTime, true) ? mFreezeTime : t;
    case RemapFreezeEnd:
        return VeSecondsGreaterThan(t, mFreezeTime, true) ? mFreezeTime : t;
    case RemapSpeedCurve:
    case RemapTable: {
        if (mTable.empty()) return t;
        const double a = VeSecondsFromFrames(mStartFrame, mFps);
        const double b = a + VeSecondsFromFrames(static_cast<int64_t>(mTable.size()), mFps);
        // Outside the table's time range the nearest end value is held, not extrapolated.
        if (VeSecondsLEqualThan(t, a, true)) return mTable.front();
        if (VeSecondsGEqualThan(t, b, true)) return mTable.back();
        const int64_t f = VeSeconds2Frames(t, mFps, false);
        const int64_t i = f - mStartFrame;
        if (i >= 0 && i < static_cast<int64_t>(mTable.size()) - 1) {
            // The fraction of the frame already elapsed. At 30 fps, t = 0.35 is frame 10.5, so f =
            // 10 and u = 0.5; with start frame 4 the result is the mean of entries 6 and 7.
            const double u = mFps * (t - f / mFps);
            return (1 - u) * mTable[i] + u * mTable[i + 1];
        }
        // Within the last frame there is no next entry to blend with.
        return mTable.back();
    }
    default:
        return t;
    }
}

long TimeRemapper::map2Frame(const double& t) const {
    return static_cast<long>(VeSeconds2Frames(map2Seconds(t), mFps, false));
}

// Samples count heights from left to right in a single pass: x and the segment position only move
// forward, so the segments are expected in order of x.
std::vector<float> TimeRemapper::computeYForPath(Path* curve, long count) {
    std::vector<float> values;
    if (isEmptyCurve(curve) || count < 1) return values;
    curve->updateCache();
    const float left = curve->getBbox().getLeft();
    // Samples sit at the left edge of each step, so width 1 and count 4 give 0, 0.25, 0.5 and
    // 0.75, never the right edge.
    const float step = curve->getBbox().getSize().x / count;
    float x = left;
    const size_t wanted = static_cast<size_t>(count);
    values.reserve(wanted);
    for (Line* seg : curve->segments) {
        if (values.size() >= wanted) break;
        if (!seg->isBezier()) {
            while (values.size() < wanted) {
                float t = seg->getTForX(x, 200);
                if (t >= 0 && t <= 1) {
                    values.push_back(seg->get(t).y);
                } else if (t < 0) {
                    // A position before this segment takes the height of its start.
                    values.push_back(seg->get(0).y);
                } else {
                    break;  // beyond this segment (or a vertical one): the next one
                }
                x += step;
            }
            continue;
        }
        std::vector<Vec2> lut = *static_cast<Bezier*>(seg)->getLut(50);
        if (lut.size() < 2) continue;
        size_t j = 1;
        while (j < lut.size() && values.size() < wanted) {
            const Vec2& p = lut[j - 1];
            const Vec2& q = lut[j];
            // Both directions are tested because a chord may run right to left.
            if ((p.x <= x && x <= q.x) || (q.x <= x && x <= p.x)) {
                Line chord(p, q);
                float t = chord.getTForX(x, 200);
                // A vertical chord has no parameter for its x: take its start.
                values.push_back(t >= 0 && t <= 1 ? chord.get(t).y : p.y);
                x += step;
            } else if (x < p.x && x < q.x) {
                values.push_back(p.x > q.x ? p.y : q.y);
                x += step;
            } else {
                // Only the chord advances; x keeps waiting for its value, so one chord may serve
                // several samples or none.
                j++;
            }
        }
    }
    // May hold fewer than count values when the segments end before the last position, so callers
    // go by the size of the result.
    return values;
}

// Uses the same sum as the matching updateTimeStretchCurve(), so both get the same layer seconds
// for the same arguments. An empty curve also gives 0, but without a log line.
double TimeRemapper::MapDurationWithStretchCurve(Path* curve, double ratio, const double& sourceDuration,
                                                 double fps) {
    double s = 0;
    if (isEmptyCurve(curve)) return 0;
    if (!secondFormDuration(curve, ratio, sourceDuration, fps, &s)) {
        refuseCurve();
        return 0;
    }
    return s;
}

double TimeRemapper::MapDurationWithStretchCurve(Path* curve, const double& sourceDuration, double fps) {
    double s = 0;
    if (isEmptyCurve(curve)) return 0;
    if (!firstFormDuration(*curve, sourceDuration, fps, &s)) {
        refuseCurve();
        return 0;
    }
    return s;
}

} // namespace Core
} // namespace ZKVideoEngine
