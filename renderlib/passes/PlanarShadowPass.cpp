/*
 * Lights a small diffuse cube map from the world's lamps around a viewport's interest point and
 * makes materials sample it. The first Render that finds objects in the world calls BuildLighting,
 * which collects the lights, makes one entry per lamp and sets up the cube map, and then
 * PatchMaterials, which switches materials over. From then on a Render sorts the entries by camera
 * distance, copies them into the list those materials share and renders the cube map. The
 * destructor undoes the patching, so the pass keeps a reference to each material it changed.
 */
#include "renderlib/passes/PlanarShadowPass.h"

#include <algorithm>
#include <cmath>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialData.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/world/Base3dWorld.h"

namespace RenderLib {

namespace {

constexpr float kPlanarPi = 3.14159265358979323846f;
// PatchMaterials selects the first technique on materials whose effect has it; the destructor goes
// back to the second.
const char* const kLampTechnique = "LightingFromTextureTechnique";
const char* const kMainTechnique = "MainTechnique";

CWorldRenderSection* CreatePlanarShadowPass() { return MemNew<PlanarShadowRenderSection>(); }

// Gives back the one reference that the collecting methods took for each list entry.
void PlanarReleaseAll(std::vector<KIV::CObject3d*>& objects) {
  for (KIV::CObject3d*& object : objects) KIV::SafeRelease(object);
  objects.clear();
}

}  // namespace

PlanarShadowRenderSection::PlanarShadowRenderSection() : CWorldRenderSection("", kClassId) {}

PlanarShadowRenderSection::~PlanarShadowRenderSection() {
  // The patched materials draw as before again.
  for (KIV::Material* material : m_patched) {
    KIV::EffectWrapper* effect = material->GetEffect();
    if (effect != nullptr && effect->HasTechnique(kMainTechnique)) material->SetTechniqueByName(kMainTechnique);
    // Materials can outlive the pass, so they must let go of its entry list and cube map. The
    // index tests leave out materials that lack the parameter.
    if (material->GetResourceIndex(kLightEntriesResource) >= 0) KIV::SetMaterialDataResource(material, kLightEntriesResource, nullptr);
    if (material->GetResourceIndex(kCubeMapResource) >= 0) material->SetResource(kCubeMapResource, nullptr);
    material->Release();
  }
  m_patched.clear();
  KIV::SafeRelease(m_entryList);
  // The device given to Initialize may be gone by now; the hardware device lives as long as the process.
  if (KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault()) {
    // The device's lighting map is cleared only while it is still this pass's own; a map set since
    // by someone else stays.
    if (device->GetLightingMap() == m_cubeMap.GetCubeMap()) device->SetLightingMap(nullptr);
  }
  ReleaseObjects();
}

// A lamp sits in both lists with a reference for each, so both have to be emptied.
void PlanarShadowRenderSection::ReleaseObjects() {
  PlanarReleaseAll(m_sourceLights);
  PlanarReleaseAll(m_cubeLights);
}

int PlanarShadowRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  // The device is kept as a fallback for a Render that is given none. The cube map is not made
  // here, because the world may still have no objects.
  m_pDevice = device;
  CWorldRenderSection::Initialize(device, world);
  return 1;
}

bool PlanarShadowRenderSection::AddObject(KIV::CObject3d* object) {
  // The hashes are worked out once, at the first call. Objects with these two names are refused
  // before the base section sees them.
  static const KIV::uint64 kVisor = KIV::Hash64("visiera_A");
  static const KIV::uint64 kMechanic = KIV::Hash64("mechanic_00");
  if (object != nullptr && (object->GetNameId() == kVisor || object->GetNameId() == kMechanic)) return false;
  return CWorldRenderSection::AddObject(object);
}

