#pragma once
// I3dWorld: a 3D world that movies show inside a page: a 3D scene of the engine, or a render texture
// with its camera. The movie player keeps them by the identifier of their name; a view placed in one
// takes its matrices, its texture or its world.
#include "genericlib/math/GMatrix.h"

namespace KIV {
class CWorld;
class ITexture;
}  // namespace KIV

class I3dWorld {
 public:
  virtual ~I3dWorld() = default;
  // Identity when the world has no camera.
  virtual KIV::GMatrix GetViewMatrix() = 0;
  virtual KIV::GMatrix GetProjectionMatrix() = 0;
  // Null when the world draws into no texture.
  virtual KIV::ITexture* GetRenderTexture() = 0;
  // Null when the world shows no scene of the engine.
  virtual KIV::CWorld* GetWorld() = 0;
};
