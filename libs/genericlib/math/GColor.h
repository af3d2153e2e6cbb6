#pragma once
// KIV::GColor: four 8-bit channels in the order red, green, blue, alpha (as a packed 32-bit value,
// red in the low byte and alpha in the high one).
#include "kiv/core/Types.h"

namespace KIV {

struct GColor {
  uint8 r = 0;
  uint8 g = 0;
  uint8 b = 0;
  uint8 a = 0;

  constexpr GColor() = default;
  constexpr GColor(uint8 red, uint8 green, uint8 blue, uint8 alpha) : r(red), g(green), b(blue), a(alpha) {}

  void SetBytes(uint8 red, uint8 green, uint8 blue, uint8 alpha) {
    r = red;
    g = green;
    b = blue;
    a = alpha;
  }
  // Channel by channel, the top 8 bits of each product: 255 with 255 gives 254.
  static constexpr GColor Modulate(const GColor& x, const GColor& y) {
    return GColor(static_cast<uint8>((x.r * y.r) >> 8), static_cast<uint8>((x.g * y.g) >> 8),
                  static_cast<uint8>((x.b * y.b) >> 8), static_cast<uint8>((x.a * y.a) >> 8));
  }
  // The packed value: red in the low byte, alpha in the high one.
  static constexpr GColor FromPacked(uint32 value) {
    return GColor(static_cast<uint8>(value), static_cast<uint8>(value >> 8), static_cast<uint8>(value >> 16),
                  static_cast<uint8>(value >> 24));
  }
  constexpr uint32 ToPacked() const {
    return static_cast<uint32>(r) | (static_cast<uint32>(g) << 8) | (static_cast<uint32>(b) << 16) |
           (static_cast<uint32>(a) << 24);
  }
  // Byte by byte x + (y - x) * f / 65536 with f = int(t * 65536), in integer arithmetic; t is taken
  // in [0, 1] (outside it a byte would wrap).
  static GColor Lerp(const GColor& x, const GColor& y, float t) {
    const float u = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    const int f = static_cast<int>(u * 65536.0f);
    auto mix = [f](uint8 from, uint8 to) {
      return static_cast<uint8>(from + (static_cast<int>(to) - static_cast<int>(from)) * f / 65536);
    };
    return GColor(mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a));
  }
  constexpr bool operator==(const GColor&) const = default;
  // Alpha in bits 24-31, then red, green and blue.
  constexpr uint32 ToArgb() const {
    return (static_cast<uint32>(a) << 24) | (static_cast<uint32>(r) << 16) | (static_cast<uint32>(g) << 8) | b;
  }
  // ToArgb's inverse.
  static constexpr GColor FromArgb(uint32 argb) {
    return GColor(static_cast<uint8>(argb >> 16), static_cast<uint8>(argb >> 8), static_cast<uint8>(argb),
                  static_cast<uint8>(argb >> 24));
  }
};

static_assert(sizeof(GColor) == 4);

}  // namespace KIV
