/*
 * Renders the surroundings of a point into a cube map, spreading the faces over several frames.
 * UpdateVisibility picks the faces and may start a task that finds the static casters each one
 * sees; UpdateSections waits for it, swaps the write and read entries and turns the caster lists
 * into bytes per face; Render then draws the chosen faces through RenderFace. Masks and boxes
 * exist twice, so the next frame can be filled while the current one is drawn. SetEnvMapPosition
 * has to come before UpdateVisibility, because the task reads the write entry's centre.
 */
#include "renderlib/scene/EnvMapScene.h"

#include <algorithm>
#include <cstring>

#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"
#include "renderlib/world/Base3dWorld.h"

namespace RenderLib {

namespace {

constexpr int kEnvironmentMapTarget = 14;
constexpr int kEnvironmentDepthTarget = 15;

// A small axis-aligned box that stands for a point; the code here reads back only its centre.
KIV::COOBoundingBox EnvPointBox(const KIV::GVector3& centre) {
  return KIV::COOBoundingBox(centre, KIV::GVector3{1.0f, 0.0f, 0.0f}, KIV::GVector3{0.0f, 1.0f, 0.0f},
                             KIV::GVector3{0.0f, 0.0f, 1.0f}, 0.1f, 0.1f, 0.1f);
}

}  // namespace

CEnvMapScene::CEnvMapScene() {
  m_classId = kClassId;
  m_boxes[0] = EnvPointBox(KIV::GVector3{});
  m_boxes[1] = EnvPointBox(KIV::GVector3{});
}

CEnvMapScene::~CEnvMapScene() {
  // A scheduled visibility task holds a pointer to this scene and uses the cube camera, so it must
  // end before either goes away.
  if (m_pWorldForTasks != nullptr) m_pWorldForTasks->GetScheduler().WaitForEndOfAllTasks();
  m_cubeMap.Uninitialize();
  KIV::SafeRelease(m_pCubeCamera);
}

bool CEnvMapScene::Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads,
                              PrivateRenderTargetManager* targets, Base3dWorld* world, const char* params) {
  // Checked before the base starts, so a configuration without the group leaves the scene
  // untouched.
  if (targets == nullptr || !targets->GetConfiguration()->HasTarget(kGroupEnvironment)) {
    RenderLibLog().Warning("environment-map scene: the \"Environment\" targets are off");
    return false;
  }
  if (!CWorldScene::Initialize(device, threads, targets, world, params)) return false;
  KIV::ITexture* cube = targets->GetTarget(kEnvironmentMapTarget);
  if (cube == nullptr) {
    RenderLibLog().Warning("environment-map scene: no \"EnvironmentMap\" target");
    return false;
  }
  KIV::CRenderDevice* renderer = device != nullptr ? device : KIV::CRenderDevice::GetDefault();
  if (!m_cubeMap.Initialize(renderer, cube, targets->GetTarget(kEnvironmentDepthTarget))) {
    RenderLibLog().Warning("environment-map scene: the cube-map renderer does not start");
    return false;
  }
  m_cubeMap.SetRenderToFaceCallback(&CEnvMapScene::RenderFace, this);
  // A camera from an earlier Initialize is released here, so the scene can be initialised again.
  KIV::SafeRelease(m_pCubeCamera);
  m_pCubeCamera = KIV::CCameraManager::Create(kCameraClassId, 0);
  if (m_pCubeCamera != nullptr) {
    m_pCubeCamera->SetCoordSystemType(0);
    const int size = static_cast<int>(cube->GetWidth());
    // A target that reports no height is treated as square.
    m_pCubeCamera->SetViewport(0, 0, size, cube->GetHeight() > 0 ? static_cast<int>(cube->GetHeight()) : size, 0.0f,
                               1.0f);
  }
  // Called with the distance already held, to give the new camera its projection and the cube-map
  // renderer its far value.
  SetFarDistance(m_fFar);
  m_boxes[0] = EnvPointBox(KIV::GVector3{});
  m_boxes[1] = EnvPointBox(KIV::GVector3{});
  // Both entries begin with all faces, so an entry that SelectFaces has not written yet draws the
  // whole cube.
  m_masks[0] = m_masks[1] = kAllFaces;
  // -1 means the range was not looked for yet; UpdateSections then searches for it.
  m_first = m_last = -1;
  m_counter = 0;
  m_period = 3;
  m_write = 0;
  m_read = 1;
  m_casterBytes.clear();
  m_pWorldForTasks = world;
  m_bInitialized = true;
  return true;
}

