#pragma once
// KIV::CFPSCamera: a free first-person camera flown with the actions of its action map
// "FPSCameraActions" (development views).
//
// Update reads, from the map, the look actions LOOK_LEFT, LOOK_RIGHT, LOOK_UP, LOOK_DOWN (yaw about
// the world's vertical axis, pitch about the camera's right axis) and the movement actions
// MOVE_FORWARD, MOVE_BACKWARD, MOVE_LEFT, MOVE_RIGHT, MOVE_UP, MOVE_DOWN (along the camera's own
// axes). Each action weighs by its value / 128; speeds are per 1/60 s of frame time: rotation in
// degrees, movement in world units. Missing actions count as released.
#include "kiv/render/Camera.h"

namespace KIV {

class CInputManager;

class KIV_API CFPSCamera : public CCamera {
 public:
  static constexpr uint32 kClassId = 0x46505343;  // "FPSC"
  static constexpr const char* kActionMapName = "FPSCameraActions";

  CFPSCamera() : CCamera(kClassId) {}

  // Takes over what the camera shows, without its parent: the local matrix becomes the camera's
  // world matrix.
  void CopyCamera(CCamera& camera);
  // Orients the camera at `position` along `forward` (any length but zero) with the world's up;
  // straight up or down keeps the current right axis.
  void LookFrom(const float position[3], const float forward[3]);
  // Loads the XML action-map file into the manager (the file names the map); true when the map of
  // the camera is there afterwards.
  bool LoadActionMap(CInputManager* input, const char* path);

  void SetRotationSpeeds(float yaw, float pitch) {
    m_rotationSpeed[0] = yaw;
    m_rotationSpeed[1] = pitch;
  }
  void SetMovementSpeeds(float x, float y, float z) {
    m_movementSpeed[0] = x;
    m_movementSpeed[1] = y;
    m_movementSpeed[2] = z;
  }
  const float* GetRotationSpeeds() const { return m_rotationSpeed; }
  const float* GetMovementSpeeds() const { return m_movementSpeed; }

  // Moves and turns from the map's actions over dt seconds.
  void Update(CInputManager* input, float dt);

 private:
  float m_rotationSpeed[2] = {1.0f, 1.0f};
  float m_movementSpeed[3] = {0.1f, 0.1f, 0.1f};
};

}  // namespace KIV
