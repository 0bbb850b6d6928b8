/*
 * Stores a 4×4 float matrix and provides its element access, sums, products and inversion. The sum
 * and product operators and their in-place forms funnel into static three-argument functions that
 * accept an operand as their output. The determinant and the inverse share a helper that copies
 * the matrix into doubles and works out its 2×2 minors once. An object holds nothing but its
 * sixteen floats, so calls depend on one another only through those values.
 */
#include "core/Mat4.h"

#include <cmath>
#include <cstring>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

Mat4::Mat4(bool identity) {
    if (identity) {
        std::memcpy(m, kIdentity, sizeof(m));
    } else {
        std::memset(m, 0, sizeof(m));
    }
}

Mat4::Mat4(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7,
           float p8, float p9, float p10, float p11, float p12, float p13, float p14, float p15,
           bool columnMajor) {
    const float p[16] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15};
    *this = Mat4(p, columnMajor);
}

Mat4::Mat4(const float* a, bool columnMajor) {
    if (a == nullptr) {
        std::memcpy(m, kIdentity, sizeof(m));
        return;
    }
    // With columnMajor false, a[1] (row 0, column 1) goes to m[4] and a[7] (row 1, column 3) goes
    // to m[13].
    for (int i = 0; i < 16; ++i) {
        // Row by row, argument i is row i / 4 and column i % 4.
        m[columnMajor ? i : (i % 4) * 4 + i / 4] = a[i];
    }
}

Mat4::Mat4(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d, bool rows) {
    const Vec4* v[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i) {
        if (rows) {
            setRow(i, *v[i]);
        } else {
            setColumn(i, *v[i]);
        }
    }
}

Mat4& Mat4::set(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7,
                float p8, float p9, float p10, float p11, float p12, float p13, float p14, float p15) {
    *this = Mat4(p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, false);
    return *this;
}

Mat4& Mat4::setZero() {
    std::memset(m, 0, sizeof(m));
    return *this;
}

Mat4& Mat4::setIdentity() {
    std::memcpy(m, kIdentity, sizeof(m));
    return *this;
}

Mat4 Mat4::identity() {
    return Mat4(true);
}

// A row's elements lie four floats apart, one in each column: row 1 is m[1], m[5], m[9], m[13].
// The index must be 0 to 3, here and in the three accessors that follow.
Mat4& Mat4::setRow(int i, const Vec4& v) {
    m[i] = v.x;
    m[i + 4] = v.y;
    m[i + 8] = v.z;
    m[i + 12] = v.w;
    return *this;
}

Vec4 Mat4::getRow(int i) const {
    return Vec4(m[i], m[i + 4], m[i + 8], m[i + 12]);
}

Mat4& Mat4::setColumn(int i, const Vec4& v) {
    m[4 * i] = v.x;
    m[4 * i + 1] = v.y;
    m[4 * i + 2] = v.z;
    m[4 * i + 3] = v.w;
    return *this;
}

Vec4 Mat4::getColumn(int i) const {
    return Vec4(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
}

Mat4& Mat4::setTranspose() {
    transpose(*this);
    return *this;
}

// The scratch array is needed because setTranspose passes the matrix as its own output: writing
// directly would replace m[4] with m[1] before m[4] had been read.
void Mat4::transpose(Mat4& out) const {
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) t[4 * r + c] = m[4 * c + r];
    }
    std::memcpy(out.m, t, sizeof(t));
}

bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i) {
        // The negated <= makes a NaN difference count as unequal, where a plain > would let it
        // pass. The tolerance is absolute, so it does not grow with large translations.
        if (!(std::fabs(m[i] - o.m[i]) <= 1e-6f)) return false;
    }
    return true;
}

// m02 and m12 go to the translation slots m[12] and m[13], not to the z column, so they shift a
// point whatever its z is. The z row and column stay those of the identity.
Mat4& Mat4::setWithAffine(const Affine& a) {
    setIdentity();
    m[0] = a.m00;
    m[4] = a.m01;
    m[12] = a.m02;
    m[1] = a.m10;
    m[5] = a.m11;
    m[13] = a.m12;
    return *this;
}

// Reads back the six elements that setWithAffine writes; z terms and the projective row are
// dropped.
Affine Mat4::getAffine() const {
    Affine a(true);
    a.m00 = m[0];
    a.m01 = m[4];
    a.m02 = m[12];
    a.m10 = m[1];
    a.m11 = m[5];
    a.m12 = m[13];
    return a;
}

Mat4& Mat4::position(const Vec3& v) {
    m[12] = v.x;
    m[13] = v.y;
    m[14] = v.z;
    return *this;
}

Mat4 Mat4::operator+(const Mat4& o) const {
    Mat4 r(false);
    add(*this, o, r);
    return r;
}

Mat4 Mat4::operator-(const Mat4& o) const {
    Mat4 r(false);
    subtract(*this, o, r);
    return r;
}

Mat4 Mat4::operator*(float f) const {
    Mat4 r(false);
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] * f;
    return r;
}

Mat4& Mat4::add(const Mat4& o) {
    add(*this, o, *this);
    return *this;
}

Mat4& Mat4::subtract(const Mat4& o) {
    subtract(*this, o, *this);
    return *this;
}

