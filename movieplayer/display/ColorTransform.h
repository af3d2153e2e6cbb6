#pragma once
// ColorTransform: four 8.8 multipliers (256 is 1.0) and four additions, red, green, blue, alpha.
// Colours are clamped to 0..255 when a transform is applied, never inside a chain of them.
#include "kiv/core/Types.h"

struct ColorTransform {
  KIV::int16 multRed = 256, multGreen = 256, multBlue = 256, multAlpha = 256;
  KIV::int16 addRed = 0, addGreen = 0, addBlue = 0, addAlpha = 0;

  static ColorTransform Identity() { return ColorTransform(); }

  // a becomes the transform that applies a, then b (products in 32 bits, results cut to 16 bits).
  static void Concat(ColorTransform& a, const ColorTransform& b);
  static bool Differs(const ColorTransform& a, const ColorTransform& b) {
    return a.multRed != b.multRed || a.multGreen != b.multGreen || a.multBlue != b.multBlue ||
           a.multAlpha != b.multAlpha || a.addRed != b.addRed || a.addGreen != b.addGreen ||
           a.addBlue != b.addBlue || a.addAlpha != b.addAlpha;
  }
  bool IsIdentity() const { return !Differs(*this, Identity()); }
  // A colour 0xAARRGGBB through the transform, each channel clamped to 0..255.
  KIV::uint32 Apply(KIV::uint32 argb) const;
};
