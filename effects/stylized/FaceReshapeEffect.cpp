/*
 * Warps faces in the picture by reading each output pixel from a slightly moved place, computed in
 * a fragment shader from 68 landmarks a face and eight strengths. addFace stores faces and works
 * out their eye centres and eye distance, which scales the reach of several steps; drawSelf picks
 * the faces that can be drawn and sends them as uniforms. With none to draw, a plain copy shader
 * passes the picture through. Stored faces stay in use until clearFaces, so a caller with new
 * landmarks clears first and then adds.
 */
#include "effects/stylized/FaceReshapeEffect.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/ShaderTemplate.h"

#include <cmath>
#include <string>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Used when no face can be drawn, so the effect still puts out its input.
const char kCopy[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

// Every step is skipped at strength 0, so that a face whose landmarks make
// a step degenerate (an ellipse of no size) cannot disturb the picture.
const char kReshape[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 viewPort;
uniform float faceShaveStrength;
uniform float eyeEnlargeStrength;
uniform float chinChangeStrength;
uniform float faceSlimStrength;
uniform float mouthAdjustStrength;
uniform float noseLengthStrength;
uniform float noseWidthStrength;
uniform float foreHeadEnlargeStrength;
uniform int numFaces;
uniform vec2 landmarks1[68];
uniform vec2 landmarks2[68];
uniform vec2 landmarks3[68];
uniform float eyeDistance1;
uniform float eyeDistance2;
uniform float eyeDistance3;
uniform vec2 leftEyeCenter1;
uniform vec2 leftEyeCenter2;
uniform vec2 leftEyeCenter3;
uniform vec2 rightEyeCenter1;
uniform vec2 rightEyeCenter2;
uniform vec2 rightEyeCenter3;

vec2 L[68];

vec2 curveWarp(vec2 P, vec2 o, vec2 t, float r) {
    return P - (t - o) * clamp(1.0 - length(P - o) / max(r, 1e-6), 0.0, 1.0);
}
vec2 pull(vec2 P, vec2 a, vec2 b, float s, float r) {
    return curveWarp(P, a, a + (b - a) * s, r);
}
vec2 enlargeEye(vec2 P, vec2 c, float r, float strength) {
    float k = abs(strength) * 0.12;
    float w = length(P - c) / max(r, 1e-6);
    w = clamp(1.0 - k * (1.0 - w * w), 0.0, 1.0);
    if (strength >= 0.0) return c + (P - c) * w;
    return c + (P - c) / max(w, 1e-6);
}
vec2 rotateRound(vec2 q, float a, vec2 c) {
    vec2 d = q - c;
    float cs = cos(-a);
    float sn = sin(-a);
    return c + vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
}
float angleBetween(vec2 l, vec2 r) {
    return -atan(r.y - l.y, r.x - l.x);
}
float fixAngle(float a) {
    return a < 0.0 ? a + 6.2831854 : a;
}
// The closest point of the ellipse of half-axes ab to p, p folded into the
// first quadrant about its centre; e is |r - p| / |r|, positive inside.
float sdEllipse(vec2 p, vec2 ab) {
    p = abs(p);
    if (p.x > p.y) {
        p = p.yx;
        ab = ab.yx;
    }
    vec2 r;
    float l = ab.y * ab.y - ab.x * ab.x;
    if (abs(l) < 1e-4) {
        r = length(p) > 0.0 ? normalize(p) * ab.x : vec2(0.0, ab.y);
    } else {
        float m = ab.x * p.x / l;
        float m2 = m * m;
        float n = ab.y * p.y / l;
        float n2 = n * n;
        float c = (m2 + n2 - 1.0) / 3.0;
        float c3 = c * c * c;
        float q = c3 + m2 * n2 * 2.0;
        float d = c3 + m2 * n2;
        float g = m + m * n2;
        float co;
        if (d < 0.0) {
            float h = acos(clamp(q / c3, -1.0, 1.0)) / 3.0;
            float s = cos(h);
            float t = sin(h) * sqrt(3.0);
            float rx = sqrt(max(-c * (s + t + 2.0) + m2, 0.0));
            float ry = sqrt(max(-c * (s - t + 2.0) + m2, 0.0));
            co = (ry + sign(l) * rx + abs(g) / max(rx * ry, 1e-12) - m) / 2.0;
        } else {
            float h = 2.0 * m * n * sqrt(d);
            float s = sign(q + h) * pow(abs(q + h), 1.0 / 3.0);
            float u = sign(q - h) * pow(abs(q - h), 1.0 / 3.0);
            float rx = -s - u - c * 4.0 + 2.0 * m2;
            float ry = (s - u) * sqrt(3.0);
            float rm = sqrt(rx * rx + ry * ry);
            co = (ry / sqrt(max(rm - rx, 1e-12)) + 2.0 * g / max(rm, 1e-12) - m) / 2.0;
        }
        co = clamp(co, 0.0, 1.0);
        r = ab * vec2(co, sqrt(1.0 - co * co));
    }
    return length(r - p) / max(length(r), 1e-6) * sign(r.y - p.y);
}
vec2 mouthAdjust(vec2 P, float strength) {
    float k = abs(strength) * 0.12;
    vec2 centre = vec2(((L[48] + L[54]) / 2.0).x, ((L[51] + L[57]) / 2.0).y);
    float vl = length(centre - L[51]);
    float hl = 0.6 * length(centre - L[54]);
    float w = clamp(sdEllipse(P - centre, vec2(hl, vl)), -2.0, 2.0);
    w = clamp(1.0 - k * (1.0 - w * w), 0.0, 1.0);
    if (strength >= 0.0) return centre + (P - centre) * w;
    return centre + (P - centre) / max(w, 1e-6);
}
vec2 noseShave(vec2 P, float strength) {
    float s = 0.12 * strength;
    float r = 0.8 * length(L[31] - L[35]);
    vec2 nose = (L[30] + L[33]) / 2.0;
    P = pull(P, L[31], nose, s, r);
    return pull(P, L[35], nose, s, r);
}
vec2 noseLength(vec2 P, float strength) {
    float s = 0.2 * strength;
    float r = 1.2 * max(length(L[29] - L[31]), length(L[29] - L[33]));
    return pull(P, L[30], L[29], s, r);
}
vec2 faceLift(vec2 P, float E, float strength) {
    float s = 0.05 * strength;
    P = pull(P, L[2], L[28], s, E);
    P = pull(P, L[14], L[28], s, E);
    P = pull(P, L[5], L[30], 0.6 * s, 0.8 * E);
    return pull(P, L[11], L[30], 0.6 * s, 0.8 * E);
}
vec2 faceShave(vec2 P, float E, float strength) {
    float s = 0.12 * strength;
    vec2 chin = (L[8] + L[57]) / 2.0;
    P = pull(P, L[6], chin, s, E);
    return pull(P, L[10], chin, s, E);
}
vec2 chinChange(vec2 P, float E, float strength) {
    return pull(P, L[8], L[30], 0.08 * strength, 1.25 * E);
}
vec2 foreheadLift(vec2 P, float E, float strength) {
    vec2 m = (L[19] + L[24]) / 2.0;
    vec2 top = rotateRound(m + 0.8 * (L[19] - m), -1.5707963, m);
    vec2 a = L[19] - 0.8 * (m - L[19]);
    vec2 topLeft = rotateRound(a + 0.6 * (m - a), 1.5707963, a);
    vec2 b = L[24] - 0.8 * (m - L[24]);
    vec2 topRight = rotateRound(b + 0.6 * (m - b), -1.5707963, b);
    float s = 0.05 * strength;
    P = pull(P, L[0], m, s, E);
    P = pull(P, L[16], m, s, E);
    P = pull(P, topLeft, top, s, E);
    return pull(P, topRight, top, s, E);
}
vec2 foreHeadEnlarge(vec2 P, float strength) {
    vec2 m = (L[19] + L[24]) / 2.0;
    vec2 c = rotateRound(m + 0.3 * (L[19] - m), -1.5707963, m);
    float radius = 0.6 * length(L[0] - L[16]);
    float leftAngle = fixAngle(angleBetween(m, L[19]));
    float rightAngle = angleBetween(m, L[24]);
    float a = angleBetween(c, P);
    float f = fixAngle(a);
    float leftWeight = 1.0 - smoothstep(leftAngle - 0.7, leftAngle, f);
    float rightWeight = smoothstep(rightAngle, rightAngle + 0.7, a);
    float middle = fixAngle(angleBetween(m, c));
    float weight = (f < middle || (a >= -1.5707963 && a < 1.5707963)) ? rightWeight : leftWeight;
    return enlargeEye(P, c, radius, strength * weight);
}
vec2 reshape(vec2 P, float E, vec2 cL, vec2 cR, bool first) {
    if (mouthAdjustStrength != 0.0) P = mouthAdjust(P, mouthAdjustStrength);
    if (noseWidthStrength != 0.0) P = noseShave(P, noseWidthStrength);
    if (noseLengthStrength != 0.0) P = noseLength(P, noseLengthStrength);
    if (faceSlimStrength != 0.0) P = faceLift(P, E, faceSlimStrength);
    if (faceShaveStrength != 0.0) P = faceShave(P, E, faceShaveStrength);
    if (chinChangeStrength != 0.0) P = chinChange(P, E, chinChangeStrength);
    if (eyeEnlargeStrength != 0.0) {
        P = enlargeEye(P, cL + (cR - cL) * 0.05, 0.33 * E, eyeEnlargeStrength);
        P = enlargeEye(P, cR + (cL - cR) * 0.05, 0.33 * E, eyeEnlargeStrength);
    }
    if (foreHeadEnlargeStrength != 0.0) {
        if (first) {
            P = foreheadLift(P, E, foreHeadEnlargeStrength);
        } else {
            P = foreHeadEnlarge(P, foreHeadEnlargeStrength);
        }
    }
    return P;
}
void main() {
    vec2 P = textureCoords * viewPort;
    P.y = viewPort.y - P.y;
    if (numFaces > 0) {
        for (int i = 0; i < 68; ++i) L[i] = landmarks1[i];
        P = reshape(P, eyeDistance1, leftEyeCenter1, rightEyeCenter1, true);
    }
    if (numFaces > 1) {
        for (int i = 0; i < 68; ++i) L[i] = landmarks2[i];
        P = reshape(P, eyeDistance2, leftEyeCenter2, rightEyeCenter2, false);
    }
    if (numFaces > 2) {
        for (int i = 0; i < 68; ++i) L[i] = landmarks3[i];
        P = reshape(P, eyeDistance3, leftEyeCenter3, rightEyeCenter3, false);
    }
    gl_FragColor = texture2D(texture, vec2(P.x, viewPort.y - P.y) / viewPort);
})";

// Four vertices of a triangle strip, each an x, y position in clip space followed by its texture
// coordinate. The corner (-1, -1) reads texture (0, 0) and (1, 1) reads (1, 1).
const float kStrip[16] = {1, 1, 1, 1, 1, -1, 1, 0, -1, 1, 0, 1, -1, -1, 0, 0};

} // namespace

