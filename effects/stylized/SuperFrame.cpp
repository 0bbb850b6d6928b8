/*
 * Draws up to two pictures over the effect's area: a bordered frame cut into nine parts, and a
 * content picture placed in the hole the margins and insets leave. Settings come from an inline
 * row or from per-frame tables; prepareForFrame copies the tables' values into the current fields,
 * which the drawing code reads. drawSelf looks up both pictures, sizes the frame, sets the
 * viewport and then draws in the chosen order, both through drawList and one shared vertex buffer.
 * Geometry is worked out in full-size layer pixels with y growing downward, and drawList converts
 * it to preview size at the last step. The input is drawn only if one of the two ids names the
 * effect's own layer.
 */
#include "effects/stylized/SuperFrame.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/EffectJson.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kName[] = "VE_Super_Frame";

// Positions arrive in pixels from the top left corner and are turned into coordinates centred on
// the viewport with y upward, which the projection expects. A flip of 1 keeps v as it is; a flip
// of -1 gives 1 - v, so 0.2 becomes 0.8.
const char kVertex[] = R"(attribute vec3 position;
attribute vec3 inCoords;
uniform vec2 viewPort;
uniform mat4 uxform;
uniform lowp float flip;
varying vec2 uv;
void main() {
    vec2 v = vec2(position.x - viewPort.x * 0.5, viewPort.y * 0.5 - position.y);
    gl_Position = uxform * vec4(v, 0.0, 1.0);
    uv = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));
})";

// The pictures carry straight alpha; they are drawn premultiplied over.
const char kFragment[] = R"(varying vec2 uv;
uniform sampler2D tex;
void main() {
    vec4 c = texture2D(tex, uv);
    gl_FragColor = vec4(c.rgb * c.a, c.a);
})";

// The integer part when x lies within a thousandth above it.
float snap(float x) {
    // Rounding can leave a count just above a whole number, and the ceil taken later would then
    // add a sliver of a tile. So 4.0005 becomes 4, while 4.3 stays as it is.
    const float i = std::trunc(x);
    return x - i < 0.001f ? i : x;
}

// A picture with a zero side yields 0 here instead of dividing by zero.
float ratio(float a, float b) {
    return b != 0 ? a / b : 0;
}

using EffectJson::readInteger;
// The four numbers land in x, y, z, w as top, bottom, left, right, the order mMargin and mInset
// use. Anything but an array is refused and leaves out untouched.
bool readEdges(const rapidjson::Value& v, Vec4& out) {
    if (!v.IsArray()) return false;
    out = Vec4(Json::floatAt(v, 0, 0), Json::floatAt(v, 1, 0), Json::floatAt(v, 2, 0), Json::floatAt(v, 3, 0));
    return true;
}

} // namespace

// The list only grows, so vertices may be written in any order and an existing list keeps its
// length. Six floats make a stride of 24 bytes with the texture coordinates at byte 12; drawList's
// attribute setup relies on both numbers.
void DeSet2DBufferVertex(std::vector<float>& vertices, size_t index, const Vec2& position, const Vec2& uv) {
    if (vertices.size() < (index + 1) * 6) vertices.resize((index + 1) * 6, 0);
    float* v = &vertices[index * 6];
    v[0] = position.x, v[1] = position.y, v[2] = 1, v[3] = uv.x, v[4] = uv.y, v[5] = 1;
}

// Each table starts with one entry, so a data file that lacks a table still has a value for it.
// The frame scale kind starts at 1 here and at 3 in the current field, but kinds up to 3 all draw
// stretched.
SuperFrame::SuperFrame(RenderLayer* layer)
    : RenderEffect(layer), mProgram([] { return ShaderSource{kVertex, kFragment}; }) {
    mFrameScaleKinds.values = {1};
    mContentScaleKinds.values = {1};
    mContentOrders.values = {1};
    mMargins.values = {Vec4()};
    mInsets.values = {Vec4()};
}

