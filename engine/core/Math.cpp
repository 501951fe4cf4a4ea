/*
 * Works out turns, their conversion to and from Euler angles, and the matrices that carry points
 * between spaces. Angles come in and go out in degrees for Euler, while SplitPlane gives radians.
 * TRS builds a matrix from its parts, the product chains matrices, and inverse undoes them, all
 * with the translation in elements 12 to 14.
 */
#include "engine/core/Math.h"

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  auto axis = [](float deg, float ax, float ay, float az) {
    // A quaternion holds half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
    float h = deg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return Quaternion{ax * s, ay * s, az * s, std::cos(h)};
  };
  // z first, then x, then y.
  return axis(ey, 0, 1, 0) * axis(ex, 1, 0, 0) * axis(ez, 0, 0, 1);
}

// Turns v without building a matrix, which holds only for a unit quaternion. For 90 degrees about
// z and v = (1, 0, 0), t is (0, 1.414, 0) and the sum is (0, 1, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 q{x, y, z};
  Vector3 t = Vector3::Cross(q, v) * 2.f;
  return v + t * w + Vector3::Cross(q, t);
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  float sinx = 2.f * (w * x - y * z);
  // Rounding can push the value just past 1, where asin gives NaN.
  sinx = std::clamp(sinx, -1.f, 1.f);
  float ex = std::asin(sinx);
  float ey, ez;
  if (std::fabs(sinx) < 0.9999f) {
    ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y));
    ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z));
  } else {
    // Within about a degree of 90 up or down, y and z turn about the same axis and only their
    // combination is known. It all goes to y: Euler(90, 30, 10) reads back as (90, 20, 0).
    ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
    ez = 0;
  }
  auto wrap = [](float rad) {
    float d = rad * Mathf::Rad2Deg;
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    // A tiny negative angle would otherwise come out as nearly 360 instead of 0.
    if (d >= 360.f - 1e-4f) d = 0;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same turn; flipping one takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  float wa, wb;
  // For nearly equal turns sin(th) nears zero, so plain linear weights replace the division; the
  // normalising below restores unit length.
  if (d > 0.9995f) {
    wa = 1 - t; wb = t;
  } else {
    float th = std::acos(d), s = std::sin(th);
    wa = std::sin((1 - t) * th) / s; wb = std::sin(t * th) / s;
  }
  Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  return {r.x / n, r.y / n, r.z / n, r.w / n};
}

Split2D SplitPlane(float a, float b, float c, float d) {
  const float det = a * d - c * b;
  float sx = std::sqrt(a * a + b * b);
  // A negative determinant means a mirror, and giving its sign to sx keeps sy from going negative.
  // Columns (-1, 0) and (0, 1) split into angle 0, sx -1, sy 1.
  if (det < 0) sx = -sx;
  float angle = 0;
  if (std::fabs(sx) > 1e-8f) angle = std::atan2(b / sx, a / sx);
  const float sy = -std::sin(angle) * c + std::cos(angle) * d;
  return {angle, sx, sy};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 M;
  Vector3 c0 = r * Vector3{1, 0, 0} * s.x, c1 = r * Vector3{0, 1, 0} * s.y,
          c2 = r * Vector3{0, 0, 1} * s.z;
  float vals[16] = {c0.x, c0.y, c0.z, 0, c1.x, c1.y, c1.z, 0, c2.x, c2.y, c2.z, 0, t.x, t.y, t.z, 1};
  std::copy(vals, vals + 16, M.m);
  return M;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      // Row of the left matrix times column of the right, so the right matrix acts on a point
      // first.
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // Inverse of the upper 3x3 by cofactors, then the translation.
  const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  // The determinant shrinks with the product of the scales, so a uniform scale of 0.00005
  // (1.25e-13) counts as singular too.
  if (std::fabs(det) < 1e-12f) return Matrix4x4{};
  float inv[9] = {A, -(b * i - c * h), b * f - c * e, B, a * i - c * g, -(a * f - c * d),
                  C, -(a * h - b * g), a * e - b * d};
  Matrix4x4 r;
  // inv is row-major adjugate: r(row, col)
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.m[col * 4 + row] = inv[row * 3 + col] / det;
  Vector3 t{m[12], m[13], m[14]};
  // Undoing p' = R*p + t gives p = inv(R)*p' - inv(R)*t, hence the negated, transformed
  // translation.
  Vector3 nt = r.MultiplyVector(t);
  r.m[12] = -nt.x; r.m[13] = -nt.y; r.m[14] = -nt.z;
  return r;
}
