#pragma once
// RenderLib::ColorCorrectionGroup: brightness, contrast, hue and saturation of the bloom pass, lit
// and away from the light.
namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

struct ColorCorrectionGroup {
  bool ColorCorrEnabled = false;
  float Brightness = 1.0f;
  float Contrast = 1.0f;
  float Hue = 0.0f;
  float Saturation = 1.0f;
  float BrightnessNoLight = 1.0f;
  float ContrastNoLight = 1.0f;
  float HueNoLight = 0.0f;
  float SaturationNoLight = 1.0f;

  void BlendTowards(const ColorCorrectionGroup& other, float t);
  void CopyLayered(const ColorCorrectionGroup& other) { *this = other; }
  static KIV::Metadata::Class* GetMetadata();  // "ColorCorrectionGroup"
};

}  // namespace RenderLib
