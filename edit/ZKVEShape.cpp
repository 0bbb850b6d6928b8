/*
 * Keeps a list of heap-allocated contours and draws into the newest one. moveTo appends a contour
 * and makes it current; the line, curve and close calls act on that one, and the figure builders
 * are sequences of these calls. Assignment and destruction free the contours through clear(), so
 * pointers handed out earlier do not outlive it.
 */
#include "edit/ZKVEShape.h"

#include <algorithm>
#include <cmath>

namespace ZKEdit {

struct ZKShapeInternalData {
    // Borrowed from paths, or null; it must be reset when the paths are deleted.
    ZKVESegmentPath* current = nullptr;
    std::vector<ZKVESegmentPath*> paths;
};

ZKVEShape::ZKVEShape() : mData(new ZKShapeInternalData()) {}

ZKVEShape::ZKVEShape(const ZKVEShape& other) : mData(new ZKShapeInternalData()) { copyFrom(other); }

ZKVEShape& ZKVEShape::operator=(const ZKVEShape& other) {
    // Without this test, clear() would delete the very paths about to be copied.
    if (this == &other) return *this;
    clear();
    copyFrom(other);
    return *this;
}

ZKVEShape::~ZKVEShape() {
    clear();
    delete mData;
}

void ZKVEShape::copyFrom(const ZKVEShape& other) {
    for (const ZKVESegmentPath* path : other.mData->paths) mData->paths.push_back(new ZKVESegmentPath(*path));
    // moveTo appends the path it makes current, so a current path is the last in the list and the
    // copy's own last path takes its role.
    if (other.mData->current != nullptr && !mData->paths.empty()) mData->current = mData->paths.back();
}

void ZKVEShape::clear() {
    for (ZKVESegmentPath* path : mData->paths) delete path;
    mData->paths.clear();
    mData->current = nullptr;
}

void ZKVEShape::moveTo(float x, float y) {
    ZKVESegmentPath* path = new ZKVESegmentPath();
    // A point that is not finite is refused and leaves this path empty. It still becomes current,
    // so later drawing calls are ignored instead of extending the path before it.
    path->moveTo(x, y);
    mData->paths.push_back(path);
    mData->current = path;
}

void ZKVEShape::lineTo(float x, float y) {
    if (mData->current == nullptr || mData->current->empty()) return;
    mData->current->lineTo(x, y);
}

void ZKVEShape::bezierTo(float cx, float cy, float x, float y) {
    if (mData->current == nullptr || mData->current->empty()) return;
    mData->current->bezierTo(cx, cy, x, y);
}

void ZKVEShape::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (mData->current == nullptr || mData->current->empty()) return;
    mData->current->bezierTo(c1x, c1y, c2x, c2y, x, y);
}

ZKVEShape& ZKVEShape::closePath() {
    if (mData->current != nullptr && mData->current->points().size() >= 2) mData->current->closePath(true);
    return *this;
}

ZKVESegmentPath* ZKVEShape::rect(float x, float y, float w, float h) {
    moveTo(x, y);
    lineTo(x, y + h);
    lineTo(x + w, y + h);
    // Four points are enough: the side back to (x, y) comes from the closed flag.
    lineTo(x + w, y);
    closePath();
    return mData->current;
}

ZKVESegmentPath* ZKVEShape::roundRect(float x, float y, float w, float h, float r) {
    if (r < kRoundRectThreshold) return rect(x, y, w, h);
    // The radius is limited on each axis to half the side, and takes the side's sign so that a
    // negative size still rounds inward. With w = 100, h = 20 and r = 30, rx is 30 and ry is 10.
    const float rx = (w >= 0 ? 1.f : -1.f) * std::min(std::fabs(w) / 2, r);
    const float ry = (h >= 0 ? 1.f : -1.f) * std::min(std::fabs(h) / 2, r);
    const float k = kOneMinusKappa;
    moveTo(x + rx, y);
    // Control points are measured from the corner, hence the complement: with rx = 10 one lies
    // 4.48 from the corner, which is 5.52 from the arc's end.
    bezierTo(x + rx * k, y, x, y + ry * k, x, y + ry);
    lineTo(x, y + h - ry);
    bezierTo(x, y + h - ry * k, x + rx * k, y + h, x + rx, y + h);
    lineTo(x + w - rx, y + h);
    bezierTo(x + w - rx * k, y + h, x + w, y + h - ry * k, x + w, y + h - ry);
    lineTo(x + w, y + ry);
    bezierTo(x + w, y + ry * k, x + w - rx * k, y, x + w - rx, y);
    closePath();
    return mData->current;
}

ZKVESegmentPath* ZKVEShape::ellipse(float cx, float cy, float rx, float ry) {
    const float k = kKappa;
    moveTo(cx - rx, cy);
    // For centre (0, 0) and radii of 10, this curve runs from (-10, 0) to (0, 10) with control
    // points (-10, 5.52) and (-5.52, 10). The fourth curve ends on the start, so the contour has
    // five points.
    bezierTo(cx - rx, cy + ry * k, cx - rx * k, cy + ry, cx, cy + ry);
    bezierTo(cx + rx * k, cy + ry, cx + rx, cy + ry * k, cx + rx, cy);
    bezierTo(cx + rx, cy - ry * k, cx + rx * k, cy - ry, cx, cy - ry);
    bezierTo(cx - rx * k, cy - ry, cx - rx, cy - ry * k, cx - rx, cy);
    closePath();
    return mData->current;
}

ZKVESegmentPath* ZKVEShape::circle(float cx, float cy, float r) { return ellipse(cx, cy, r, r); }

void ZKVEShape::applyTransform(const ZKVEAffine& transform) {
    for (ZKVESegmentPath* path : mData->paths) path->applyTransform(transform);
}

void ZKVEShape::scale(float sx, float sy) {
    for (ZKVESegmentPath* path : mData->paths) path->scale(sx, sy);
}

void ZKVEShape::translate(float dx, float dy) {
    for (ZKVESegmentPath* path : mData->paths) path->translate(dx, dy);
}

void ZKVEShape::rotate(float degrees) {
    for (ZKVESegmentPath* path : mData->paths) path->rotate(degrees);
}

// Copies the list of pointers, not the paths: edits made through them change this shape.
std::vector<ZKVESegmentPath*> ZKVEShape::segments() const { return mData->paths; }

} // namespace ZKEdit
