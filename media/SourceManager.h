#pragma once
// The frame cache of one scene renderer: decoded frames of its file sources
// (videos, pictures, picture sequences, GIFs, video sequences) kept within a
// byte budget and shared with the media sources through ZKPixelData. Three
// loader threads decode ahead of the current frame; a frame the GL thread
// asks for that is not there yet is decoded at once on that thread.
//
// Times are 64-bit whole microseconds of source time (a picture sequence uses
// its picture index as seconds, a still picture 0).
//
// Companions: SourceManagerDecode.cpp decodes one frame by file kind, for the
// GL thread's look-up and the loaders alike; SourceManagerLoad.cpp is the
// loaders' background task; SourceManagerPredict.cpp weighs the entries and
// queues the tasks; SourceManagerAVSource.cpp reads a media source's
// description. Files are classified and measured by MediaFileProbe.
//
// Lock order: weightsLock, entriesLock, one entry's background or foreground
// lock; then the pool's queue lock and the sequence relay's lock, under which
// nothing else is taken. Every lock is held by a SemaphoreLock for a scope. No
// decoder runs under entriesLock, and no thread waits for a decoder while
// holding entriesLock or weightsLock: an entry's decoders are released after
// those locks are let go (see releaseDecoders).

#include "core/Semaphore.h"
#include "core/TimeUnit.h"
#include "media/AVSourceType.h"
#include "media/ColorFormat.h"
#include "media/ThreadPool.h"
#include "media/VideoSequenceData.h"
#include "media/VideoSourceMetadata.h"
#include "media/ZKPixelData.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class BaseVideoSourceProvider;
class RenderManager;
class RenderSettings;
class RotateRenderPass;
class SequenceDelegateRelay;
class VideoSequenceDelegate;
struct GLContext;

// The movement the seek predictor reports; it chooses the window of frames
// the cache loads around the predicted frame.
enum VeAssetTimeSeekPredictMode : int32_t {
    VeAssetTimeSeekPredictForward = 0,
    VeAssetTimeSeekPredictForwardJump = 1,
    VeAssetTimeSeekPredictForwardFarJump = 2,
    VeAssetTimeSeekPredictBackward = 3,
    VeAssetTimeSeekPredictBackwardJump = 4,
    VeAssetTimeSeekPredictBackwardFarJump = 5,
    VeAssetTimeSeekPredictNone = 7,
};

// Source key -> source times in seconds.
typedef std::map<std::string, std::vector<double>> SourceTimes;

// One cache entry, shared by every media source that shows the same content.
struct SourceData {
    SourceData();
    ~SourceData();
    SourceData(const SourceData&) = delete;
    SourceData& operator=(const SourceData&) = delete;

    // Media source keys registered on this entry (value 1).
    std::map<std::string, int> sourceKeys;
    AVFileType fileType = AVFileType::None;
    std::vector<std::string> files;
    std::map<int64_t, std::shared_ptr<ZKPixelData>> frames;
    // Under weightsLock: what the loaders should have decoded, and the priority.
    std::list<int64_t> wantedTimes;
    int64_t weight = 0;
    bool valid = true;
    int32_t width = 0;
    int32_t height = 0;
    float frameRate = 1.0f;
    double duration = 0;
    float pixelAspect = 1.0f;
    // A picture given in memory: the entry's own copy of the encoded bytes.
    unsigned char* imageData = nullptr;
    size_t imageSize = 0;
    Semaphore backgroundLock{1};
    Semaphore foregroundLock{1};
    // A background task owns backgroundProvider.
    std::atomic<bool> busy{false};
    ColorFormat colorFormat = ColorFormat::Unknown;
    BaseVideoSourceProvider* backgroundProvider = nullptr;
    BaseVideoSourceProvider* foregroundProvider = nullptr;
    // The turn of a rotated video and its size before the turn. It is never
    // drawn: each media source draws through a pass of its own, since one
    // shared pass holds one source's frame only, and the entry may go first.
    RotateRenderPass* rotatePass = nullptr;
    // The entry's own copy of the sequence, and a relay to the delegates of
    // the sources registered on it, so that no decoder reads what a freed
    // source owned.
    VideoSequenceData* videoSequence = nullptr;
    VideoSequenceDelegate* videoSequenceDelegate = nullptr;
    GLContext* glContext = nullptr;

    // The background decoder is to be deleted by whoever owns busy next.
    std::atomic<bool> retireBackground{false};
    // The GIF could not be opened in the background; cleared by unloading.
    std::atomic<bool> backgroundBroken{false};
    SequenceDelegateRelay* relay = nullptr;
    // No source is registered on the entry: queued tasks decode nothing for it.
    std::atomic<bool> orphaned{false};
    // The picture could not be decoded (or was refused); cleared by unloading,
    // so that a broken file is not decoded again every frame.
    std::atomic<bool> pictureBroken{false};
    // The cache's own reference and one per queued or running task. An entry
    // taken out of the cache (a memory picture whose last source went) is
    // deleted by whoever lets go of it last.
    std::atomic<int> holds{1};
};

