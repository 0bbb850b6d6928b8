// The media track's record: the shared track part and the "media" key
// (content, speed or speed curve, freeze, playback, the sound's levels, the
// transition, the crop and the mask).

#include "edit/ZKMediaTrackImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKCompositePackage.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaAudio.h"
#include "edit/ZKPackage.h"
#include "edit/ZKUtilTools.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEShape.h"
#include "edit/effects/ZKTransitionEffectImpl.h"
#include "engine/render/RenderManager.h"

#include <cmath>
#include <cstring>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// The length is compared first, so memcmp never reads past the end of key, and a name that merely
// begins with key, such as "speed_c" against "speed", does not match.
bool isKey(const rapidjson::Value& name, const char* key) {
    return name.GetStringLength() == std::strlen(key) && std::memcmp(name.GetString(), key, name.GetStringLength()) == 0;
}

// On false, out may already hold a number that is not finite, so callers use it only after a true
// result.
bool finiteNumber(const rapidjson::Value& v, double& out) { return Json::takeDouble(v, out) && std::isfinite(out); }

// Up to six finite numbers of an array over the values already in out.
void readSix(const rapidjson::Value& array, float* out) {
    // An entry that is missing, not a finite number or too large for a float leaves its slot
    // alone, so callers fill out with defaults first. [2, 0, 5] read over 1 0 0 0 1 0 gives 2 0 5
    // 0 1 0.
    for (size_t i = 0; i < 6; ++i) {
        const rapidjson::Value* v = Json::at(array, i);
        double d = 0;
        if (v != nullptr && finiteNumber(*v, d) && std::fabs(d) < 3.0e38) out[i] = static_cast<float>(d);
    }
}

// The values go out in the order given: the caller picks the matrix layout, and the reader of the
// same key has to use the same one.
void writeSix(ZKJsonWriter& writer, const float* values) {
    writer.StartArray();
    for (int i = 0; i < 6; ++i) writer.Double(values[i]);
    writer.EndArray();
}

} // namespace

// The shared track keys and "media" end up side by side in the one object opened here. Parts the
// track does not have get no key, and loadTrackFromJson() then leaves them as they are.
void ZKMediaTrackImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKRenderTrackImpl::toJson(writer);
    writer.Key("media");
    writer.StartObject();
    if (mMediaAudio != nullptr) {
        writer.Key("audio");
        writer.StartObject();
        writer.Key("enable");
        writer.Bool(mMediaAudio->enabled());
        writer.Key("vol");
        writer.Double(mMediaAudio->volume());
        writer.Key("fade_in");
        writer.Double(mMediaAudio->fadeInDuration());
        writer.Key("fade_out");
        writer.Double(mMediaAudio->fadeOutDuration());
        writer.Key("pitch");
        writer.Double(mMediaAudio->pitch());
        writer.EndObject();
    }
    writer.Key("play_b");
    writer.Bool(mPlayback);
    // Saved in timeline seconds, as setFreezeTime() takes it: a freeze at source second 4 with
    // speed 2 is written as 2, which means the same instant only once that speed is back.
    if (hasFreeze()) {
        writer.Key("freeze");
        writer.Double(freezeTime());
    }
    // Written even with a curve, when it is the average speed; the loader turns to it only if the
    // record has no "speed_c" object.
    writer.Key("speed");
    writer.Double(mSpeed);
    if (hasSpeedCurve()) {
        writer.Key("speed_r");
        writer.Double(speedCurveRatio());
        writer.Key("speed_c");
        ZKUtilTools::ZKSegmentPathToJson(speedCurvePath(), writer);
    }
    if (mPackage != nullptr) {
        writer.Key("pack");
        mPackage->toJson(writer);
    }
    if (hasTransition()) {
        writer.Key("tran");
        transitionEffect()->toJson(writer);
    }
    // Only a crop that has been drawn once is kept, as it is then known to be
    // usable. The crop source is the frame's: its flag is read with the values.
    uint32_t cropWidth = 0;
    uint32_t cropHeight = 0;
    Affine crop;
    bool cropShown = false;
    cropValues(cropWidth, cropHeight, crop, &cropShown);
    if (cropShown) {
        writer.Key("crop");
        writer.StartObject();
        writer.Key("width");
        writer.Int(static_cast<int>(cropWidth));
        writer.Key("height");
        writer.Int(static_cast<int>(cropHeight));
        writer.Key("affine");
        // Row by row, so a plain move by (10, 20) is saved as 1 0 10 0 1 20. The mask below goes
        // column by column, where the same move is 1 0 0 1 10 20.
        const float rows[6] = {crop.m00, crop.m01, crop.m02, crop.m10, crop.m11, crop.m12};
        writeSix(writer, rows);
        writer.EndObject();
    }
    // The shape and its transform are copied under the lock and written after it is released, as
    // the frame puts its mask update off for as long as the mutex is held.
    ZKVEShape shape;
    ZKVEAffine maskAffine;
    bool hasShape = false;
    {
        std::lock_guard<std::mutex> lock(mMaskMutex);
        if (mMaskShape != nullptr) {
            shape = *mMaskShape;
            maskAffine = mMaskTransform;
            hasShape = true;
        }
    }
    if (hasShape) {
        writer.Key("mask");
        writer.StartObject();
        writer.Key("affine");
        // Column order, the one in which readMediaMembers() fills the mask transform.
        const float columns[6] = {maskAffine.m00, maskAffine.m10, maskAffine.m01,
                                  maskAffine.m11, maskAffine.m02, maskAffine.m12};
        writeSix(writer, columns);
        writer.Key("inverse");
        writer.Bool(mMaskInverse);
        writer.Key("shape");
        ZKUtilTools::ZKShapeToJson(shape, writer);
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
}

