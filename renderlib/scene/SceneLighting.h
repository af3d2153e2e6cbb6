#pragma once
// RenderLib::SceneLighting: a scene's default lighting, its lighting variants by category and the
// settings of the lights taken from a light texture.
#include "kiv/core/GrowableArray.h"
#include "renderlib/scene/Lighting.h"

namespace RenderLib {

struct SceneLighting {
  static constexpr int kReservedCustomLightings = 8;

  SceneLighting() { CustomLightings.Reserve(kReservedCustomLightings); }

  Lighting DefaultLighting;
  KIV::CGrowableArray<CustomLighting> CustomLightings;
  RenderLib::LightingFromTexture LightingFromTexture;
  static KIV::Metadata::Class* GetMetadata();  // "SceneLighting"
};

}  // namespace RenderLib
