// Natives of com.velmora.zkedit.ZKShape, and the walk that draws a shape into
// a Java path object.

#include "edit/ZKVEShape.h"
#include "jni/ZKJNIConvert.h"

#include <jni.h>

using namespace ZKEdit;

namespace {

ZKVEShape* shapeOf(jlong handle) {
    return zkjni::fromHandle<ZKVEShape>(handle);
}

struct PathMethods {
    jmethodID moveTo = nullptr;
    jmethodID lineTo = nullptr;
    jmethodID cubicTo = nullptr;
    jmethodID close = nullptr;
};

bool lookUpPathMethods(JNIEnv* env, jobject path, PathMethods* out) {
    jclass cls = env->GetObjectClass(path);
    if (!cls) return false;
    out->moveTo = env->GetMethodID(cls, "moveTo", "(FF)V");
    out->lineTo = env->GetMethodID(cls, "lineTo", "(FF)V");
    out->cubicTo = env->GetMethodID(cls, "cubicTo", "(FFFFFF)V");
    out->close = env->GetMethodID(cls, "close", "()V");
    env->DeleteLocalRef(cls);
    // An object without one of them leaves a NoSuchMethodError, which no native may.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return out->moveTo && out->lineTo && out->cubicTo && out->close;
}

// False once a Java call threw: the walk stops there.
bool call(JNIEnv* env, jobject path, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    env->CallVoidMethodV(path, method, args);
    va_end(args);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return true;
}

} // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKShape_nCreateShape(JNIEnv*, jclass) {
    return zkjni::toHandle(new ZKVEShape());
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nDelete(JNIEnv*, jclass, jlong shape) {
    delete shapeOf(shape);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nClear(JNIEnv*, jclass, jlong shape) {
    if (ZKVEShape* s = shapeOf(shape)) s->clear();
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nMoveTo(JNIEnv*, jclass, jlong shape, jfloat x, jfloat y) {
    if (ZKVEShape* s = shapeOf(shape)) s->moveTo(x, y);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nLineTo(JNIEnv*, jclass, jlong shape, jfloat x, jfloat y) {
    if (ZKVEShape* s = shapeOf(shape)) s->lineTo(x, y);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nQuadTo(JNIEnv*, jclass, jlong shape, jfloat qx, jfloat qy,
                                                              jfloat x, jfloat y) {
    if (ZKVEShape* s = shapeOf(shape)) s->bezierTo(qx, qy, x, y);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nBezierTo(JNIEnv*, jclass, jlong shape, jfloat c1x,
                                                                jfloat c1y, jfloat c2x, jfloat c2y, jfloat x,
                                                                jfloat y) {
    if (ZKVEShape* s = shapeOf(shape)) s->bezierTo(c1x, c1y, c2x, c2y, x, y);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nClosePath(JNIEnv*, jclass, jlong shape) {
    if (ZKVEShape* s = shapeOf(shape)) s->closePath();
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nRect(JNIEnv*, jclass, jlong shape, jfloat x, jfloat y,
                                                            jfloat width, jfloat height) {
    if (ZKVEShape* s = shapeOf(shape)) s->rect(x, y, width, height);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nRoundRect(JNIEnv*, jclass, jlong shape, jfloat x, jfloat y,
                                                                 jfloat width, jfloat height, jfloat radius) {
    if (ZKVEShape* s = shapeOf(shape)) s->roundRect(x, y, width, height, radius);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nEllipse(JNIEnv*, jclass, jlong shape, jfloat cx, jfloat cy,
                                                               jfloat rx, jfloat ry) {
    if (ZKVEShape* s = shapeOf(shape)) s->ellipse(cx, cy, rx, ry);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nCircle(JNIEnv*, jclass, jlong shape, jfloat cx, jfloat cy,
                                                              jfloat radius) {
    if (ZKVEShape* s = shapeOf(shape)) s->circle(cx, cy, radius);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nRotate(JNIEnv*, jclass, jlong shape, jfloat degrees) {
    if (ZKVEShape* s = shapeOf(shape)) s->rotate(degrees);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nTranslate(JNIEnv*, jclass, jlong shape, jfloat x, jfloat y) {
    if (ZKVEShape* s = shapeOf(shape)) s->translate(x, y);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nScale(JNIEnv*, jclass, jlong shape, jfloat x, jfloat y) {
    if (ZKVEShape* s = shapeOf(shape)) s->scale(x, y);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nApplyTransform(JNIEnv* env, jclass, jlong shape,
                                                                      jfloatArray matrix) {
    ZKVEShape* s = shapeOf(shape);
    ZKVEAffine affine;
    // A null or short matrix changes nothing.
    if (s && zkjni::readAffine(env, matrix, &affine)) s->applyTransform(affine);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKShape_nGetPath(JNIEnv* env, jclass, jlong shape, jobject path) {
    ZKVEShape* s = shapeOf(shape);
    PathMethods m;
    if (!s || !path || !lookUpPathMethods(env, path, &m)) return;
    for (const ZKVESegmentPath* contour : s->segments()) {
        const std::vector<ZKVEVec2>& points = contour->points();
        // These natives never make a path without points; one read from elsewhere is skipped.
        if (points.empty()) continue;
        if (!call(env, path, m.moveTo, static_cast<jdouble>(points[0].x), static_cast<jdouble>(points[0].y))) return;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const ZKVEVec2& end = points[i + 1];
            bool ok;
            if (contour->isBezierCurve(i)) {
                const ZKVEVec2 c1 = contour->controlPoint1(i);
                const ZKVEVec2 c2 = contour->controlPoint2(i);
                ok = call(env, path, m.cubicTo, static_cast<jdouble>(c1.x), static_cast<jdouble>(c1.y),
                          static_cast<jdouble>(c2.x), static_cast<jdouble>(c2.y), static_cast<jdouble>(end.x),
                          static_cast<jdouble>(end.y));
            } else {
                ok = call(env, path, m.lineTo, static_cast<jdouble>(end.x), static_cast<jdouble>(end.y));
            }
            if (!ok) return;
        }
        if (contour->isClosed() && !call(env, path, m.close)) return;
    }
}

} // extern "C"