// The vertex buffer is left out on purpose: the copy starts with 0 and makes its own at its first
// draw. Sharing the name would have both destructors delete the same buffer. The program is
// likewise built anew, and the viewport is set at each draw.
SuperFrame::SuperFrame(const SuperFrame& other)
    : RenderEffect(other), mAnimated(other.mAnimated), mFrameId(other.mFrameId), mContentId(other.mContentId),
      mFrameScaleKinds(other.mFrameScaleKinds), mContentScaleKinds(other.mContentScaleKinds),
      mContentOrders(other.mContentOrders), mMargins(other.mMargins), mInsets(other.mInsets),
      mFrameScaleKind(other.mFrameScaleKind), mContentOrder(other.mContentOrder),
      mContentScaleKind(other.mContentScaleKind), mProgram([] { return ShaderSource{kVertex, kFragment}; }) {
    std::copy(other.mMargin, other.mMargin + 4, mMargin);
    std::copy(other.mInset, other.mInset + 4, mInset);
}

SuperFrame::~SuperFrame() {
    if (mVertexBuffer) Driver::GL()->glDeleteBuffers(1, &mVertexBuffer);
}

void SuperFrame::setLayout(int frameScaleKind, const int margin[4]) {
    mFrameScaleKind = frameScaleKind;
    std::copy(margin, margin + 4, mMargin);
    clampCurrent();
}

// Brings all eight current values into range, so -5 becomes 0 and 20000 becomes 16384, and logs
// once per call however many values changed.
void SuperFrame::clampCurrent() {
    bool clamped = false;
    for (int* v : {mMargin, mInset}) {
        for (int k = 0; k < 4; ++k) {
            const int c = std::min(std::max(v[k], 0), kMaxMargin);
            clamped |= c != v[k];
            v[k] = c;
        }
    }
    if (clamped) androidLogW("Effect %s: margins and insets are kept within 0 .. %d pixels", kName, kMaxMargin);
}

void SuperFrame::loadFromJson(const rapidjson::Value& value, Config* config) {
    // Cleared first, so loading an inline row after a data file stops prepareForFrame from
    // overwriting the row with table values.
    mAnimated = false;
    const rapidjson::Value* data = Json::member(value, "data");
    // Values that cannot be read from the row fall back to the current ones.
    if (EffectJson::inlineRow(data, kName, 13)) {
        const rapidjson::Value& a = *data;
        mFrameScaleKind = Json::intAt(a, 0, mFrameScaleKind);
        mFrameId = Json::stringAt(a, 1, mFrameId);
        mContentId = Json::stringAt(a, 2, mContentId);
        for (int k = 0; k < 4; ++k) mMargin[k] = Json::intAt(a, 3 + k, mMargin[k]);
        mContentScaleKind = Json::intAt(a, 7, mContentScaleKind);
        for (int k = 0; k < 4; ++k) mInset[k] = Json::intAt(a, 8 + k, mInset[k]);
        mContentOrder = Json::intAt(a, 12, mContentOrder);
        clampCurrent();
        return;
    }
    rapidjson::Document doc;
    // The tests run from left to right: the string is read only once data is known to be one, and
    // the file only once there is a config to locate it.
    if (!data || !data->IsString() || !config ||
        !Json::readDataFile(config->dataFile(std::string(data->GetString(), data->GetStringLength())), doc) ||
        !doc.IsObject()) {
        androidLogW("Effect %s: data is neither a row nor a data file of tables; the frame keeps its defaults", kName);
        return;
    }
    mAnimated = true;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        // The two ids are plain strings, so they are matched before the test that skips every
        // value that is not a table object.
        if (key == "frame_id") Json::takeString(v, mFrameId);
        else if (key == "content_id") Json::takeString(v, mContentId);
        else if (!v.IsObject()) continue;
        else if (key == "f_scale_t") mFrameScaleKinds.load(v, readInteger);
        else if (key == "c_scale_t") mContentScaleKinds.load(v, readInteger);
        else if (key == "c_order") mContentOrders.load(v, readInteger);
        else if (key == "margin") mMargins.load(v, readEdges);
        else if (key == "c_inset") mInsets.load(v, readEdges);
    }
}