void PlanarShadowRenderSection::SetInterestPoint(int viewport, const float point[3]) {
  // Only viewports 0 and 1 have a slot; another index or a null point changes nothing.
  if (viewport < 0 || viewport > 1 || point == nullptr) return;
  for (int a = 0; a < 3; ++a) m_interestPoints[viewport][a] = point[a];
  float* plane = m_interestPlanes[viewport];
  plane[0] = 0.0f;
  plane[1] = 1.0f;
  plane[2] = 0.0f;
  // The plane is horizontal and passes through the point: a height of 3 gives (0, 1, 0, -3), which
  // is zero for any point at y = 3.
  plane[3] = -point[1];
}

// Appends without clearing, so ReleaseObjects has to come first or lamps would be listed twice.
// The lamps found here become the light entries.
void PlanarShadowRenderSection::CollectLightObjects() {
  Base3dWorld* world = GetWorld();
  if (world == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = world->GetObjects(0);
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object == nullptr || object->GetClassID() != kLampClass) continue;
    object->AddRef();
    m_sourceLights.push_back(object);
  }
}

void PlanarShadowRenderSection::CollectSpecialObjects() {
  Base3dWorld* world = GetWorld();
  if (world == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = world->GetObjects(0);
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object == nullptr) continue;
    const KIV::uint32 id = object->GetClassID();
    // Lamps are taken here as well: with 5 lamps and 2 other lights the source list holds 5
    // objects and this one 7.
    if (id != kLightClassA && id != kLampClass && id != kLightClassB) continue;
    object->AddRef();
    m_cubeLights.push_back(object);
  }
}

// Copies the pass's settings into the cube map manager. Each override has its own flag, so a value
// that is not enabled does not replace the manager's.
void PlanarShadowRenderSection::ApplySourceLighting() {
  const LightingFromTexture::SourceLightsParams& source = m_sourceLighting.SourceLights;
  m_cubeMap.SetNumActiveLights(source.MaxNumLights);
  m_cubeMap.SetLightsDistanceThreshold(source.DistanceThreshold);
  m_cubeMap.SetConstantAmbientLight(m_sourceLighting.AmbientLight);
  m_cubeMap.SetLightIntensityMultiplier(source.IntensityMultiplier);
  const KIV::uint32 flags = (source.OverrideIntensityHDREnabled ? KIV::DiffuseCubeMapManager::kOverrideIntensity : 0u) |
                            (source.OverrideAttenParamsEnabled ? KIV::DiffuseCubeMapManager::kOverrideAtten : 0u) |
                            (source.OverrideConeParamsEnabled ? KIV::DiffuseCubeMapManager::kOverrideCone : 0u);
  m_cubeMap.SetOverrideLightAttribsFlags(flags);
  if (flags == 0u) return;
  // The current attributes are read first and written back whole, so those without an override
  // keep their values.
  KIV::DiffuseCubeMapManager::OverrideLightAttribs attribs = m_cubeMap.GetOverrideLightAttribs();
  if (source.OverrideIntensityHDREnabled) attribs.intensityHDR = source.OverrideIntensityHDR;
  if (source.OverrideAttenParamsEnabled) attribs.attenParams = source.OverrideAttenParams;
  if (source.OverrideConeParamsEnabled) attribs.coneParams = source.OverrideConeParams;
  m_cubeMap.SetOverrideLightAttribs(attribs);
}

