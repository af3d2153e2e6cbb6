/*
 * Flies a camera by rebuilding its local matrix from input. The matrix is laid out for row
 * vectors: right, up and forward in rows 0 to 2, position in row 3. Update reads it, turns the
 * axes, moves along them and writes it back, so the matrix is the whole pose and no yaw or pitch
 * angle is stored. Until LoadActionMap or another loader has brought in the action map, Update
 * leaves the camera as it is.
 */
#include "kiv/render/FPSCamera.h"

#include <cmath>
#include <cstring>

#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"

namespace KIV {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

void Normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Rotates v about the unit axis by angle (radians).
void Rotate(float v[3], const float axis[3], float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float dot = v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2];
  float cross[3];
  Cross(axis, v, cross);
  for (int i = 0; i < 3; ++i) v[i] = v[i] * c + cross[i] * s + axis[i] * dot * (1.0f - c);
}

// value / 128 of the action, 0 when the map or the action is missing.
float Weight(const CInputManager& input, int map, const char* name) {
  const SInputAction* action = input.GetActionByHash(map, Hash64(name));
  return action != nullptr ? static_cast<float>(action->m_iValue) / static_cast<float>(kInputFullValue) : 0.0f;
}

// Returns the first match in device order. 0 is a valid map, so callers test for >= 0.
int FindCameraMap(const CInputManager& input) {
  for (int device = 0; device < kInputDeviceCount; ++device) {
    const int map = input.FindActionMap(CFPSCamera::kActionMapName, device);
    if (map >= 0) return map;
  }
  return -1;
}

}  // namespace

void CFPSCamera::CopyCamera(CCamera& camera) {
  CopyView(camera);
  // The parent goes first: without one, the local matrix set next is also the world matrix.
  SetParent(nullptr);
  SetLocalMatrix(camera.GetWorldMatrix());
}

void CFPSCamera::LookFrom(const float position[3], const float forward[3]) {
  float m[16];
  std::memcpy(m, GetLocalMatrix(), sizeof m);
  float z[3] = {forward[0], forward[1], forward[2]};
  Normalise(z);
  // Normalise leaves a zero vector alone, so a zero forward ends here with the old pose kept,
  // position included.
  if (z[0] == 0.0f && z[1] == 0.0f && z[2] == 0.0f) return;
  const float worldUp[3] = {0.0f, 1.0f, 0.0f};
  float x[3];
  Cross(worldUp, z, x);
  // Both inputs are unit vectors, so this is the squared sine of the angle between them: below
  // 1e-12, forward is within about a millionth of a radian of vertical and the product gives no
  // usable right axis.
  if (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] < 1e-12f) {
    x[0] = m[0];
    x[1] = m[1];
    x[2] = m[2];
  }
  Normalise(x);
  float y[3];
  Cross(z, x, y);
  const float rows[4][3] = {{x[0], x[1], x[2]}, {y[0], y[1], y[2]}, {z[0], z[1], z[2]},
                            {position[0], position[1], position[2]}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m[r * 4 + c] = rows[r][c];
    m[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
  }
  SetLocalMatrix(m);
}

bool CFPSCamera::LoadActionMap(CInputManager* input, const char* path) {
  if (input == nullptr) return false;
  if (FindCameraMap(*input) >= 0) return true;  // already there (another grabber loaded it)
  // The file may name some other map, so a successful load is not enough and the lookup runs
  // again.
  return input->LoadActionMapXml(path) >= 0 && FindCameraMap(*input) >= 0;
}

void CFPSCamera::Update(CInputManager* input, float dt) {
  if (input == nullptr) return;
  const int map = FindCameraMap(*input);
  if (map < 0) return;
  // At dt = 1/60 this is 1, so a full LOOK_RIGHT at speed 1 turns one degree; at dt = 1/30 it
  // turns two.
  const float steps = dt * 60.0f;
  float m[16];
  std::memcpy(m, GetLocalMatrix(), sizeof m);
  float axes[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
  const float yaw = (Weight(*input, map, "LOOK_RIGHT") - Weight(*input, map, "LOOK_LEFT")) * m_rotationSpeed[0] * steps;
  const float pitch = (Weight(*input, map, "LOOK_DOWN") - Weight(*input, map, "LOOK_UP")) * m_rotationSpeed[1] * steps;
  const float up[3] = {0.0f, 1.0f, 0.0f};
  if (yaw != 0.0f) {
    for (float* axis : axes) Rotate(axis, up, yaw * kDegrees);
  }
  if (pitch != 0.0f) {
    // Taken after the yaw, and copied because the loop rotates axes[0] as well. Yaw about the
    // vertical followed by pitch about right keeps a level right axis level, so no roll builds up.
    float right[3] = {axes[0][0], axes[0][1], axes[0][2]};
    Normalise(right);
    for (float* axis : axes) Rotate(axis, right, pitch * kDegrees);
  }
  const float move[3] = {
      (Weight(*input, map, "MOVE_RIGHT") - Weight(*input, map, "MOVE_LEFT")) * m_movementSpeed[0] * steps,
      (Weight(*input, map, "MOVE_UP") - Weight(*input, map, "MOVE_DOWN")) * m_movementSpeed[1] * steps,
      (Weight(*input, map, "MOVE_FORWARD") - Weight(*input, map, "MOVE_BACKWARD")) * m_movementSpeed[2] * steps,
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r * 4 + c] = axes[r][c];
  }
  // Uses the axes already turned above, so the movement follows this frame's view.
  for (int c = 0; c < 3; ++c) m[12 + c] += move[0] * axes[0][c] + move[1] * axes[1][c] + move[2] * axes[2][c];
  SetLocalMatrix(m);
}

}  // namespace KIV