// The order of the steps matters: content first, then the shared track part, the speed, the sound
// levels and last the remaining members. A curve and a freeze are refused on a track without
// content, and a freeze also depends on the speed.
void ZKMediaTrackImpl::loadTrackFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* media = Json::member(record, "media");
    // Nothing has been changed at this point, so a refused record leaves even the shared track
    // part unread.
    if (media == nullptr || !media->IsObject()) {
        androidLogE("media track record refused: no \"media\" object");
        return;
    }
    const rapidjson::Value* pack = Json::member(*media, "pack");
    if (pack != nullptr && pack->IsObject()) {
        const ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, editManager());
        // No error code is asked for: if the resource is refused, the track keeps the package it
        // had, or none, and the rest of the record is still read.
        setResource(resource, trackDuration(), nullptr);
    }
    ZKRenderTrackImpl::loadTrackFromJson(record);

    // A shown composite that follows the edit's size is itself rebuilt at
    // the new size: its track keeps the scale it had in the document.
    float sx = 1.f;
    float sy = 1.f;
    // The cast further down relies on the resource type tested here, and sx > 0 keeps the
    // divisions defined.
    if (mPackage != nullptr && mPackage->resourceData()->resourceType == ZKVE_RESOURCE_COMPOSITE &&
        documentRescale(sx, sy) && sx > 0) {
        ZKCompositeImpl* shown = static_cast<ZKCompositePackage*>(mPackage)->composite();
        if (shown != nullptr && shown->follow()) {
            const ZKVEVec2 scale = trackScale();
            setTrackScale(scale.x / sx, scale.y / sx);
        }
    }

    const rapidjson::Value* curve = Json::member(*media, "speed_c");
    double number = 0;
    // A curve object wins over "speed", even if setSpeedByCurve() then refuses the curve. A
    // missing or unusable ratio counts as 1.
    if (curve != nullptr && curve->IsObject()) {
        double ratio = 1.0;
        const rapidjson::Value* r = Json::member(*media, "speed_r");
        if (r != nullptr && finiteNumber(*r, number)) ratio = number;
        setSpeedByCurve(ZKUtilTools::CreatePathFromJson(*curve), ratio);
    } else if (const rapidjson::Value* speed = Json::member(*media, "speed")) {
        if (speed->IsNumber() && Json::takeDouble(*speed, number)) setSpeed(number);
    }

    const rapidjson::Value* audio = Json::member(*media, "audio");
    // The levels belong to the sound object, so they are skipped for a track that has none, such
    // as one with audio off.
    if (mMediaAudio != nullptr && audio != nullptr && audio->IsObject()) {
        for (auto m = audio->MemberBegin(); m != audio->MemberEnd(); ++m) {
            const rapidjson::Value& v = m->value;
            // "enable" is the one boolean here and is matched before the number test, which would
            // skip it. The keys after that test share the value it has read into number.
            if (isKey(m->name, "enable") && v.IsBool()) {
                mMediaAudio->setEnable(v.GetBool());
            } else if (!v.IsNumber() || !finiteNumber(v, number)) {
                continue;
            } else if (isKey(m->name, "vol")) {
                mMediaAudio->setVolume(static_cast<float>(number));
            } else if (isKey(m->name, "fade_in")) {
                mMediaAudio->setFadeInDuration(number);
            } else if (isKey(m->name, "fade_out")) {
                mMediaAudio->setFadeOutDuration(number);
            } else if (isKey(m->name, "pitch")) {
                mMediaAudio->setPitch(static_cast<float>(number));
            }
        }
    }
    // Comes after the speed, because "freeze" is in timeline seconds and these are turned into a
    // source instant through the track's speed.
    readMediaMembers(*media);
}