// Here count is in floats, not points. Empty input only marks the face invalid and leaves the
// former points and eye values in place, so validity has to be checked before they are used.
void FaceReshapeEffect::FaceInfo::updateLandmark(const float* points, unsigned long count, float) {
    if (count == 0 || !points) {
        mValid = false;
        return;
    }
    mValid = true;
    mLandmarks.assign(points, points + count);
    // A face with more floats than its 68 points is read from its first 68.
    if (count >= kFloats) {
        // Each eye centre is the midpoint of two landmarks of that eye. With points 36 and 39 at
        // (100, 200) and (140, 200), and 42 and 45 at (180, 200) and (220, 200), the centres are
        // (120, 200) and (200, 200) and the distance is 80. The shader then gives each eye a reach
        // of 0.33 times that, 26.4 pixels.
        mLeftEye = (getLandmark(36) + getLandmark(39)) * 0.5f;
        mRightEye = (getLandmark(42) + getLandmark(45)) * 0.5f;
        mEyeDistance = (mRightEye - mLeftEye).length();
    } else {
        // Clears what an earlier, complete set may have left, so the eye values never belong to
        // other landmarks than the stored ones.
        mLeftEye = mRightEye = Vec2();
        mEyeDistance = 0;
    }
}

// Reads point i from the flat x, y list.
Vec2 FaceReshapeEffect::FaceInfo::getLandmark(size_t i) const {
    // Both floats must exist: with 136 stored, i = 67 reads items 134 and 135, while i = 68 would
    // need item 137 and gets a default Vec2.
    if (2 * i + 1 >= mLandmarks.size()) return Vec2();
    return Vec2(mLandmarks[2 * i], mLandmarks[2 * i + 1]);
}

