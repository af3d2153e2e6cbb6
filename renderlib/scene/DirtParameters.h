#pragma once
// The dirt looks of a world's environment: how mud, dust, deformation and scratches change the
// vehicles' materials ("Dirt"), and the dirt colours of the crew ("CrewDirt"). Reached by path
// through the environment's registry entry.
#include "genericlib/math/GColor.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

struct DirtTransferFunction {
  float DiffuseLevel = 1.0f;
  float EnvLevel = 0.0f;
  float SpecularLevel = 0.0f;
  float GlossinessLevel = 0.0f;
  float Alpha = 1.0f;
  float Hardness = 1.0f;
  KIV::GColor Color{255, 255, 255, 255};

  DirtTransferFunction() = default;
  DirtTransferFunction(float env, float specular, float glossiness)
      : EnvLevel(env), SpecularLevel(specular), GlossinessLevel(glossiness) {}
  static KIV::Metadata::Class* GetMetadata();  // "DirtTransferFunction"
};

struct MorphParam {
  float Alpha = 1.0f;
  float Hardness = 1.0f;
  static KIV::Metadata::Class* GetMetadata();  // "MorphParam"
};

struct DirtParameters {
  DirtTransferFunction Mud{0.2f, 0.3f, 60.0f};
  DirtTransferFunction Dust{0.1f, 0.5f, 50.0f};
  MorphParam Morph;
  DirtTransferFunction Scratch{0.2f, 1.2f, 15.0f};
  static KIV::Metadata::Class* GetMetadata();  // "DirtParameters"
};

struct CrewDirtParam {
  KIV::GColor Dirt{255, 255, 255, 255};
  KIV::GColor Scratch{255, 255, 255, 255};
  static KIV::Metadata::Class* GetMetadata();  // "CrewDirtParam"
};

}  // namespace RenderLib
