#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <rapidjson/document.h>

namespace ZKVideoEngine {
namespace Core {

class Path;
class RenderLayer;

// The part of a layer a time remap table is cut to: its in and out points and
// its composition's length in composition frames, whether it plays backwards,
// and how a composition frame becomes a frame of the layer's local time.
struct TimeRemapLayerSpan {
    int64_t inFrame;
    int64_t outFrame;
    int64_t durationFrames;
    bool reversed;
    std::function<int64_t(int64_t)> toLocalFrame;
};

// Maps a layer's local time to its source's time, in seconds: through a
// per-frame table (read from time remap data, set directly, or built from a
// speed curve) or a freeze.
class TimeRemapper {
public:
    enum RemapType {
        RemapNone = 0,
        RemapSpeedCurve = 1,
        RemapTable = 2,
        RemapFreezeFrame = 3,
        RemapFreezeBeginning = 4,
        RemapFreezeEnd = 5,
    };

    explicit TimeRemapper(double fps);
    TimeRemapper(const TimeRemapper& other);
    TimeRemapper& operator=(const TimeRemapper& other);
    virtual ~TimeRemapper();

    void resetRemap();
    int getRemapType() const { return mRemapType; }
    double getFps() const { return mFps; }
    double getDuration() const { return mDuration; }
    Path* getSpeedCurve() const { return mSpeedCurve; }
    int64_t getStartFrame() const { return mStartFrame; }
    const std::vector<double>& getTable() const { return mTable; }

    void freezeFrame(const double& t);
    void freezeBeginning(const double& t);
    void freezeEnd(const double& t);
    void updateAnimationData(std::vector<double>& times, long startFrame);
    // Time remap data {"index", "value"}; with a span the table is cut to it.
    void updateAnimationData(const rapidjson::Value& data, const TimeRemapLayerSpan* span);
    // The same cut to the span of a layer in a composition (no cut without one).
    void updateAnimationData(const rapidjson::Value& data, RenderLayer* layer);
    // Speed curves: the curve's y is the playback speed along its width.
    // Curves with a speed at or below 0 are refused and change nothing.
    void updateTimeStretchCurve(Path& curve, const double& duration);
    void updateTimeStretchCurve(Path& curve, double ratio, double sourceDuration, double sourceStart,
                                double sourceLimit);
    void setDuration(const double& seconds);

    double map2Seconds(const double& t) const;
    long map2Frame(const double& t) const;

    static std::vector<float> computeYForPath(Path* curve, long count);
    // Layer seconds that play sourceDuration seconds of source along the
    // curve; 0 for a refused curve.
    static double MapDurationWithStretchCurve(Path* curve, double ratio, const double& sourceDuration, double fps);
    static double MapDurationWithStretchCurve(Path* curve, const double& sourceDuration, double fps);

private:
    void copyFrom(const TimeRemapper& other);

    int mRemapType;
    double mFreezeTime;
    Path* mSpeedCurve;
    double mFps;
    double mDuration;
    int64_t mStartFrame;
    std::vector<double> mTable;
};

} // namespace Core
} // namespace ZKVideoEngine