FaceReshapeEffect::FaceReshapeEffect(RenderLayer* layer) : RenderEffect(layer) {}

// Copies the strengths but no faces. The faces are raw pointers that this class deletes, so
// sharing them would free each one twice; a copy passes the picture through until it is given
// faces of its own.
FaceReshapeEffect::FaceReshapeEffect(const FaceReshapeEffect& other)
    : RenderEffect(other),
      mFaceShave(other.mFaceShave),
      mEyeEnlarge(other.mEyeEnlarge),
      mChinChange(other.mChinChange),
      mFaceSlim(other.mFaceSlim),
      mMouthAdjust(other.mMouthAdjust),
      mNoseLength(other.mNoseLength),
      mNoseWidth(other.mNoseWidth),
      mForehead(other.mForehead) {}

FaceReshapeEffect::~FaceReshapeEffect() {
    clearFaces();
}

// Appends a face and owns it from here on. Null or empty input adds nothing, while a face with too
// few points is stored with a warning and passed over by drawSelf.
void FaceReshapeEffect::addFace(const float* points, unsigned long count) {
    if (count == 0 || !points) return;
    FaceInfo* face = new FaceInfo;
    face->updateLandmark(points, count, 0);
    if (!face->complete())
        androidLogW("Face reshape: a face of %lu floats has fewer than %zu points; it is not drawn", count, kPoints);
    mFaces.push_back(face);
}

