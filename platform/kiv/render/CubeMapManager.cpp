/*
 * Draws a cube texture one face at a time, with a single camera turned along each face's axes.
 * Initialize has to succeed before Render does any work: it creates the camera and takes
 * references on the textures, and Uninitialize gives them back. Render skips faces that are
 * switched off, clears each remaining one and runs the callback inside the camera's update, then
 * restores the caller's targets.
 */
#include "kiv/render/CubeMapManager.h"

#include <string>

#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace {

// Direction and up vector of each face: +x, -x, +y, -y, +z, -z.
constexpr float kCubeFaceFrames[6][2][3] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

}  // namespace

CCubeMapManager::~CCubeMapManager() { Uninitialize(); }

// An index outside 0..5 falls back to face 0. For face 4, forward (0,0,1) and up (0,1,0) give
// right (1,0,0); for face 0, forward (1,0,0) with the same up gives (0,0,-1).
void CCubeMapManager::FaceAxes(int face, float right[3], float up[3], float forward[3]) {
  const int f = face >= 0 && face < 6 ? face : 0;
  const float* d = kCubeFaceFrames[f][0];
  const float* u = kCubeFaceFrames[f][1];
  // Left-handed: right = up x forward.
  right[0] = u[1] * d[2] - u[2] * d[1];
  right[1] = u[2] * d[0] - u[0] * d[2];
  right[2] = u[0] * d[1] - u[1] * d[0];
  for (int a = 0; a < 3; ++a) {
    up[a] = u[a];
    forward[a] = d[a];
  }
}

bool CCubeMapManager::Initialize(CRenderDevice* device, ITexture* cube, ITexture* depth) {
  Uninitialize();
  if (device == nullptr || cube == nullptr) return false;
  // The camera comes before the texture references, so a failure here leaves nothing to give back.
  // It also means a non-null m_cube implies a camera, which Render relies on.
  m_camera = CCameraManager::Create(0x31CE52B8u, 0);
  if (m_camera == nullptr) return false;
  cube->AddRef();
  m_cube = cube;
  if (depth != nullptr) depth->AddRef();
  m_depth = depth;
  return true;
}

void CCubeMapManager::Uninitialize() {
  SafeRelease(m_cube);
  SafeRelease(m_depth);
  SafeRelease(m_camera);
}

int CCubeMapManager::Render(CRenderDevice* device, const std::vector<CObject3d*>&, const COOBoundingBox& box) {
  m_lastFaces = 0;
  if (device == nullptr || m_cube == nullptr) return 0;
  const int size = static_cast<int>(m_cube->GetWidth());
  m_camera->SetViewport(0, 0, size, size, 0.0f, 1.0f);
  // 90 degrees at aspect 1 makes the six views meet edge to edge without overlapping.
  m_camera->SetProjPerspectiveDeg(90.0f, 1.0f, 0.05f, m_config.farValue);
  const GVector3& centre = box.GetCenter();
  // The faces are drawn into the cube; the caller's targets come back afterwards.
  device->PushRenderTargets();
  ITexture* savedDepth = device->GetDepthStencil();
  for (int face = 0; face < 6; ++face) {
    // Both switches must be on; a skipped face is neither cleared nor counted.
    if (!m_config.faceSwitches[face][0] || !m_config.faceSwitches[face][1]) continue;
    float right[3], up[3], forward[3];
    FaceAxes(face, right, up, forward);
    const float local[16] = {right[0], right[1], right[2], 0.0f, up[0], up[1], up[2], 0.0f,
                             forward[0], forward[1], forward[2], 0.0f, centre.x, centre.y, centre.z, 1.0f};
    m_camera->SetLocalMatrix(local);
    if (CRenderDevice::LogsKept()) device->LogCall("CubeMapFace " + std::to_string(face));
    device->SetRenderTarget(0, m_cube);
    device->SetDepthStencil(m_depth);
    device->ClearRenderTarget(3u, m_config.backgroundColor, 1.0f, 0);
    m_camera->BeginUpdate(device);
    if (m_callback != nullptr) m_callback(m_user, device, m_camera, face);
    m_camera->EndUpdate(device);
    // Counted even with no callback set. This total grows across renders, while m_lastFaces
    // restarts with each call.
    ++m_faceRenders[face];
    ++m_lastFaces;
  }
  device->PopRenderTargets();
  device->SetDepthStencil(savedDepth);
  return m_lastFaces;
}

}  // namespace KIV