void CEnvMapScene::SetFarDistance(float distance) {
  // Written as a negated test so that a NaN is refused along with zero and negative distances.
  if (!(distance > 0.0f)) return;
  m_fFar = distance;
  // A right angle with an aspect of 1 makes the views of the faces meet at their edges without gap
  // or overlap.
  if (m_pCubeCamera != nullptr) m_pCubeCamera->SetProjPerspectiveDeg(90.0f, 1.0f, 0.05f, m_fFar);
  m_cubeMap.TempGetConfig().farValue = m_fFar;
}

// Only the write entry moves, and the swap copies nothing. The point should be set anew each
// frame, or the entry that comes back after a swap still holds the point from before the last one.
void CEnvMapScene::SetEnvMapPosition(const KIV::GVector3& point) { m_boxes[m_write] = EnvPointBox(point); }

// Picks every period-th face, starting at a counter that moves on by one per call, so each face
// gets its turn within period calls. With period 3 and counter 1 these are faces 1 and 4, a mask
// of 0x12; period 1 takes them all. The period is a divisor and must not be 0.
void CEnvMapScene::SelectFaces() {
  Base3dWorld* world = GetWorld();
  int period = m_period;
  if (world != nullptr && period < 3) {
    const SceneEnvSettings* env = world->GetEnvironment();
    if (env != nullptr && env->PerformanceData.FrameRateRecovery.Enabled &&
        env->PerformanceData.FrameRateRecovery.EnvLowRateEnabled) {
      // While the frame rate recovers, the update is spread over more frames, 3 at most: period 1
      // with a recovery counter of 1 gives 2, so faces 0, 2, 4 alternate with 1, 3, 5.
      period = std::min(3, period + world->GetFrameRateRecoveryCounter());
    }
  }
  m_counter = (m_counter + 1) % period;
  KIV::uint8 mask = 0;
  const bool cut = HasCameraCut(0) || (GetSectionCount() > 0 && GetSectionAt(0)->GetViewportFlag(0) != 0);
  // After a cut the faces not redrawn would still show the old place, so all are taken at once.
  // The counter has moved on regardless, and the rotation resumes from there.
  if (cut) {
    mask = kAllFaces;
  } else {
    for (int face = m_counter; face < kFaceCount; face += period) mask = static_cast<KIV::uint8>(mask | (1u << face));
  }
  m_masks[m_write] = mask;
}

int CEnvMapScene::UpdateVisibility(float time, float frameTime) {
  if ((GetMask() & 1u) == 0) return 1;
  // The mask must be chosen before the task starts, since ComputeFaceVisibility reads it to decide
  // which faces to query.
  SelectFaces();
  const int result = CWorldScene::UpdateVisibility(time, frameTime);
  Base3dWorld* world = GetWorld();
  // m_first is -1 before the first search, and a world without casters has the range 0 to 0;
  // neither starts a task.
  if (result == 1 && world != nullptr && world->HasPVSWorld() && m_first >= 0 && m_last > m_first) {
    world->RunOrScheduleTask(&CEnvMapScene::FaceVisibilityTask, this);
  }
  return result;
}

void CEnvMapScene::FaceVisibilityTask(void* scene) { static_cast<CEnvMapScene*>(scene)->ComputeFaceVisibility(); }