// Render calls this again as long as the cube map is not initialized, so the lists are emptied
// before they are filled and the entry list object is created only once.
void PlanarShadowRenderSection::BuildLighting(KIV::CRenderDevice* device) {
  // 1. The lamps and the light objects.
  ReleaseObjects();
  CollectLightObjects();
  CollectSpecialObjects();
  // 2. The corners of the four squares.
  int corner = 0;
  // Four squares with sides of 2000 cover -2000 to 2000 on x and z at height 0, giving 16 corners.
  // The first square runs (-2000, -2000), (0, -2000), (0, 0), (-2000, 0).
  for (float z0 : {-2000.0f, 0.0f}) {
    for (float x0 : {-2000.0f, 0.0f}) {
      const float square[4][2] = {{x0, z0}, {x0 + 2000.0f, z0}, {x0 + 2000.0f, z0 + 2000.0f}, {x0, z0 + 2000.0f}};
      for (const auto& p : square) {
        m_corners[corner][0] = p[0];
        m_corners[corner][1] = 0.0f;
        m_corners[corner][2] = p[1];
        ++corner;
      }
    }
  }
  // 3. One entry per lamp: its place, its range and its cone.
  m_entries.clear();
  const float range = m_config.LightRange;
  // A range of 50 gives 0.02. Zero, infinity and NaN all give 0, so no division yields an infinite
  // or undefined value.
  const float reciprocal = range != 0.0f && std::isfinite(range) ? 1.0f / range : 0.0f;
  // The cone is kept as a cosine, which can be compared with a dot product directly: 60 degrees
  // becomes 0.5.
  const float cone = std::cos(m_config.ConeAngleDeg * kPlanarPi / 180.0f);
  for (KIV::CObject3d* lamp : m_sourceLights) {
    float world[16];
    lamp->ComputeWorldMatrix(world);
    LightEntry entry;
    for (int a = 0; a < 3; ++a) {
      // Row 3 of the world matrix is the lamp's place and row 2 its z axis, taken as the direction
      // it shines in.
      entry.position[a] = world[12 + a];
      entry.direction[a] = world[8 + a];
    }
    entry.reciprocalRange = reciprocal;
    entry.coneCosine = cone;
    m_entries.push_back(entry);
  }
  m_sorted.clear();
  m_reciprocalRanges.clear();
  const size_t room = std::max<size_t>(16, m_entries.size());
  m_sorted.reserve(room);
  m_reciprocalRanges.reserve(room);
  for (const LightEntry& entry : m_entries) {
    // These are pointers into the entries, so they are taken only after the last push_back; adding
    // an entry later could move the storage and leave them dangling.
    m_sorted.push_back(&entry);
    // This array stays in the entries' order while SortByCamera reorders the pointers; the values
    // are all equal, as the range is one setting for all lamps.
    m_reciprocalRanges.push_back(entry.reciprocalRange);
  }
  // 4. No more lights than lamps.
  if (m_config.MaxLights > static_cast<KIV::int32>(m_entries.size())) m_config.MaxLights = static_cast<KIV::int32>(m_entries.size());
  // The list the lamp-lit materials read, filled in the entries' order until the first frame sorts it.
  if (m_entryList == nullptr) m_entryList = KIV::NewObject<LightEntryList>();
  // Viewport 0 is a placeholder here, as Render refills the list for its own viewport before it
  // draws.
  RefreshEntryList(0);
  // 5. The cube map; a device without filtered float textures gets the plain one.
  KIV::DiffuseCubeMapManager::SInitParams params;
  params.size = 32;
  params.second = 1;
  params.flags = 1u;
  // The lowest flag survives only on a device that reports the capability bit; with no device it
  // is dropped too.
  if (device == nullptr || (device->GetCapabilityWord() & 0x40000000u) == 0) params.flags &= ~1u;
  if (!m_cubeMap.Initialize(device, params, nullptr)) {
    RenderLibLog().Warning("planar shadow pass %s: the diffuse cube map cannot be made", GetName().c_str());
    return;
  }
  // 6. The lighting options.
  m_cubeMap.EnableHDR(true);
  m_cubeMap.SetLightSelectionMode(1);
  // Follows a successful Initialize, so the settings go to a cube map that exists.
  ApplySourceLighting();
  // 7. The device samples it.
  if (device != nullptr) device->SetLightingMap(m_cubeMap.GetCubeMap());
  RenderLibLog().Info("planar shadow pass %s: %d lamps, %d light objects", GetName().c_str(),
                      static_cast<int>(m_sourceLights.size()), static_cast<int>(m_cubeLights.size()));
}