// Has to run before drawSelf for table values to take effect. A table that gives no value for the
// frame leaves the previous one in place. An inline row skips all this and keeps what loadFromJson
// stored.
void SuperFrame::prepareForFrame(const TimeUnit& time) {
    if (mAnimated) {
        const int64_t f = time.frame(false);
        if (const int* v = mFrameScaleKinds.at(f)) mFrameScaleKind = *v;
        if (const int* v = mContentScaleKinds.at(f)) mContentScaleKind = *v;
        if (const int* v = mContentOrders.at(f)) mContentOrder = *v;
        // The limit is applied while the value is still a float, because converting a float beyond
        // the range of int is undefined. The cast drops the fraction, so 12.7 becomes 12; negative
        // values are raised to 0 in the loop that follows.
        auto edges = [](const Vec4& e, int out[4]) {
            const float c[4] = {e.x, e.y, e.z, e.w};
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<int>(std::max(std::min(c[k], float(kMaxMargin)), -float(kMaxMargin)));
        };
        if (const Vec4* v = mMargins.at(f)) edges(*v, mMargin);
        if (const Vec4* v = mInsets.at(f)) edges(*v, mInset);
        for (int* v : {mMargin, mInset})
            for (int k = 0; k < 4; ++k) v[k] = std::max(v[k], 0);
    }
    RenderEffect::prepareForFrame(time);
}

// The type bit is tested before the static_cast, which does no check of its own. Callers must
// handle null, which covers an empty or unknown id, a missing parent or composition, and a layer
// of another type.
RenderAVLayer* SuperFrame::layerById(const std::string& id) const {
    RenderLayer* layer = parent();
    // An empty id names no layer (every layer without an id would match it).
    if (id.empty() || !layer || !layer->parentComp()) return nullptr;
    RenderLayer* found = layer->parentComp()->layer(id);
    if (!found || !(found->layerType() & RenderLayer::kTypeAV)) return nullptr;
    return static_cast<RenderAVLayer*>(found);
}

// One picture found is enough, since drawSelf draws each of the two independently.
bool SuperFrame::isValid() {
    return layerById(mContentId) || layerById(mFrameId);
}

// The effect's own layer is passed over because its picture reaches drawSelf as the input. Only
// layers visible at this time are asked, the same condition under which drawSelf fetches them.
void SuperFrame::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    for (const std::string* id : {&mFrameId, &mContentId}) {
        RenderAVLayer* layer = layerById(*id);
        if (layer && layer != parent() && layer->visibleAt(time)) layer->generateSourceTime(time, times);
    }
}