// Element i is read from both operands before it is written, so out may be a or b without the
// scratch array that mult needs.
void Mat4::add(const Mat4& a, const Mat4& b, Mat4& out) {
    for (int i = 0; i < 16; ++i) out.m[i] = a.m[i] + b.m[i];
}

void Mat4::subtract(const Mat4& a, const Mat4& b, Mat4& out) {
    for (int i = 0; i < 16; ++i) out.m[i] = a.m[i] - b.m[i];
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r(false);
    mult(*this, o, r);
    return r;
}

Mat4& Mat4::mult(const Mat4& o) {
    mult(*this, o, *this);
    return *this;
}

// Column c of the result is a applied to column c of b. For two translations of 3 and 5 along x,
// t[12] = 1·5 + 3·1 = 8.
void Mat4::mult(const Mat4& a, const Mat4& b, Mat4& out) {
    // Into a scratch array first: out may be a or b.
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            t[4 * c + r] = a.m[r] * b.m[4 * c] + a.m[4 + r] * b.m[4 * c + 1] +
                           a.m[8 + r] * b.m[4 * c + 2] + a.m[12 + r] * b.m[4 * c + 3];
        }
    }
    std::memcpy(out.m, t, sizeof(t));
}

Vec4 Mat4::operator*(const Vec4& v) const {
    return Vec4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

Vec4 Mat4::mult(const Vec4& v) const {
    return *this * v;
}

// Takes w as 1 and leaves out the projective row, so a perspective matrix needs multAndProject
// instead.
Vec3 Mat4::operator*(const Vec3& v) const {
    return Vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12],
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

Vec3 Mat4::mult(const Vec3& v) const {
    return *this * v;
}

// Works out w separately because the Vec3 product discards it. After setPerspective w is -z, so a
// point at z = -2 is divided by 2.
Vec3 Mat4::multAndProject(const Vec3& v) const {
    const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
    return (*this * v) / w;
}

// Leaving out m[12..14] suits directions and offsets, which must turn and scale but not move.
Vec3 Mat4::multWithoutTranslate(const Vec3& v) const {
    return Vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z,
                m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

namespace {

// The 2×2 minors of the top two and the bottom two rows, shared by the
// determinant and the adjugate. Double precision keeps the inverse of a
// badly scaled matrix usable.
struct Minors {
    // Copied out row first, so the formulas below use ordinary row and column indexes and never
    // touch the source again.
    double a[4][4];  // a[r][c]
    double s[6];
    double c[6];
    double det;

    explicit Minors(const float* m) {
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) a[r][col] = m[4 * col + r];
        }
        // s[0..5] take the column pairs 01, 02, 03, 12, 13, 23 from rows 0 and 1; c[0..5] take the
        // same pairs from rows 2 and 3. The indexes must stay in step, since the determinant and
        // getInverse rely on them.
        s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
        s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
        s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
        s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
        s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
        s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
        c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
        c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
        c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
        c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
        c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
        c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
        // Each top minor meets the bottom minor of the two other columns, with alternating sign by
        // position. For a diagonal of 2, 3, 4, 5 only s[0]·c[5] = 6·20 = 120 remains.
        det = s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};

} // namespace

// Narrowing to float can turn a very small determinant into 0 here while getInverse, which tests
// the double, still succeeds.
float Mat4::determinant() const {
    return float(Minors(m).det);
}

bool Mat4::getInverse(Mat4& out) const {
    const Minors k(m);
    // out is overwritten on failure too, so when it is this matrix the original values are gone.
    if (k.det == 0) {
        out.setIdentity();
        return false;
    }
    const double (&a)[4][4] = k.a;
    const double* s = k.s;
    const double* c = k.c;
    double inv[4][4];
    // inv first holds the adjugate; the division by the determinant comes in the final loop. For a
    // diagonal of 2, 3, 4, 5, inv[0][0] = 3·20 = 60, and 60 / 120 = 0.5, the inverse of 2.
    inv[0][0] = a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3];
    inv[0][1] = -a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3];
    inv[0][2] = a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3];
    inv[0][3] = -a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3];
    inv[1][0] = -a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1];
    inv[1][1] = a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1];
    inv[1][2] = -a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1];
    inv[1][3] = a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1];
    inv[2][0] = a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0];
    inv[2][1] = -a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0];
    inv[2][2] = a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0];
    inv[2][3] = -a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0];
    inv[3][0] = -a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0];
    inv[3][1] = a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0];
    inv[3][2] = -a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0];
    inv[3][3] = a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0];
    // out may be this: everything above was read from the minors' copy.
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) out.m[4 * col + r] = float(inv[r][col] / k.det);
    }
    return true;
}

// Takes the longest of the three basis columns, comparing squares so that one root is enough. A
// scale of (2, -5, 3) gives squares 4, 25, 9 and returns 5: the sign is lost, and translation
// plays no part.
float Mat4::getMaxScaleOnAxis() const {
    const float sx = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    const float sy = m[4] * m[4] + m[5] * m[5] + m[6] * m[6];
    const float sz = m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
    float best = sx > sy ? sx : sy;
    if (sz > best) best = sz;
    return std::sqrt(best);
}

} // namespace Core
} // namespace ZKVideoEngine
