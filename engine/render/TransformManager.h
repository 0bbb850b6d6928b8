#pragma once
// Per-frame anchor, position, scale, rotation and opacity of one layer, and
// the layer matrices made from them: the AE transform in composition
// coordinates (top-left origin, y down, z into the screen) and the transform
// in the centred GL convention of a composition of a given size.

#include "core/Mat4.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderLayer;

class TransformManager {
public:
    // One keyframe. Matrices are cached until a value that is in them changes.
    class TransformData {
    public:
        TransformData();
        // A transform record: "a", "p", "s" (2 or 3 numbers), "r" (a number
        // for z or 3 numbers, degrees), "t" (opacity).
        explicit TransformData(const rapidjson::Value& value);
        // Copies the values, the dirty flag and the caches that exist.
        TransformData(const TransformData& other);
        // Copies the values; the caches are dropped.
        TransformData& operator=(const TransformData& other);
        ~TransformData();

        void setAnchor(const Vec3& v);
        void setPosition(const Vec3& v);
        void setScale(const Vec3& v);
        void setRotation(const Vec3& degrees);
        // Opacity is not part of the matrices: the caches stay.
        void setAlpha(float alpha) { mAlpha = alpha; }

        Vec3& anchor() { return mAnchor; }
        Vec3& position() { return mPosition; }
        Vec3& scale() { return mScale; }
        const Vec3& anchor() const { return mAnchor; }
        const Vec3& position() const { return mPosition; }
        const Vec3& scale() const { return mScale; }
        Vec3 rotation() const;  // degrees
        const Vec3& rotationRadians() const { return mRotation; }
        Quaternion quaternion() const;
        float alpha() const { return mAlpha; }
        bool dirty() const { return mDirty; }

        Mat4 aeTransform(bool is2D);
        Mat4 transform(float w, float h, bool is2D);
        void resetTransformCache(bool dropCaches);

    private:
        void dropCaches();

        bool mDirty = true;
        Vec3 mAnchor;
        Vec3 mPosition;
        Vec3 mScale;
        Vec3 mRotation;  // radians
        float mAlpha = 1.0f;
        Mat4* mTransformCache = nullptr;
        // The composition size the GL cache was made for: a request for
        // another size must not be answered from it.
        float mCacheWidth = 0;
        float mCacheHeight = 0;
        Mat4* mAETransformCache = nullptr;
    };

    typedef std::map<int64_t, TransformData*> TransformMap;

    TransformManager() = default;
    TransformManager(const TransformManager& other);
    TransformManager& operator=(const TransformManager&) = delete;
    virtual ~TransformManager();

    // Replaces every entry from a transform value: a record (one entry for
    // all frames) or an array of records (one per frame).
    void load(const rapidjson::Value& value, RenderLayer* layer);
    // A data file holding an array of records; a file that does not decode
    // or parse, or is not an array, leaves the entries as they were.
    void load(const std::string& path, RenderLayer* layer);
    void loadNewData(const rapidjson::Value& value, long startFrame);
    void clear();
    void unprepare();

    TransformMap& transforms() { return mTransforms; }
    const TransformMap& transforms() const { return mTransforms; }
    int64_t frameOffset() const { return mFrameOffset; }
    TransformData* createDataAtTime(long frame);

    void setAnchorAtTime(const Vec3& v, long frame);
    void setPositionAtTime(const Vec3& v, long frame);
    void setScaleAtTime(const Vec3& v, long frame);
    void setRotationAtTime(const Vec3& degrees, long frame);
    void setAlphaAtTime(float alpha, long frame);

    Vec3 anchor(long frame) const;
    Vec3 position(long frame) const;
    Vec3 scale(long frame) const;
    Vec3 rotation(long frame) const;  // degrees
    float alpha(long frame) const;

    Mat4 aetransform(long frame, bool is2D);
    Mat4 transform(long frame, float w, float h, bool is2D);
    Mat4 aetransformWithAnchorOffset(long frame, bool is2D);
    Mat4 transformWithAnchorOffset(long frame, float w, float h, bool is2D);

    void setAnchorOffset(const Vec3& offset);
    const Mat4& anchorOffset() const { return mAnchorOffset; }
    void removeAnchorOffsetFrameData(const Vec3& offset);

    static Mat4 ConvertCoordinateFrom2DTo3D(const Mat4& m, float w, float h);
    static Mat4 ConvertCoordinateFrom3DTo2D(const Mat4& m, float w, float h);

    static Mat4 mIdentity;

private:
    // The entries around a frame: e alone (p null) when the frame sits on a
    // key or outside the keys, else p before and e after with weight t.
    struct Lookup {
        TransformData* p = nullptr;
        TransformData* e = nullptr;
        float t = 0;
    };
    Lookup find(long frame) const;

    Mat4 mAnchorOffset;
    int64_t mFrameOffset = 0;
    TransformMap mTransforms;
};

} // namespace Core
} // namespace ZKVideoEngine