// Builds one triangle strip: the centre first, then the bottom, top, right and left edges, with
// the corners formed where the edges join. Every jump between parts repeats vertices, so the
// triangles in between have no area. rect is in layer pixels and frameSize in pixels of the frame
// picture.
void SuperFrame::calculateVertexAndTextureCoords(const Rect& rect, const Vec2i& frameSize, std::vector<float>& out) const {
    const float W = static_cast<float>(frameSize.x), H = static_cast<float>(frameSize.y);
    const float x = rect.getLeft(), y = rect.getTop(), w = rect.getSize().x, h = rect.getSize().y;
    const float mt = static_cast<float>(mMargin[0]), mb = static_cast<float>(mMargin[1]);
    const float ml = static_cast<float>(mMargin[2]), mr = static_cast<float>(mMargin[3]);
    // Four lines each way cut both rectangle and picture into three by three parts. A margin spans
    // the same number of pixels in both, which keeps the corners unscaled. Row 0 is the top and
    // has v = 1.
    const float px[4] = {x, x + ml, x + w - mr, x + w}, tu[4] = {0, ratio(ml, W), 1 - ratio(mr, W), 1};
    const float py[4] = {y, y + mt, y + h - mb, y + h}, tv[4] = {1, 1 - ratio(mt, H), ratio(mb, H), 0};
    auto P = [&](int r, int c) { return Vec2(px[c], py[r]); };
    auto T = [&](int r, int c) { return Vec2(tu[c], tv[r]); };

    // cw and ch are the size of the picture's middle part, the tile that repeats. a and b are the
    // number of tiles that fit plus one, in other words the count of grid lines. With a picture
    // 100 wide, margins of 20 and a rectangle 240 wide, cw is 60 and a is 200 / 60 + 1 = 4.33. A
    // tile without size counts as a single one.
    float cw = W - ml - mr, ch = H - mt - mb;
    const float a = cw > 0 ? (w - ml - mr) / cw + 1 : 2;
    const float b = ch > 0 ? (h - mt - mb) / ch + 1 : 2;
    const int k = mFrameScaleKind;
    // Kinds up to 3 stretch, 4 repeats across only, 5 repeats down only, and higher kinds repeat
    // both ways. The direction that does not repeat keeps 2 lines, hence one tile.
    bool stretch = k <= 3 || (cw == 0 && ch == 0);
    float F = 2, E = 2;
    if (!stretch) {
        if (k == 5) {
            // With no room between top and bottom margins the centre shrinks to a row 0.0001 high
            // rather than vanishing. Two lines remain, so the grid and the vertex count stay
            // valid. Kind 4 does the same with its width.
            E = snap(b);
            if (E <= 1) ch = 0.0001f, E = 2;
        } else if (k == 4) {
            F = snap(a);
            if (F <= 1) cw = 0.0001f, F = 2;
        } else {
            E = snap(b);
            F = snap(a);
            // A side no longer than its margins has no tile to repeat: the
            // vertex count would not be positive. Too many repeats would
            // make a list without bound. Both draw stretched.
            if (E <= 1 || F <= 1 || E > kMaxRepeats || F > kMaxRepeats) stretch = true, E = F = 2;
        }
        // Kinds 4 and 5 have not met the repeat limit yet; it bounds the size of their vertex list
        // too.
        if (E > kMaxRepeats || F > kMaxRepeats) stretch = true, E = F = 2;
    }
    const int rows = static_cast<int>(std::ceil(E)), columns = static_cast<int>(std::ceil(F));
    std::vector<Vec2> G(static_cast<size_t>(rows) * columns);
    auto g = [&](int i, int j) -> Vec2& { return G[static_cast<size_t>(i) * columns + j]; };
    if (stretch) {
        g(0, 0) = P(1, 1), g(0, 1) = P(1, 2), g(1, 0) = P(2, 1), g(1, 1) = P(2, 2);
    } else {
        for (int i = 0; i < rows; ++i) {
            const float dy = (E - i < 1 || (i == 1 && k == 4)) ? h - mt - mb : i * ch;
            for (int j = 0; j < columns; ++j) {
                const float dx = (F - j < 1 || (j == 1 && k == 5)) ? w - ml - mr : j * cw;
                g(i, j) = P(1, 1) + Vec2(dx, dy);
            }
        }
    }
    const int TC = columns - 1, TR = rows - 1;
    const float uL = tu[1], uR = tu[2], vT = tv[1], vB = tv[2];
    const float fc = F - TC, fr = E - TR;
    // A cut tile shows only the matching part of the picture instead of a squeezed whole. In the
    // example fc is 0.33, so the last tile's u runs from 0.2 to 0.4 rather than to 0.8, which is
    // 20 of its 60 pixels.
    auto uFar = [&](int j) { return j == TC - 1 && fc < 1 ? uL + fc * (uR - uL) : uR; };
    auto vFar = [&](int i) { return i == TR - 1 && fr < 1 ? vT - fr * (vT - vB) : vB; };

    // This must equal the number of put calls below: too small and put drops vertices, too large
    // and zero vertices trail the strip. The 14 are the single vertices that join the parts. A
    // stretched frame takes 8 + 8 + 4 + 14 = 34; one row of four tiles takes 8 + 32 + 18 + 14 =
    // 72.
    const size_t D = stretch ? 4 : static_cast<size_t>(TR) * (4 * TC + 2);
    const size_t count = 8 * static_cast<size_t>(TR) + 8 * static_cast<size_t>(TC) + D + 14;
    out.assign(count * 6, 0);
    size_t n = 0;
    auto put = [&](const Vec2& p, const Vec2& t) {
        if (n < count) DeSet2DBufferVertex(out, n, p, t);
        ++n;
    };
    // 1. The centre.
    if (stretch) {
        put(P(1, 1), T(1, 1)), put(P(1, 2), T(1, 2)), put(P(2, 1), T(2, 1)), put(P(2, 2), T(2, 2));
    } else {
        // Each row opens and closes with a doubled vertex, so the strip returns to the left
        // without drawing anything visible. Neighbouring tiles share positions but not u, and the
        // triangles between them are empty, so u can jump back to uL.
        for (int i = 0; i < TR; ++i) {
            put(g(i, 0), Vec2(uL, vT));
            for (int j = 0; j < TC; ++j) {
                put(g(i, j), Vec2(uL, vT));
                put(g(i + 1, j), Vec2(uL, vFar(i)));
                put(g(i, j + 1), Vec2(uFar(j), vT));
                put(g(i + 1, j + 1), Vec2(uFar(j), vFar(i)));
            }
            put(g(i + 1, TC), Vec2(uFar(TC - 1), vFar(i)));
        }
    }
    // 2, 3. The bottom edge.
    put(P(2, 1), T(2, 1));
    // The edge uses the centre's column lines and u ranges, so its pattern stays in step with the
    // tiles above. In a stretched frame, the P(3, 3) that follows this loop closes one half of the
    // bottom right corner.
    for (int j = 0; j < TC; ++j) {
        put(g(TR, j), Vec2(uL, vB));
        put(Vec2(g(TR, j).x, y + h), Vec2(uL, 0));
        put(g(TR, j + 1), Vec2(uFar(j), vB));
        put(Vec2(g(TR, j + 1).x, y + h), Vec2(uFar(j), 0));
    }
    // 4, 5. The top edge.
    put(P(3, 3), T(3, 3)), put(P(3, 3), T(3, 3)), put(P(0, 1), T(0, 1));
    // Works like the bottom edge, with v from 1 down to vT. The P(0, 3) and P(1, 3) put after it
    // extend the strip over the whole top right corner.
    for (int j = 0; j < TC; ++j) {
        put(Vec2(g(0, j).x, y), Vec2(uL, 1));
        put(g(0, j), Vec2(uL, vT));
        put(Vec2(g(0, j + 1).x, y), Vec2(uFar(j), 1));
        put(g(0, j + 1), Vec2(uFar(j), vT));
    }
    // 6, 7. The right edge.
    put(P(0, 3), T(0, 3)), put(P(1, 3), T(1, 3)), put(P(1, 3), T(1, 3));
    // In a stretched frame this ends on P(2, 2) and P(2, 3), and the next P(3, 3) supplies the
    // other half of the bottom right corner.
    for (int i = 0; i < TR; ++i) {
        put(g(i, TC), Vec2(uR, vT));
        put(Vec2(x + w, g(i, TC).y), Vec2(1, vT));
        put(g(i + 1, TC), Vec2(uR, vFar(i)));
        put(Vec2(x + w, g(i + 1, TC).y), Vec2(1, vFar(i)));
    }
    // 8, 9, 10. The left edge.
    put(P(3, 3), T(3, 3)), put(P(3, 3), T(3, 3)), put(P(0, 0), T(0, 0)), put(P(0, 0), T(0, 0)), put(P(0, 1), T(0, 1));
    // The P(0, 0) and P(0, 1) put just before join the first two vertices here to cover the top
    // left corner.
    for (int i = 0; i < TR; ++i) {
        put(Vec2(x, g(i, 0).y), Vec2(0, vT));
        put(g(i, 0), Vec2(uL, vT));
        put(Vec2(x, g(i + 1, 0).y), Vec2(0, vFar(i)));
        put(g(i + 1, 0), Vec2(uL, vFar(i)));
    }
    // Carries the left edge on downward to cover the bottom left corner.
    put(P(3, 0), T(3, 0)), put(P(3, 1), T(3, 1));
}

