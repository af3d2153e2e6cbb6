#pragma once
// What the player draws into a 2D renderer, once per frame of the second pass.
class IDrawable2D {
 public:
  virtual ~IDrawable2D() = default;
  // False when there was nothing to draw.
  virtual bool Draw(float dt) = 0;
};
