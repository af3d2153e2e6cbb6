#pragma once
// Vector and quaternion math of the kit: plain floats, quaternions stored x, y, z, w (w the scalar),
// products are Hamilton products.
#include <cmath>

namespace MCore {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector3() = default;
  Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  float& operator[](int i) { return (&x)[i]; }
  float operator[](int i) const { return (&x)[i]; }
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

  float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vector3 Cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float SquareLength() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(SquareLength()); }
  // Unchanged when the length is 0.
  Vector3& Normalize() {
    const float len = Length();
    if (len > 0.0f) {
      *this *= 1.0f / len;
    }
    return *this;
  }
  Vector3 Normalized() const { Vector3 v = *this; return v.Normalize(); }
};

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
  Vector2() = default;
  Vector2(float ax, float ay) : x(ax), y(ay) {}
  bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  Vector4() = default;
  Vector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// Red, green, blue, alpha.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  Color() = default;
  Color(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  Quaternion() = default;
  Quaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  static Quaternion FromAxisAngle(const Vector3& axis, float angle);
  // The rotation along the shortest arc that turns direction 'from' onto direction 'to' (identity when
  // either has no length; a half turn about a perpendicular axis when they are opposite).
  static Quaternion ShortestArc(const Vector3& from, const Vector3& to);

  bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  Quaternion operator*(const Quaternion& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Quaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  Quaternion operator-() const { return {-x, -y, -z, -w}; }
  Quaternion& operator+=(const Quaternion& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }

  float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  float SquareLength() const { return Dot(*this); }
  float Length() const { return std::sqrt(SquareLength()); }
  Quaternion Conjugate() const { return {-x, -y, -z, w}; }
  // A zero quaternion becomes the identity: it stands for no rotation, not for a division by zero.
  Quaternion& Normalize() {
    const float len = Length();
    if (len > 0.0f) {
      const float inv = 1.0f / len;
      x *= inv; y *= inv; z *= inv; w *= inv;
    } else {
      *this = Quaternion();
    }
    return *this;
  }
  Quaternion Normalized() const { Quaternion q = *this; return q.Normalize(); }
  // q (v, 0) conj(q), for a unit quaternion.
  Vector3 Rotate(const Vector3& v) const {
    const Quaternion r = (*this * Quaternion(v.x, v.y, v.z, 0.0f)) * Conjugate();
    return {r.x, r.y, r.z};
  }
  // Normalised linear interpolation on the shorter arc (towards -b when the dot product is negative).
  static Quaternion NLerp(const Quaternion& a, const Quaternion& b, float t) {
    const float tb = a.Dot(b) < 0.0f ? -t : t;
    return (a * (1.0f - t) + b * tb).Normalize();
  }
  // Spherical interpolation of unit quaternions on the shorter arc; the weighted sum is not
  // renormalised, and nearly equal inputs fall back to linear weights.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    float c = a.Dot(b);
    Quaternion to = b;
    if (c < 0.0f) {
      to = -b;
      c = -c;
    }
    float wa = 1.0f - t;
    float wb = t;
    if (1.0f - c > 1e-6f) {
      const float theta = std::acos(c);
      const float s = std::sin(theta);
      wa = std::sin((1.0f - t) * theta) / s;
      wb = std::sin(t * theta) / s;
    }
    return a * wa + to * wb;
  }
  // Angle in [0, 2 pi) and unit axis; the identity gives angle 0 and axis (1, 0, 0).
  void ToAxisAngle(Vector3& axis, float& angle) const;
};

}  // namespace MCore