// Scales the positions in the caller's list in place, so a list can be drawn only once; the
// texture coordinates are fractions and stay as they are. mViewport must be set beforehand, since
// the projection is taken from it.
void SuperFrame::drawList(GLTexture texture, std::vector<float>& vertices, const Vec2i& layerSize) {
    RenderManager* renderer = manager();
    const RenderSettings* settings = renderer ? renderer->getSettings() : nullptr;
    if (settings) {
        for (size_t i = 0; i + 5 < vertices.size(); i += 6) {
            vertices[i] = settings->convertByResolutionRatio(vertices[i]);
            vertices[i + 1] = settings->convertByResolutionRatio(vertices[i + 1]);
        }
    }
    const Vec2i view = settings ? settings->convertByResolutionRatio(layerSize) : layerSize;
    OpenGLSuite* gl = Driver::GL();
    drawProgram(mProgram, {{"tex", texture.id}},
                [&](GLShader& shader) {
                    shader.setUniform1f("flip", texture.flipped ? -1.0f : 1.0f);
                    shader.setUniform2f("viewPort", static_cast<float>(view.x), static_cast<float>(view.y));
                    shader.setUniformMatrix4f("uxform", &mProjection.of(mViewport), 1);
                },
                [&](GLShader& shader) {
                    // The buffer must be bound before the attributes are set, because their
                    // pointers then count as byte offsets into it.
                    gl->glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
                    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                                     vertices.data(), GL_STATIC_DRAW);
                    shader.setAttribute3fv(0, nullptr, 24);
                    shader.setAttribute3fv(1, reinterpret_cast<const float*>(12), 24);
                    gl->glEnable(GL_BLEND);
                    // Matches the fragment stage, which already multiplies colour by alpha.
                    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 6));
                    gl->glDisable(GL_BLEND);
                });
}