// Walks the materials of the world's objects and gives each what its parameters take: the entry
// list, the cube map, the lamp technique. It has to run after BuildLighting, which creates the
// first two.
void PlanarShadowRenderSection::PatchMaterials() {
  Base3dWorld* world = GetWorld();
  if (world == nullptr) return;
  KIV::ITexture* cube = m_cubeMap.GetCubeMap();
  KIV::TManager<KIV::CObject3d>& objects = world->GetObjects(0);
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object == nullptr) continue;
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      for (int n = 0; n < mesh->GetMaterialCount(); ++n) {
        KIV::Material* material = mesh->GetMaterialAt(n);
        // Meshes may share a material; the search makes sure it is patched, referenced and later
        // released once.
        if (material == nullptr || std::find(m_patched.begin(), m_patched.end(), material) != m_patched.end()) continue;
        bool changed = false;
        if (material->GetResourceIndex(kLightEntriesResource) >= 0 && m_entryList != nullptr) {
          // Materials are given the list object itself, so refilling it in place reaches all of
          // them without setting the resource again.
          KIV::SetMaterialDataResource(material, kLightEntriesResource, m_entryList);
          changed = true;
        }
        if (material->GetResourceIndex(kCubeMapResource) >= 0) {
          material->SetResource(kCubeMapResource, cube);
          changed = true;
        }
        KIV::EffectWrapper* effect = material->GetEffect();
        if (effect != nullptr && effect->HasTechnique(kLampTechnique)) {
          material->SetTechniqueByName(kLampTechnique);
          changed = true;
        }
        // A material that takes none of the three is not recorded, so the destructor leaves it
        // alone.
        if (!changed) continue;
        // Keeps the material alive until the destructor has put it back.
        material->AddRef();
        m_patched.push_back(material);
      }
    }
  }
}

int PlanarShadowRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                      const KIV::uint8*, int, float, float frameTime) {
  if (!m_config.Enabled) return 1;
  // 2. The lamps nearest the camera first; the fades move on.
  float cameraPos[3] = {0.0f, 0.0f, 0.0f};
  if (camera != nullptr) {
    // The world matrix is brought up to date before its translation is read. Without a camera the
    // distances are measured from the world's origin.
    camera->UpdateWorldMatrix();
    const float* m = camera->GetWorldMatrix();
    for (int a = 0; a < 3; ++a) cameraPos[a] = m[12 + a];
  }
  SortByCamera(cameraPos);
  // The step is the share of the fade time that this call covers: 0.5 s of a 2 s fade gives 0.25,
  // so a fade at 0 is full after four such calls. A fade time of 0 gives a step of 0 and leaves
  // the fade where it is.
  const float steps[2] = {m_config.FadeTime0 != 0.0f ? frameTime / m_config.FadeTime0 : 0.0f,
                          m_config.FadeTime1 != 0.0f ? frameTime / m_config.FadeTime1 : 0.0f};
  for (LightEntry& entry : m_entries) {
    for (int k = 0; k < 2; ++k) {
      // Negative and non-finite steps are passed over, and the sum is capped at 1.
      if (steps[k] > 0.0f && std::isfinite(steps[k])) entry.fade[k] = std::min(entry.fade[k] + steps[k], 1.0f);
      entry.active[k] = 1;
    }
  }
  // 3-4. Built once the world has objects.
  Base3dWorld* world = GetWorld();
  // An empty world puts the build off to a later call, since lamps and materials are looked up
  // only when it runs.
  if (!m_cubeMap.IsInitialized() && world != nullptr && world->GetObjects(0).GetSize() > 0) {
    BuildLighting(device != nullptr ? device : m_pDevice);
    if (m_cubeMap.IsInitialized()) {
      // The entries are new: the materials read them sorted from this frame on.
      SortByCamera(cameraPos);
      PatchMaterials();
      RenderLibLog().Info("planar shadow pass %s: %d materials sample the lamps' cube map", GetName().c_str(),
                          static_cast<int>(m_patched.size()));
      int readers = 0;
      for (const KIV::Material* material : m_patched) {
        // Counts the materials that really return this list, for the log line below only.
        if (KIV::GetMaterialDataResource(material, kLightEntriesResource) == m_entryList) ++readers;
      }
      RenderLibLog().Info("planar shadow pass %s: %d material(s) read the light entries of %d lamp(s)", GetName().c_str(),
                          readers, static_cast<int>(m_entries.size()));
    }
  }
  if (!m_cubeMap.IsInitialized()) return 1;
  // Must follow the sort, as the list takes over the sorted order.
  RefreshEntryList(viewport);
  // 5. The unit box at the viewport's interest point.
  const float* p = GetInterestPoint(viewport);
  const KIV::COOBoundingBox box(KIV::GVector3{p[0], p[1], p[2]}, KIV::GVector3{1.0f, 0.0f, 0.0f},
                                KIV::GVector3{0.0f, 1.0f, 0.0f}, KIV::GVector3{0.0f, 0.0f, 1.0f}, 1.0f, 1.0f, 1.0f);
  if (const SceneEnvSettings* env = world != nullptr ? world->GetEnvironment() : nullptr) {
    const KIV::GColor& c = env->m_sShadowSettings.AmbientColorForDiffuseCubemap;
    // Colour channels from 0 to 255 are scaled to 0 to 1, so 51 becomes 0.2. Without environment
    // settings the ambient colour stays as it was.
    m_cubeMap.TempGetConfig().ambientColor = KIV::GVector4{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  }
  const int lights = m_cubeMap.Render(device, m_cubeLights, box);
  // Read after the cube map's Render, which was given this call's box, so that the matrix belongs
  // to the same box.
  if (device != nullptr) device->SetLightingMapWorld(m_cubeMap.GetRenderBoxWorldMatrix());
  if (RenderLibLog().IsEnabled()) {  // the nearest lamp's distance is worked out for the debug line alone
    // The entries hold squared distances, hence the root; -1 stands for a world without lamps.
    const float nearest = m_sorted.empty() ? -1.0f : std::sqrt(m_sorted.front()->cameraDistance2);
    RenderLibLog().Debug("planar shadow pass %s: viewport %d, %d of %d lamps lit the cube map at (%.1f, %.1f, %.1f); "
                         "the light entries start with the lamp %.1f m from the camera",
                         GetName().c_str(), viewport, lights, static_cast<int>(m_cubeLights.size()), p[0], p[1], p[2],
                         nearest);
  }
  return 1;
}

void PlanarShadowRenderSection::SortByCamera(const float cameraPos[3]) {
  for (LightEntry& entry : m_entries) {
    const float dx = entry.position[0] - cameraPos[0], dy = entry.position[1] - cameraPos[1],
                dz = entry.position[2] - cameraPos[2];
    // The square orders lamps just as the distance does and needs no root: offsets of 3 and 4 give
    // 25.
    entry.cameraDistance2 = dx * dx + dy * dy + dz * dz;
  }
  // The sort is stable, so lamps at equal distance keep their order from one frame to the next.
  // Only the pointers move; the entries stay in place, which keeps the pointers valid.
  std::stable_sort(m_sorted.begin(), m_sorted.end(),
                   [](const LightEntry* a, const LightEntry* b) { return a->cameraDistance2 < b->cameraDistance2; });
}

void PlanarShadowRenderSection::RefreshEntryList(int viewport) {
  if (m_entryList == nullptr) return;
  std::vector<LightEntry>& list = m_entryList->m_entries;
  list.clear();
  // Entries are copied by value, so the materials' list does not depend on the pass's own storage.
  for (const LightEntry* entry : m_sorted) list.push_back(*entry);
  // Limits the lit count to the entries there are: a setting of 8 with 3 entries gives 3, and a
  // negative one gives 0.
  m_entryList->m_lit = std::clamp(static_cast<int>(m_config.MaxLights), 0, static_cast<int>(list.size()));
  m_entryList->m_viewport = viewport;
}

void RegisterPlanarShadowPass() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  // The test makes a repeated call harmless and leaves an existing registration of this class id
  // in place.
  if (!registry->Contains(PlanarShadowRenderSection::kClassId)) {
    registry->Register(PlanarShadowRenderSection::kClassId, &CreatePlanarShadowPass);
  }
}

}  // namespace RenderLib
