/*
 * Gives the value types that positions, turns and transforms are computed with, and the float
 * helpers around them. A position, a Quaternion and a scale go into Matrix4x4::TRS, matrices
 * multiply to chain spaces, and SplitPlane takes the plane part of one apart again. Nothing here
 * holds shared state, so calls depend only on their arguments. Quaternions are expected to have
 * unit length, which the functions that use them do not check.
 */
#pragma once
// Small vector, quaternion and matrix types for a 2D world kept in three components.
#include <algorithm>
#include <cmath>

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  // Compares the components exactly, with no tolerance, so two results that differ by rounding are
  // unequal.
  bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Spares the square root; compare it with a squared distance. (3, 4) gives 25 where magnitude
  // gives 5.
  float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // A vector of length 1e-5 or less has no usable direction and gives zero instead of a division
    // by almost nothing; (3, 4) gives (0.6, 0.8).
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    // Values of t outside 0..1 stop at the ends, so the result does not overshoot b.
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }
  static constexpr Vector2 zero() { return {0, 0}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Implicit, so a Vector2 can be passed where a Vector3 is wanted, at z = 0. The way back is
  // explicit because it drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  explicit operator Vector2() const { return {x, y}; }
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vector3&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs, and swapping them flips its sign: right() with up() gives (0, 0,
  // 1). Parallel inputs give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies component by component, unlike Dot, which sums the products.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Clamped to 0..1, as the engine's Lerp.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }
  // Lets t run past the ends, for motion that overshoots: from 0 to 10 at t = 1.2 gives 12.
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
};

inline Vector3 operator*(float s, Vector3 v) { return v * s; }
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Quaternion {
  // The default is no turn. w must be 1 here, since four zeros would not describe a turn.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {}; }
  // Degrees, applied z then x then y, as the engine's Euler.
  static Quaternion Euler(float ex, float ey, float ez);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  Vector3 eulerAngles() const;  // degrees in 0..360
  // The right factor acts first: (a * b) * v equals a * (b * v). Swapping the factors generally
  // gives another turn.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Negating the vector part undoes the turn only at unit length; another length would also need a
  // division by its square.
  static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // q and -q turn alike yet compare unequal, so this tests stored numbers, not orientation.
  bool operator==(const Quaternion&) const = default;
};

// Column-major 4x4 affine matrix.
struct Matrix4x4 {
  // Starts as identity. Row r of column c is m[c * 4 + r], which puts the translation in m[12] to
  // m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;
  // Leaves the translation out, so it suits directions and offsets, while MultiplyPoint suits
  // positions.
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverse() const;  // affine inverse; a singular matrix gives identity
  // Columns 0 to 2 are the transformed axes, scale included, and column 3 is the translation; the
  // bottom row is left out.
  Vector3 column(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2]}; }
};

// The plane part of a matrix, columns (a, b) and (c, d), as a turn about z and two scales, a
// mirror kept in sx: how transforms split their matrices, and so how bodies' angles follow them.
struct Split2D {
  float angle;  // radians
  // sy is what the second column measures along the turned y axis, so any shear is lost in the
  // split.
  float sx, sy;
};
Split2D SplitPlane(float a, float b, float c, float d);

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Min(float a, float b) { return std::min(a, b); }
// The ease-out quadratic factor 1 - (1 - t)^2 with t limited to 0..1.
inline float EaseOutQuad(float t) {
  // Fast at first, then slowing: t = 0.5 already gives 0.75. Without the limit the curve would
  // fall again past t = 1, back to 0 at t = 2.
  t = Clamp01(t);
  return 1.f - (1.f - t) * (1.f - t);
}
}  // namespace Mathf