// Deletes the faces before emptying the list, which holds plain pointers and would not free them
// itself.
void FaceReshapeEffect::clearFaces() {
    for (FaceInfo* face : mFaces) delete face;
    mFaces.clear();
}

// Each step of this shader takes the point to read from and returns it moved, so a later step
// works on the result of the earlier ones and their order affects the picture. Pulling steps shift
// the point by a share of the way between two landmarks, fading to nothing at the step's radius.
// At chin strength 1 and eye distance 80, the share is 0.08 and the radius 100 pixels.
ShaderSource FaceReshapeEffect::reshapeSource() const {
    return {ShaderTemplate::fullScreenVertex(), kReshape};
}

ShaderSource FaceReshapeEffect::copySource() const {
    return {ShaderTemplate::fullScreenVertex(), kCopy};
}

// Chooses between the two programs by whether a drawable face remains, after building the quad
// that both use.
void FaceReshapeEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    mQuad.make(kStrip);
    // Faces that lack points are skipped: the warp reads all 68 of each.
    std::vector<const FaceInfo*> drawn;
    // The limit counts stored faces, not drawable ones, so an incomplete face among the first
    // kMaxDrawnFaces still takes up a place. The shader has uniforms for three faces, and the
    // limit has to stay within that.
    for (size_t i = 0; i < mFaces.size() && i < kMaxDrawnFaces; ++i)
        if (mFaces[i]->valid() && mFaces[i]->complete()) drawn.push_back(mFaces[i]);
    const bool flip = texture.flipped;
    if (drawn.empty()) {
        drawQuad(mCopy, mQuad, {{"texture", texture.id}},
                 [&](GLShader& shader) { shader.setUniform1f("flip", flip ? -1.0f : 1.0f); });
        return;
    }
    // This size turns texture coordinates into the pixels that the landmarks are measured in, with
    // y counted from the top. In a 400 by 300 view, (0.5, 0.25) becomes (200, 225). The shader
    // divides by the size again at the end.
    Vec2i view = mParent ? mParent->layerSizeExtendData().size : Vec2i();
    // The layer's own width and height stand in only when both extended sizes are zero.
    if (view.x == 0 && view.y == 0 && mParent) view = Vec2i(mParent->width(false), mParent->height(false));
    drawQuad(mReshape, mQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", flip ? -1.0f : 1.0f);
        shader.setUniform2f("viewPort", static_cast<float>(view.x), static_cast<float>(view.y));
        // A strength of 0 skips its step, and the sign sets the direction. At eye strength 1, a
        // pixel halfway to the radius is read from 0.91 of its distance to the eye centre, which
        // enlarges the eye; a negative strength divides by that factor instead and shrinks it.
        shader.setUniform1f("faceShaveStrength", mFaceShave);
        shader.setUniform1f("eyeEnlargeStrength", mEyeEnlarge);
        shader.setUniform1f("chinChangeStrength", mChinChange);
        shader.setUniform1f("faceSlimStrength", mFaceSlim);
        shader.setUniform1f("mouthAdjustStrength", mMouthAdjust);
        shader.setUniform1f("noseLengthStrength", mNoseLength);
        shader.setUniform1f("noseWidthStrength", mNoseWidth);
        shader.setUniform1f("foreHeadEnlargeStrength", mForehead);
        // Numbers the faces by their place among the drawn ones, starting at 1 to match the
        // uniform names, so a skipped face leaves no gap. The first one also gets a different
        // forehead step from the others, so the order of faces matters.
        for (size_t k = 0; k < drawn.size(); ++k) {
            const std::string n = std::to_string(k + 1);
            shader.setUniform2f("leftEyeCenter" + n, drawn[k]->leftEyeCenter());
            shader.setUniform2f("rightEyeCenter" + n, drawn[k]->rightEyeCenter());
            // Sends exactly 68 points whatever the list holds. Extra floats are left out, and a
            // shorter list would be read past its end, which is why incomplete faces are dropped
            // above.
            shader.setUniform2fv("landmarks" + n, drawn[k]->landmarks().data(), static_cast<int>(kPoints));
            shader.setUniform1f("eyeDistance" + n, drawn[k]->eyeDistance());
        }
        // The shader reads the uniforms of a face only when this count covers it, so those of
        // undrawn faces need no values.
        shader.setUniform1i("numFaces", static_cast<int>(drawn.size()));
    });
}

// Gives up the quad and both programs but keeps faces and strengths, so a later drawSelf can build
// the quad again and draw the same warp.
void FaceReshapeEffect::unprepare() {
    mQuad.release();
    mReshape.release();
    mCopy.release();
    RenderEffect::unprepare();
}

} // namespace Core
} // namespace ZKVideoEngine
