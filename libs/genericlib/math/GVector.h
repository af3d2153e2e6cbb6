#pragma once
// The engine's vector records: plain floats, operations in float arithmetic. Nothing here checks
// for zero lengths; callers that may hand in a zero vector test first.
#include <cstdint>

namespace KIV {

struct GMatrix;

struct GVector2 {
  float x = 0.0f;
  float y = 0.0f;

  float Length() const;
};

struct GVector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  float Length() const;
  float LengthSquared() const;
  // Inline: the track-distance scans take hundreds of thousands of these a race.
  float Dot(const GVector3& v) const { return x * v.x + y * v.y + z * v.z; }
  // out = this x v; out may be this or v.
  GVector3& Cross(GVector3& out, const GVector3& v) const;
  GVector3& Add(GVector3& out, const GVector3& v) const;
  GVector3& Scale(GVector3& out, float s) const;
  // Flips the three sign bits (zeros become negative zeros).
  GVector3& Negate(GVector3& out) const;
  GVector3& operator+=(const GVector3& v);
  GVector3& operator*=(float s);
  // Multiplies by 1 / length: a zero vector becomes non-finite.
  GVector3& Normalize();
  GVector3& SetComponents(float nx, float ny, float nz);
  GVector3& SetZero();
  GVector3& Copy(const GVector3& source);
  // this = x * row0 + y * row1 + z * row2 of the matrix (its rotation part, no translation).
  GVector3& RotateBy(const GMatrix& m);
  // Copies source into this.
  GVector3& Assign(const GVector3& source) { return Copy(source); }
  // out = this as a row times the rotation part of the matrix; out may be this.
  GVector3& Rotated(const GMatrix& m, GVector3& out) const;
  // out = this - other, component by component; out may be either operand.
  GVector3& Subtract(const GVector3& other, GVector3& out) const;
};

// Four floats processed as one 16-byte lane group.
struct alignas(16) GVector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  GVector4& Set(float a, float b, float c, float d);
};

static_assert(sizeof(GVector2) == 8);
static_assert(sizeof(GVector3) == 12);
static_assert(sizeof(GVector4) == 16 && alignof(GVector4) == 16);

}  // namespace KIV

// A pair of 32-bit integers (screen positions, grid cells).
struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;

  IntPoint& Set(int32_t a, int32_t b) {
    x = a;
    y = b;
    return *this;
  }
};