void CEnvMapScene::PlaceCubeCamera(int face, const KIV::GVector3& centre) {
  if (m_pCubeCamera == nullptr) return;
  float right[3], up[3], forward[3];
  KIV::CCubeMapManager::FaceAxes(face, right, up, forward);
  // The rows are right, up, forward and the centre, with the translation in elements 12 to 14, the
  // layout RenderFace reads back for its log line.
  const float local[16] = {right[0],   right[1],   right[2],   0.0f, up[0],    up[1],    up[2],    0.0f,
                           forward[0], forward[1], forward[2], 0.0f, centre.x, centre.y, centre.z, 1.0f};
  m_pCubeCamera->SetLocalMatrix(local);
}

// May run on the scheduler. It writes m_faceCasters and reads the write entry's box and mask,
// which is why UpdateSections waits before it swaps or reads them. The lists hold positions in the
// source world, not visibility indices.
void CEnvMapScene::ComputeFaceVisibility() {
  ++m_visibilityRuns;
  Base3dWorld* world = GetWorld();
  KIV::CWorld* source = world != nullptr ? world->GetSourceWorld() : nullptr;
  KIV::CPVSVisibility* pvs = GetPVSVisibility(0);
  if (source == nullptr || pvs == nullptr || m_pCubeCamera == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = source->GetObjects();
  // The casters of the range by their visibility-world index.
  std::vector<KIV::uint32> indices;
  // Runs parallel to indices. With casters at positions 4 and 6 whose visibility indices are 9 and
  // 2, indices is {9, 2} and objectOf {4, 6}; a visible 2 is found at place 1 and gives position
  // 6.
  std::vector<KIV::uint32> objectOf;
  for (int i = m_first; i <= m_last && i < objects.GetSize(); ++i) {
    if (m_casterBytes[static_cast<size_t>(i - m_first)] != 1) continue;
    const int index = KIV::CPVSVisibility::FindIndex(source, objects.GetAt(i));
    if (index < 0) continue;
    // Objects are registered with the query only in the first run after the range was found; later
    // runs just collect the indices.
    if (m_bRangeChanged) pvs->RegisterObject(index, objects.GetAt(i));
    indices.push_back(static_cast<KIV::uint32>(index));
    objectOf.push_back(static_cast<KIV::uint32>(i));
  }
  m_bRangeChanged = false;
  const KIV::GVector3 centre = m_boxes[m_write].GetCenter();
  std::vector<KIV::uint32> visible;
  for (int face = 0; face < kFaceCount; ++face) {
    // A face that is not due keeps the casters found for it earlier.
    if ((m_masks[m_write] & (1u << face)) == 0) continue;
    PlaceCubeCamera(face, centre);
    // All faces share the query of viewport 0, so each face's result has to be fetched before the
    // query is aimed at the next.
    AimViewportQuery(0, m_pCubeCamera, nullptr, -1.0f, 0);
    visible.clear();
    pvs->GetVisibleRange(indices.data(), static_cast<int>(indices.size()), visible);
    std::vector<KIV::uint32>& casters = m_faceCasters[face];
    casters.clear();
    for (KIV::uint32 index : visible) {
      const auto found = std::find(indices.begin(), indices.end(), index);
      if (found != indices.end()) casters.push_back(objectOf[static_cast<size_t>(found - indices.begin())]);
    }
  }
}

// A caster needs the cast bit, a bounding box and at least one mesh. An instanced LOD model with a
// material must also have fewer than two levels and carry the not-main-render bit.
bool CEnvMapScene::IsEnvMapCaster(const KIV::CObject3d* object) {
  if (object == nullptr || (object->GetFlags() & kEnvCastBit) == 0) return false;
  if (!object->HasBoundingBox() || object->GetMeshCount() == 0) return false;
  bool hasMaterial = false;
  for (int m = 0; m < object->GetMeshCount(); ++m) {
    const KIV::CMesh* mesh = object->GetMeshAt(m);
    if (mesh != nullptr && mesh->GetMaterialCount() > 0) hasMaterial = true;
  }
  if (hasMaterial && object->GetClassID() == KIV::CInstancingLODModel3d::kClassId) {
    const auto* model = static_cast<const KIV::CLODModel3d*>(object);
    return model->GetLevelCount() < 2 && (object->GetFlags() & kNotMainRenderBit) != 0;
  }
  return true;
}

// Setting the range back to -1 makes UpdateSections search again once the source world has
// objects.
void CEnvMapScene::ResetFaces() {
  m_first = m_last = -1;
  m_casterBytes.clear();
  for (int face = 0; face < kFaceCount; ++face) {
    m_faceCasters[face].clear();
    m_faceVisibility[face].clear();
  }
}

// Cuts the source world's list down to the span from its first to its last caster and marks the
// casters within. With casters at 3, 5 and 6 the range is 3 to 6 and the bytes are 1, 0, 1, 1. The
// range is kept until Initialize or ResetFaces clears it.
void CEnvMapScene::FindStaticRange() {
  Base3dWorld* world = GetWorld();
  KIV::CWorld* source = world != nullptr ? world->GetSourceWorld() : nullptr;
  if (source == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = source->GetObjects();
  // The static objects are the source world's; leading non-casters are skipped.
  int first = 0;
  int last = objects.GetSize() - 1;
  while (first <= last && !IsEnvMapCaster(objects.GetAt(first))) ++first;
  if (first > last) {
    // 0 instead of -1 records that the search was done, so it is not repeated in every update.
    m_first = m_last = 0;
    m_casterBytes.clear();
    return;
  }
  while (last > first && !IsEnvMapCaster(objects.GetAt(last))) --last;
  m_first = first;
  m_last = last;
  m_casterBytes.assign(static_cast<size_t>(last - first + 1), 0);
  for (int i = first; i <= last; ++i) m_casterBytes[static_cast<size_t>(i - first)] = IsEnvMapCaster(objects.GetAt(i)) ? 1 : 0;
  // Tells the next ComputeFaceVisibility to register the casters with the query.
  m_bRangeChanged = true;
}

int CEnvMapScene::UpdateSections() {
  Base3dWorld* world = GetWorld();
  // The face visibility of the last update may still run on the scheduler.
  if (world != nullptr && world->AreSchedulersStarted()) world->GetScheduler().WaitForEndOfAllTasks();
  const int result = CWorldScene::UpdateSections();
  // From here on m_read names the mask and box of the last update, the ones the bytes below and
  // Render use. The swap comes before the early return, so the entries alternate even when the
  // source world is empty.
  std::swap(m_write, m_read);
  KIV::CWorld* source = world != nullptr ? world->GetSourceWorld() : nullptr;
  if (source == nullptr || source->GetObjects().GetSize() == 0) {
    ResetFaces();
    return result;
  }
  if (m_first < 0) FindStaticRange();
  // The face arrays: one byte per object of the environment-map pass.
  CWorldRenderSection* envPass = nullptr;
  for (int i = 0; i < GetSectionCount() && envPass == nullptr; ++i) {
    if (GetSectionAt(i)->GetClassId() == SectionClass::kEnvmapPVS) envPass = GetSectionAt(i);
  }
  // Without an environment-map pass the bytes follow the caster range instead, one per position
  // from m_first to m_last.
  const size_t size = envPass != nullptr ? static_cast<size_t>(envPass->GetObjects().GetSize())
                                         : static_cast<size_t>(m_last - m_first + 1);
  for (int face = 0; face < kFaceCount; ++face) {
    // A changed size means the old bytes no longer match the objects, so they are all cleared; a
    // face that is not due then stays empty until its next turn.
    if (m_faceVisibility[face].size() != size) m_faceVisibility[face].assign(size, 0);
  }
  KIV::TManager<KIV::CObject3d>& objects = source->GetObjects();
  for (int face = 0; face < kFaceCount; ++face) {
    // Faces outside the mask keep the bytes of their last turn.
    if ((m_masks[m_read] & (1u << face)) == 0) continue;
    std::vector<KIV::uint8>& bytes = m_faceVisibility[face];
    std::fill(bytes.begin(), bytes.end(), 0);
    for (KIV::uint32 index : m_faceCasters[face]) {
      // The largest size_t value stands for not found and fails the size test below, so a caster
      // missing from the pass is skipped.
      size_t slot = static_cast<size_t>(-1);
      if (envPass != nullptr) {
        const KIV::CObject3d* object = static_cast<int>(index) < objects.GetSize() ? objects.GetAt(static_cast<int>(index)) : nullptr;
        const CWorldRenderSection::ObjectList& passObjects = envPass->GetObjects();
        // Translates the position in the source world into the position in the pass, as the two
        // lists are ordered independently. This walks the whole pass for each caster.
        for (int k = 0; k < passObjects.GetSize(); ++k) {
          if (passObjects.GetAt(k) == object) slot = static_cast<size_t>(k);
        }
      } else if (static_cast<int>(index) >= m_first) {
        // With a range starting at 4, position 6 gets slot 2.
        slot = static_cast<size_t>(static_cast<int>(index) - m_first);
      }
      if (slot < bytes.size()) bytes[slot] = 1;
    }
  }
  return result;
}

// The callback the cube-map renderer runs for a face. It receives no times, so Render has to store
// them in m_frameTimes beforehand.
int CEnvMapScene::RenderFace(void* scene, KIV::CRenderDevice* device, KIV::CCamera* camera, int face) {
  auto* self = static_cast<CEnvMapScene*>(scene);
  if (camera != nullptr) {
    const float* m = camera->GetWorldMatrix();
    RENDERLIB_DEBUG("environment map %s: face %d seen from (%.1f, %.1f, %.1f) towards (%.0f, %.0f, %.0f)",
                    self->GetName().c_str(), face, m[12], m[13], m[14], m[8], m[9], m[10]);
  }
  return self->RenderSectionsForCamera(device, camera, self->m_frameTimes[0], self->m_frameTimes[1], face);
}

int CEnvMapScene::Render(KIV::CRenderDevice* device, float time, float frameTime) {
  if ((GetMask() & 2u) == 0 || device == nullptr || !m_bInitialized) return 1;
  m_frameTimes[0] = time;
  m_frameTimes[1] = frameTime;
  KIV::CCubeMapManager::Config& config = m_cubeMap.TempGetConfig();
  for (int face = 0; face < kFaceCount; ++face) {
    // Both switches of a face follow the read mask, so the faces left out keep their earlier
    // picture in the cube map.
    const bool on = (m_masks[m_read] & (1u << face)) != 0;
    config.faceSwitches[face][0] = on;
    config.faceSwitches[face][1] = on;
  }
  Base3dWorld* world = GetWorld();
  if (const SceneEnvSettings* env = world != nullptr ? world->GetEnvironment() : nullptr) {
    const KIV::GColor& c = env->m_sSky.BackgroundColorViewport;
    // Packed with alpha in the top byte, then red, green and blue: alpha 255 with 16, 32, 48 gives
    // 0xFF102030. Without an environment the colour already in the configuration stays.
    config.backgroundColor = (static_cast<KIV::uint32>(c.a) << 24) | (static_cast<KIV::uint32>(c.r) << 16) |
                             (static_cast<KIV::uint32>(c.g) << 8) | static_cast<KIV::uint32>(c.b);
  }
  if (IRenderFunction* pre = GetPreFunction()) pre->Execute(device);
  const KIV::GVector3& centre = m_boxes[m_read].GetCenter();
  device->SetEnvReflCenterWorld(centre.x, centre.y, centre.z, 1.0f);
  if (KIV::CRenderDevice::LogsKept()) device->LogCall("Scene " + GetName());
  // The object list is empty because the sections draw the objects through RenderFace; the box
  // gives the renderer the point to look from.
  const int faces = m_cubeMap.Render(device, std::vector<KIV::CObject3d*>(), m_boxes[m_read]);
  RENDERLIB_DEBUG("environment map %s: %d faces (mask 0x%02X) around (%.1f, %.1f, %.1f)", GetName().c_str(), faces,
                  m_masks[m_read], centre.x, centre.y, centre.z);
  if (IRenderFunction* post = GetPostFunction()) post->Execute(device);
  return 1;
}

}  // namespace RenderLib