void SuperFrame::drawFrame(GLTexture texture, const Vec2i& layerSize, const Rect& frameRect, const Vec2i& frameSize) {
    std::vector<float> vertices;
    calculateVertexAndTextureCoords(frameRect, frameSize, vertices);
    drawList(texture, vertices, layerSize);
}

// The hole is measured from the layer, not from the frame's rectangle. Nothing is drawn if the
// picture or the hole has no area, which also keeps the divisions below valid.
void SuperFrame::drawContent(GLTexture texture, const Vec2i& L, const Vec2i& contentSize) {
    const float ml = float(mMargin[2]), mr = float(mMargin[3]), mt = float(mMargin[0]), mb = float(mMargin[1]);
    const float il = float(mInset[2]), ir = float(mInset[3]), it = float(mInset[0]), ib = float(mInset[1]);
    const float rx = ml + il, ry = mt + it, rw = L.x - ml - il - ir - mr, rh = L.y - mt - it - ib - mb;
    const float cw = static_cast<float>(contentSize.x), ch = static_cast<float>(contentSize.y);
    if (cw <= 0 || ch <= 0 || rw <= 0 || rh <= 0) return;
    float x0 = rx, y0 = ry, x1 = rx + rw, y1 = ry + rh, u0 = 0, u1 = 1, vTop = 1, vBottom = 0;
    switch (mContentScaleKind) {
    case 1: { // fill: cut equally on both sides
        // The larger scale covers the hole and the surplus is cut through the texture coordinates.
        // A 100 x 100 picture in a 200 x 100 hole gets s = 2 and dv = 0.25, so v runs from 0.75 to
        // 0.25 over the full hole.
        const float s = std::max(rw / cw, rh / ch);
        const float du = (1 - rw / (s * cw)) * 0.5f, dv = (1 - rh / (s * ch)) * 0.5f;
        u0 = du, u1 = 1 - du, vTop = 1 - dv, vBottom = dv;
        break;
    }
    case 2: { // fit: centred
        // The smaller scale keeps the whole picture visible. The same 100 x 100 picture gets s = 1
        // and ox = 50, leaving 50 pixels free on either side.
        const double s = std::min(rw / cw, rh / ch);
        const double ox = (rw - s * cw) * 0.5, oy = (rh - s * ch) * 0.5;
        x0 = static_cast<float>(rx + ox), y0 = static_cast<float>(ry + oy);
        x1 = static_cast<float>(x0 + s * cw), y1 = static_cast<float>(y0 + s * ch);
        break;
    }
    case 3:
        break;
    default:
        return;
    }
    std::vector<float> vertices;
    // Top left, top right, bottom left, bottom right: the order a strip needs to form a rectangle.
    DeSet2DBufferVertex(vertices, 0, Vec2(x0, y0), Vec2(u0, vTop));
    DeSet2DBufferVertex(vertices, 1, Vec2(x1, y0), Vec2(u1, vTop));
    DeSet2DBufferVertex(vertices, 2, Vec2(x0, y1), Vec2(u0, vBottom));
    DeSet2DBufferVertex(vertices, 3, Vec2(x1, y1), Vec2(u1, vBottom));
    drawList(texture, vertices, L);
}

