/*
 * Combines and applies colour transforms in 8.8 fixed point. Concat folds two transforms into one,
 * so a chain costs one Apply for each colour; intermediate results stay unclamped and only Channel
 * limits the final value.
 */
#include "movieplayer/display/ColorTransform.h"

namespace {
KIV::int16 Multiply(KIV::int16 a, KIV::int16 b) {
  return static_cast<KIV::int16>((static_cast<KIV::int32>(a) * static_cast<KIV::int32>(b)) >> 8);
}
KIV::int16 Add(KIV::int16 multiplier, KIV::int16 add, KIV::int16 next) {
  return static_cast<KIV::int16>(((static_cast<KIV::int32>(multiplier) * static_cast<KIV::int32>(add)) >> 8) + next);
}
KIV::uint32 Channel(KIV::uint32 value, KIV::int16 multiplier, KIV::int16 add) {
  KIV::int32 v = ((static_cast<KIV::int32>(value) * multiplier) >> 8) + add;
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return static_cast<KIV::uint32>(v);
}
}  // namespace

// Additions are written before multipliers, so b's multipliers are still intact if a and b are the
// same object. With a at multiplier 128, addition 20 and b at 128, 10, the result is multiplier
// 64, addition 20: 200 becomes 70 either way.
void ColorTransform::Concat(ColorTransform& a, const ColorTransform& b) {
  a.addRed = Add(b.multRed, a.addRed, b.addRed);
  a.addGreen = Add(b.multGreen, a.addGreen, b.addGreen);
  a.addBlue = Add(b.multBlue, a.addBlue, b.addBlue);
  a.addAlpha = Add(b.multAlpha, a.addAlpha, b.addAlpha);
  a.multRed = Multiply(a.multRed, b.multRed);
  a.multGreen = Multiply(a.multGreen, b.multGreen);
  a.multBlue = Multiply(a.multBlue, b.multBlue);
  a.multAlpha = Multiply(a.multAlpha, b.multAlpha);
}

KIV::uint32 ColorTransform::Apply(KIV::uint32 argb) const {
  const KIV::uint32 a = Channel((argb >> 24) & 0xFF, multAlpha, addAlpha);
  const KIV::uint32 r = Channel((argb >> 16) & 0xFF, multRed, addRed);
  const KIV::uint32 g = Channel((argb >> 8) & 0xFF, multGreen, addGreen);
  const KIV::uint32 b = Channel(argb & 0xFF, multBlue, addBlue);
  return (a << 24) | (r << 16) | (g << 8) | b;
}