// Members are applied in the order the record holds them. Unknown keys and values of the wrong
// type are passed over, so one bad member does not stop the others.
void ZKMediaTrackImpl::readMediaMembers(const rapidjson::Value& media) {
    for (auto m = media.MemberBegin(); m != media.MemberEnd(); ++m) {
        const rapidjson::Value& name = m->name;
        const rapidjson::Value& v = m->value;
        double number = 0;
        if (isKey(name, "play_b") && v.IsBool()) {
            setPlayback(v.GetBool());
        } else if (isKey(name, "freeze") && v.IsNumber() && finiteNumber(v, number)) {
            setFreezeTime(number);
        } else if (isKey(name, "tran") && v.IsObject()) {
            setTransitionFromJson(v);
        } else if (isKey(name, "crop") && v.IsObject()) {
            // A size of 0 x 0 skips the range test and is handed on, and hasCrop() counts it as no
            // crop. With just one side at 0 the renderer's range decides.
            int width = 0;
            int height = 0;
            Json::readInt(v, "width", width);
            Json::readInt(v, "height", height);
            // The crop is drawn into a texture of that size: one the renderer
            // could not make is refused rather than tried on every frame.
            if (width < 0 || height < 0 || ((width > 0 || height > 0) && !RenderManager::sizeInRange(width, height))) {
                androidLogE("media track record: crop %d x %d refused", width, height);
                // Drops the crop alone; the loop goes on with the next member.
                continue;
            }
            // The identity in row order, kept wherever "affine" is missing or lacks a usable
            // number.
            float rows[6] = {1, 0, 0, 0, 1, 0};
            if (const rapidjson::Value* affine = Json::member(v, "affine")) readSix(*affine, rows);
            Affine t;
            t.m00 = rows[0];
            t.m01 = rows[1];
            t.m02 = rows[2];
            t.m10 = rows[3];
            t.m11 = rows[4];
            t.m12 = rows[5];
            setCropData(width, height, ZKUtilTools::ConvertVeAffineToZKAffine(t));
        } else if (isKey(name, "mask") && v.IsObject()) {
            // toJson() writes "affine" and "inverse" ahead of "shape", so on a newly loaded track
            // their setters run before there is any shape.
            for (auto k = v.MemberBegin(); k != v.MemberEnd(); ++k) {
                if (isKey(k->name, "shape") && k->value.IsArray() && k->value.Size() > 0) {
                    // A shape none of whose contours could be read masks nothing,
                    // and would be saved as the empty list no reader takes.
                    const ZKVEShape shape = ZKUtilTools::CreateShapeFromJson(k->value);
                    if (shape.segments().empty()) {
                        androidLogW("media track record: the mask shape holds no contour, ignored");
                        // Skips only the shape; an inverse flag or transform in the same mask
                        // object is still applied.
                        continue;
                    }
                    setMaskShape(shape);
                } else if (isKey(k->name, "inverse") && k->value.IsBool()) {
                    setMaskShapeInverse(k->value.GetBool());
                } else if (isKey(k->name, "affine") && k->value.IsArray()) {
                    // The identity again, this time in column order: the two axes first, the
                    // translation in the last two places.
                    float columns[6] = {1, 0, 0, 1, 0, 0};
                    readSix(k->value, columns);
                    ZKVEAffine a;
                    a.m00 = columns[0];
                    a.m10 = columns[1];
                    a.m01 = columns[2];
                    a.m11 = columns[3];
                    a.m02 = columns[4];
                    a.m12 = columns[5];
                    setMaskTransform(a);
                }
            }
        }
    }
}

} // namespace ZKEdit