class SourceManager {
public:
    // What a file source tells the cache when it registers.
    struct SourceInfo {
        std::string key;
        AVSourceType sourceType = AVSourceType::File; // only file sources are cached
        AVFileType fileType = AVFileType::None;
        std::string mainFile;
        std::vector<std::string> imageSequenceFiles;
        const unsigned char* imageData = nullptr;
        size_t imageSize = 0;
        const VideoSequenceData* videoSequence = nullptr;
        VideoSequenceDelegate* videoSequenceDelegate = nullptr;
        double frameRate = 0;
    };
    typedef std::function<void(const TimeUnit&, SourceTimes&)> SourceTimeGenerator;

    // max(bytes, 50 MiB) is the budget; the pool starts with the first load pass.
    explicit SourceManager(int64_t bytes);
    ~SourceManager();
    SourceManager(const SourceManager&) = delete;
    SourceManager& operator=(const SourceManager&) = delete;

    // ---- registration, lookup, eviction (GL thread unless said) ----
    SourceData* addSource(AVSource* source);
    SourceData* addSource(const SourceInfo& info);
    void deleteSource(std::string sourceKey);
    // The frame at that source time, decoded now when it is not cached; null
    // when nothing could be had.
    std::shared_ptr<ZKPixelData> getDataFromManager(std::string sourceKey, double seconds);
    std::shared_ptr<ZKPixelData> synLoadPixelData(SourceData* entry, TimeUnit time);
    // Caller holds entriesLock. The entry's decoders are released once the
    // caller lets its cache locks go (releaseDecoders).
    void unloadSource(SourceData* entry);
    void unloadSourceDataWithMultiplePixel(SourceData* entry, std::list<int64_t>& keep);
    // Any thread; true when the cache is within the budget afterwards.
    bool keepMemorySize(int64_t need);
    void setPixelData(ZKPixelData* record, unsigned char* data, int width, int height, ColorFormat format,
                      TimeUnit time, bool bottomUp, int rowBytes = 0);
    void updateUseLength(int64_t n);
    void prepareRotatePass(SourceData* entry, VideoSourceMetadata& metadata);
    void cleanLoadSource();
    void removeAllSource();

    // ---- prediction and background loading ----
    void loadFromManager(RenderManager* manager);
    void setFrameIndex(int64_t frame);
    void setPredictIndex(int64_t frame);
    void setPredictMode(VeAssetTimeSeekPredictMode mode);
    void setRequestRealTime(bool realTime);
    void timeChanged();
    // Caller holds weightsLock.
    void groupWeightSource();
    void manageLoadSource();
    // Loader threads: the background task of one entry.
    void loadSource(SourceData* entry, std::list<int64_t> times);

    // Which source times scene frame f needs. The renderer answers by default;
    // a generator set here answers instead (a cache without a scene).
    void setSourceTimeGenerator(SourceTimeGenerator generator);
    // Cache key of microseconds of source time.
    static int64_t timeKey(double seconds);

    // ---- observation (tests and benchmarks) ----
    int64_t budget() const { return mBudget; }
    int64_t reserve() const { return mReserve; }
    int64_t usedBytes() const { return mUsedBytes.load(); }
    int64_t peakUsedBytes() const { return mPeakBytes.load(); }
    int64_t currentFrame() const { return mCurrentFrame.load(); }
    int64_t predictedFrame() const { return mPredictedFrame; }
    // Decodes made on the calling (GL) thread and by the loaders.
    int64_t synchronousDecodeCount() const { return mSyncDecodes.load(); }
    int64_t backgroundDecodeCount() const { return mBackgroundDecodes.load(); }
    SourceData* entryOf(const std::string& sourceKey);
    size_t entryCount();
    // True when a filled record is cached at that source time.
    bool isCached(const std::string& sourceKey, double seconds);
    int64_t weightOf(const std::string& sourceKey);
    std::list<int64_t> wantedTimesOf(const std::string& sourceKey);
    // Waits (at most the time given) until no background task is queued or running.
    bool waitForLoaders(double seconds);
    ThreadPool* pool() { return &mPool; }

private:
    // Caller holds entriesLock. A relay the source left (it moved to other
    // content) is handed back in leftRelay, to be told once the lock is let go.
    SourceData* updateSourceDataFromAVSource(const SourceInfo& info, SequenceDelegateRelay** leftRelay);
    SourceData* createEntry(const SourceInfo& info, const std::vector<std::string>& files);
    // The kind, size, format and timing of a new entry, by what it shows.
    void describeMemoryPicture(SourceData* entry, const SourceInfo& info);
    void describeVideoSequence(SourceData* entry, const SourceInfo& info);
    void describeFile(SourceData* entry);
    RenderSettings* settings();