void SuperFrame::drawSelf(GLTexture input, const TimeUnit& time) {
    RenderLayer* layer = parent();
    if (!layer) return;
    OpenGLSuite* gl = Driver::GL();
    // Made at the first draw and kept for later ones; drawList refills it each time.
    if (mVertexBuffer == 0) gl->glGenBuffers(1, &mVertexBuffer);
    const Vec2i L = layer->layerSizeExtendData().size;
    const Vec2i V = manager() ? manager()->getSettings()->convertByResolutionRatio(L) : L;
    // Leaves an empty texture and a zero size when the effect is standalone, the id finds no
    // usable layer, or that layer is not visible now. Another layer is prepared for this time
    // before its picture is taken; the effect's own layer supplies the input.
    auto picture = [&](const std::string& id, GLTexture& texture, Vec2i& size) {
        texture = GLTexture();
        size = Vec2i();
        if (isStandalone()) return;
        RenderAVLayer* source = layerById(id);
        if (!source) return;
        if (source == layer) {
            texture = input;
            size = L;
        } else if (source->visibleAt(time)) {
            source->prepareForFrame(time);
            texture = source->getPureSourceTexture();
            size = Vec2i(source->width(false), source->height(false));
        }
    };
    GLTexture frame, content;
    Vec2i frameSize, contentSize;
    picture(mFrameId, frame, frameSize);
    picture(mContentId, content, contentSize);
    Rect frameRect(0, 0, static_cast<float>(L.x), static_cast<float>(L.y));
    const float ml = float(mMargin[2]), mr = float(mMargin[3]), mt = float(mMargin[0]), mb = float(mMargin[1]);
    const float il = float(mInset[2]), ir = float(mInset[3]), it = float(mInset[0]), ib = float(mInset[1]);
    // For a fitted content picture the frame shrinks to hug it, using the same scale and centring
    // as drawContent so that the hole and picture line up. On a 400 x 300 layer with margins of 20
    // and no insets, a 100 x 100 picture gets s = 2.6 and the frame becomes 300 x 300 at (50, 0).
    // Without a content size the frame covers the layer.
    if (mContentScaleKind == 2 && contentSize.x > 0 && contentSize.y > 0) {
        const float ax = L.x - ml - il - ir - mr, ay = L.y - mt - it - ib - mb;
        const float s = std::min(ax / contentSize.x, ay / contentSize.y);
        frameRect = Rect((ax - s * contentSize.x) * 0.5f, (ay - s * contentSize.y) * 0.5f,
                         s * contentSize.x + ml + il + ir + mr, s * contentSize.y + mt + it + ib + mb);
    }
    mViewport = V;
    // Pictures that are not there (id 0) are not drawn.
    auto drawTheFrame = [&] {
        if (frame.id) drawFrame(frame, L, frameRect, frameSize);
    };
    auto drawTheContent = [&] {
        if (content.id) drawContent(content, L, contentSize);
    };
    // What is drawn second lies on top: the content for order 1, the frame for order 2. Any other
    // value draws neither.
    if (mContentOrder == 1) {
        drawTheFrame();
        drawTheContent();
    } else if (mContentOrder == 2) {
        drawTheContent();
        drawTheFrame();
    }
}

} // namespace Core
} // namespace ZKVideoEngine