    // ---- decoding, for the GL thread and the loaders alike ----
    // One decoded frame on its way into the cache; the pixels come from
    // malloc and belong to whoever holds the frame until storeFrame.
    struct DecodedFrame {
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        int rowBytes = 0;
        ColorFormat format = ColorFormat::RGBA;
        bool bottomUp = false;
        TimeUnit time{0.0, 30.0};
    };
    // Which of an entry's two decoders: the GL thread's or the loaders'.
    enum DecoderSide { ForegroundDecoder, BackgroundDecoder };
    enum class DecodeResult {
        Decoded,   // the frame holds pixels
        NoPixels,  // the decoder had nothing at that time
        NoDecoder, // the entry's decoder cannot be opened (logged)
        Retired,   // the background decoder was unloaded meanwhile and is deleted
    };
    // The entry's frame at key k (time: the same moment, as the decoder is
    // asked for it), decoded on the given side under that side's lock.
    DecodeResult decodeFrame(SourceData* entry, DecoderSide side, int64_t k, const TimeUnit& time,
                             DecodedFrame& frame);
    DecodeResult readProviderFrame(SourceData* entry, DecoderSide side, const TimeUnit& time, DecodedFrame& frame);
    DecodeResult decodePicture(SourceData* entry, int64_t k, DecodedFrame& frame);
    // A new decoder of the entry's kind (video, GIF, video sequence), or null.
    BaseVideoSourceProvider* makeProvider(SourceData* entry);

    enum StoreMode { StoreForeground, StoreBackground, StorePicture };
    // Stores a decoded frame at key k under entriesLock: into the placeholder
    // or a new record; pixels that would pass the budget or arrive second are
    // freed. Returns the record holding the frame, null when none.
    std::shared_ptr<ZKPixelData> storeFrame(SourceData* entry, int64_t k, const DecodedFrame& frame, StoreMode mode,
                                            bool* overBudget);
    void removeFrames(SourceData* entry, const std::list<int64_t>* keep);

    // ---- the background task, in steps (SourceManagerLoad.cpp) ----
    // Each returns whether the task ends with the eviction check.
    bool loadDecoderFrames(SourceData* entry, const std::list<int64_t>& times);
    bool loadPicture(SourceData* entry);
    void loadPictureSequence(SourceData* entry, const std::list<int64_t>& times);
    // The eviction check at the end of a task: no more queued work while the
    // cache stays over its budget.
    void evictAfterTask();
    // Drops the entry's frames that are not among the times.
    void trimFrames(SourceData* entry, const std::list<int64_t>& times);
    // A record stands at t afterwards (a placeholder when none did); true
    // when it already holds a frame.
    bool reserveRecord(SourceData* entry, int64_t t);
    // Claims the picture record at t for this task; false when it is filled
    // or another task decodes it.
    bool claimPicture(SourceData* entry, int64_t t);

    // Deletes the decoders of entries unloaded since the last call; called
    // with no cache lock held. Never waits for a background decode: a busy
    // decoder is deleted by its own task at its next frame.
    void releaseDecoders();
    void releaseBackground(SourceData* entry);
    // Deletes a retired background decoder unless a task owns it.
    void drainRetired(SourceData* entry);
    // A task lets go of the background decoder it owned.
    void finishBackground(SourceData* entry);
    // Takes an entry out of the cache (GL thread, no cache lock held).
    void retireEntry(const std::string& cacheKey);
    static void letGo(SourceData* entry);
    void sourceTimesOf(int64_t frame, SourceTimes& times);

    RenderManager* mRenderManager = nullptr;
    RenderSettings* mOwnSettings = nullptr;
    int64_t mBudget = 0;
    int64_t mReserve = 0;
    std::atomic<int64_t> mUsedBytes{0};
    std::atomic<int64_t> mPeakBytes{0};
    std::atomic<int64_t> mCurrentFrame{-1};
    int64_t mPredictedFrame = 0;
    VeAssetTimeSeekPredictMode mPredictMode = VeAssetTimeSeekPredictForward;
    double mFrameRate = 30.0;
    int32_t mMemoryPictureCount = 0;
    std::map<std::string, SourceData*> mEntries;
    std::map<std::string, std::string> mEntryKeys;
    std::map<int64_t, std::list<SourceData*>, std::greater<int64_t>> mWeightGroups;
    std::vector<int64_t> mHistory;
    std::map<int64_t, SourceTimes> mHistoryTimes;
    bool mRequestRealTime = true;
    SourceTimeGenerator mGenerator;
    ThreadPool mPool;
    Semaphore mEntriesLock{1};
    Semaphore mWeightsLock{1};
    // Entries whose decoders wait for releaseDecoders; under mEntriesLock.
    std::vector<SourceData*> mToRelease;
    std::atomic<int64_t> mSyncDecodes{0};
    std::atomic<int64_t> mBackgroundDecodes{0};
};

} // namespace Core
} // namespace ZKVideoEngine
