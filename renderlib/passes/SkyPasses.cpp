/*
 * Draws the sky in three render sections: a textured sky box, a gradient dome and a field of
 * drifting clouds. Initialize creates the buffers and loads the effects, ApplySky copies the
 * environment settings into the dome and cloud effects and into fields, and Render draws for one
 * viewport from what those steps left behind. The clouds take a longer path: LoadClouds reads and
 * repairs the records, SetClouds takes them over, UpdateVisibility stores the camera matrices, and
 * UpdateObjectLists moves the shown clouds and writes the vertex and index buffers that Render
 * then draws. Effect parameters sent before the effect has loaded are dropped, so the settings
 * have to be applied after Initialize. RegisterSkyPasses gives the section registry one factory
 * function for each class.
 */
#include "renderlib/passes/SkyPasses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "genericlib/math/CameraMath.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/Base3dWorld.h"

// Expands to two arguments, the offset and the size of a member, which is why each property
// description below passes it in a single argument position.
#define SKY_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace RenderLib {

namespace {

constexpr float kSkyPi = 3.14159265f;
constexpr float kSkyTwoPi = 6.2831855f;
// The top bit of the hash is cleared, so the key always fits in 31 bits. The sky box materials are
// addressed by this number, not by the name.
constexpr KIV::uint32 kSkyColorSemantic = KIV::Hash32("g_v4SkyColor") & 0x7FFFFFFFu;
// The effect parameter that receives the camera position.
constexpr const char* kSkyCameraParam = "g_vCameraPosition";

float SkyLength3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The object's bounding sphere (local centre, radius), from its mesh box when it has none of its own.
void SkySphereOf(const KIV::CObject3d* object, float out[4]) {
  // The object's own sphere is copied first and stays in the output, even with a radius of zero or
  // less, when there is no mesh or the mesh box is empty.
  const float* sphere = object->GetLocalBoundingSphere();
  for (int i = 0; i < 4; ++i) out[i] = sphere[i];
  if (sphere[3] > 0.0f) return;
  const KIV::CMesh* mesh = object->GetMeshCount() > 0 ? object->GetMeshAt(0) : nullptr;
  if (mesh == nullptr || mesh->GetBoundingBox().IsEmpty()) return;
  const float* lo = mesh->GetBoundingBox().GetMin();
  const float* hi = mesh->GetBoundingBox().GetMax();
  // Example: a box from (-1, -2, -2) to (1, 2, 2) has half extents (1, 2, 2), so the sphere sits
  // at the origin with radius 3 and passes through the corners.
  const float half[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
  for (int a = 0; a < 3; ++a) out[a] = lo[a] + half[a];
  out[3] = SkyLength3(half);
}

// Squared colour channels with alpha 1, as the shaders take them (linear space).
void SquaredColour(float r, float g, float b, float out[4]) {
  // Example: a channel of 0.5 becomes 0.25, while 0 and 1 stay as they are.
  out[0] = r * r;
  out[1] = g * g;
  out[2] = b * b;
  out[3] = 1.0f;
}

template <class T>
CWorldRenderSection* CreateSkyPass() {
  // Each instantiation is a plain function with the same signature, so its address can go into the
  // section registry whatever the concrete class is.
  return MemNew<T>();
}

}  // namespace

// ---- sky box

void SkyboxRenderSection::UpdateObjectLists() {
  // A changed object list only raises the flag, and the sphere is rebuilt while the flag is up.
  // With an empty list the loop never calls Set, so the previous sphere stays.
  if (HaveObjectsChanged()) m_bBoundsDirty = true;
  if (m_bBoundsDirty) {
    bool first = true;
    const ObjectList& objects = GetObjects();
    for (int i = 0; i < objects.GetSize(); ++i) {
      const KIV::CObject3d* object = objects.GetAt(i);
      float s[4];
      SkySphereOf(object, s);
      const float* m = object->GetLocalMatrix();
      const float centre[3] = {s[0] + m[12], s[1] + m[13], s[2] + m[14]};
      // The first sphere replaces the old bounds outright. Growing from the old bounds instead
      // would keep the extent of objects that have since left the list.
      if (first) {
        m_bounds.Set(centre[0], centre[1], centre[2], s[3]);
        first = false;
        continue;
      }
      // Grow by the far points of the object's sphere along the line of centres.
      const float d[3] = {centre[0] - m_bounds.centre[0], centre[1] - m_bounds.centre[1], centre[2] - m_bounds.centre[2]};
      const float length = SkyLength3(d);
      // Concentric spheres have no line of centres, and the division below would be by zero, so
      // the larger radius is taken instead.
      if (length > 0.0f) {
        // Example: bounds centred at the origin and an object of radius 2 centred at (10, 0, 0)
        // give the far point (12, 0, 0), which the bounds must then reach.
        const float far[3] = {centre[0] + d[0] / length * s[3], centre[1] + d[1] / length * s[3],
                              centre[2] + d[2] / length * s[3]};
        m_bounds.Grow(far);
      } else {
        m_bounds.radius = std::max(m_bounds.radius, s[3]);
      }
    }
    m_bBoundsDirty = false;
  }
  CWorldRenderSection::UpdateObjectLists();
}

int SkyboxRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                const KIV::uint8* visibility, int, float, float) {
  // These exits come before the camera is touched, so they need no restore. They return 1, the
  // same value as a pass that found no visible objects.
  if ((GetActiveMask() & 2u) == 0 || GetObjects().GetSize() == 0 || device == nullptr || camera == nullptr) return 1;
  Base3dWorld* world = GetWorld();
  const SceneEnvSettings* env = world != nullptr ? world->GetEnvironment() : nullptr;
  const SceneEnvSettings::SSky sky = env != nullptr ? env->m_sSky : SceneEnvSettings::SSky();
  const float* cameraWorld = camera->GetWorldMatrix();
  const float cameraPos[3] = {cameraWorld[12], cameraWorld[13], cameraWorld[14]};
  // 1. The far plane holds the sky for this pass.
  float frustum[6];
  // The parameters are copied by value because the camera's own set is replaced below and has to
  // be put back afterwards.
  std::memcpy(frustum, camera->GetFrustumParams(), sizeof frustum);
  float pushed[6];
  std::memcpy(pushed, frustum, sizeof pushed);
  // The sky objects follow the camera in x and z, so only the height difference and the bounds'
  // radius count. Example: offset 0, camera height 10 and radius 990 give (10 + 990) * 1.1 = 1100.
  pushed[5] = (std::fabs(sky.VerticalOffsetDelta - cameraPos[1]) + m_bounds.radius) * 1.1f;
  camera->SetFrustumParams(pushed);
  camera->UpdateProjMatrix();
  // Every return from here on must run this first, or the pushed far plane would leak into
  // whatever uses the camera next. The projection is rebuilt as well, since it is updated
  // separately from the parameters.
  const auto restore = [&]() {
    camera->SetFrustumParams(frustum);
    camera->UpdateProjMatrix();
  };
  // 2. The visible sky objects.
  CWRSPlugInInterface* plugIn = GetPlugIn();
  RenderList* list = nullptr;
  if (plugIn != nullptr) {
    // The filter is handed over only when there are visibility flags; without them the plug-in
    // gets null and no filtering is asked for. The far plane is already pushed when the list is
    // requested with this camera.
    PlugInFilter filter;
    filter.count = GetObjects().GetSize();
    filter.flags = visibility;
    list = plugIn->GetRenderList(visibility != nullptr ? &filter : nullptr, 0, device, camera);
  }
  if (list == nullptr || list->count == 0) {
    restore();
    return 1;
  }
  // 3. The colour.
  float colour[3] = {sky.fDiffuseMultiplierRed, sky.fDiffuseMultiplierGreen, sky.fDiffuseMultiplierBlue};
  if (m_bBlendByLight) {
    float m = 1.0f;
    if (world != nullptr) {
      if (const RenderLib::ViewportRecord* record = world->GetViewportRecord(viewport)) m = record->viewportFactor;
    }
    // The weight of the lit colour. It is the viewport factor, or 1 without a viewport record,
    // multiplied by the viewport's light factor when the settings ask for luminance interpolation.
    const float o = m * (sky.LuminanceInterpolation && world != nullptr ? world->GetViewportLightFactor(viewport) : 1.0f);
    const float noLight[3] = {sky.RedMultNoLight, sky.GreenMultNoLight, sky.BlueMultNoLight};
    // A negative no-light multiplier stands for the lit one.
    for (int c = 0; c < 3; ++c) colour[c] = colour[c] * o + (noLight[c] < 0.0f ? colour[c] : noLight[c]) * (1.0f - o);
  }
  // The environment multiplier goes into the colour here or into the fourth component below,
  // depending on the HDR encoding, so it is never applied twice.
  if (m_bScaleByEnvMultiplier && !GetHDREncoding()) {
    for (float& c : colour) c *= sky.EnvMappingDiffuseMultiplier;
  }
  const float scale = GetHDREncoding() ? sky.EnvMappingDiffuseMultiplier : 1.0f;
  for (int c = 0; c < 3; ++c) m_skyColor[c] = colour[c];
  m_fSkyColorScale = scale;
  const float parameter[4] = {colour[0], colour[1], colour[2], scale};
  // 4. Each sky object keeps its scale, turns by the rotation and follows the camera.
  const float angle = sky.RotationDelta * kSkyPi / 180.0f;
  const float ca = std::cos(angle), sa = std::sin(angle);
  const ObjectList& objects = GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    for (int k = 0; k < object->GetMeshCount(); ++k) {
      KIV::CMesh* mesh = object->GetMeshAt(k);
      if (mesh == nullptr) continue;
      for (int n = 0; n < mesh->GetMaterialCount(); ++n) {
        KIV::Material* material = mesh->GetMaterialAt(n);
        if (material != nullptr) material->SetParameter(kSkyColorSemantic, parameter);
      }
    }
    const float* m = object->GetLocalMatrix();
    // The rotation is replaced on every call, but the scale has to survive. It is read back from
    // the row lengths of the matrix this loop itself wrote the last time, so the angle does not
    // add up from frame to frame.
    float sx = SkyLength3(m), sy = SkyLength3(m + 4), sz = SkyLength3(m + 8);
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                      m[2] * (m[4] * m[9] - m[5] * m[8]);
    // Row lengths are never negative, so a mirrored object would lose its mirroring and its
    // triangles would face the other way. The sign goes to x whichever axis was mirrored, and the
    // new matrix again has a negative determinant, so the next call finds the same state.
    if (det < 0.0f) sx = -sx;
    // The translation is the camera's x and z with the height taken from the settings. Moving
    // sideways never brings the sky nearer, while climbing still changes the view of it.
    const float local[16] = {ca * sx, 0.0f, -sa * sx, 0.0f, 0.0f, sy, 0.0f, 0.0f, sa * sz, 0.0f, ca * sz, 0.0f,
                             cameraPos[0], sky.VerticalOffsetDelta, cameraPos[2], 1.0f};
    object->SetLocalMatrix(local);
  }
  // 5. The draw.
  const int result = DrawPrimitiveList(list, device, false);
  RENDERLIB_DEBUG("sky box pass %s: viewport %d, %d objects around (%.1f, %.1f), far %.1f, colour %.2f %.2f %.2f",
                  GetName().c_str(), viewport, list->count, cameraPos[0], cameraPos[2], pushed[5], colour[0],
                  colour[1], colour[2]);
  restore();
  return result;
}

// ---- sky gradient

SkyGradientRenderSection::~SkyGradientRenderSection() {
  KIV::SafeRelease(m_pSkyTexture);
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pDome);
  KIV::SafeRelease(m_pDeclaration);
}

int SkyGradientRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  KIV::CRenderDevice* loader = device != nullptr ? device : KIV::CRenderDevice::GetDefault();
  // The device is stored without taking a reference, and the destructor releases none for it.
  m_pDevice = loader;
  BuildDome(loader);
  m_bRebuildDome = false;
  KIV::SafeRelease(m_pEffect);
  // The dome is built before this, so a failed load leaves geometry but no effect. Render then
  // returns before drawing, and the setters that feed the effect do nothing.
  m_pEffect = loader->LoadEffect("Media\\Shaders\\SkyModel.fx", KIV::SInitEffectParams::DEFAULT);
  if (m_pEffect == nullptr) {
    RenderLibLog().Warning("render section %s: SkyModel.fx does not load", GetName().c_str());
    return -1;
  }
  return 1;
}

// Builds a quarter-circle profile turned about the vertical axis as one triangle strip, ring by
// ring from the horizon to the zenith. On failure it returns false and leaves the previous dome in
// place. The zero test also protects the divisions by the ring and segment counts.
bool SkyGradientRenderSection::BuildDome(KIV::CRenderDevice* device) {
  if (device == nullptr || m_rings == 0 || m_segments == 0) return false;
  std::vector<float> vertices;
  // Each ring needs 2 * (segments + 1) vertices plus 2 joining ones, at 5 floats each. The last
  // ring has no joining pair, so this is slightly more than needed: 2 rings of 4 segments use 22
  // vertices, and room for 24 is reserved.
  vertices.reserve(static_cast<size_t>(m_rings) * (m_segments + 2u) * 10u);
  // Appends one vertex of five floats: the position for elevation b and azimuth phi, then the
  // texture coordinates. The second coordinate runs from 1 at the horizon to 0 at the zenith, so
  // an elevation of 45 degrees gets 0.5.
  const auto push = [&](float b, float phi) {
    vertices.push_back(m_fDomeRadius * std::cos(b) * std::cos(phi));
    vertices.push_back(m_fDomeRadius * std::sin(b));
    vertices.push_back(m_fDomeRadius * std::cos(b) * std::sin(phi));
    vertices.push_back(phi / kSkyTwoPi);
    vertices.push_back(1.0f - b / (kSkyPi * 0.5f));
  };
  const float ring = kSkyPi * 0.5f / static_cast<float>(m_rings);
  for (KIV::uint32 i = 0; i < m_rings; ++i) {
    // The column at the full turn repeats the one at zero with a first texture coordinate of 1
    // instead of 0. Sharing the vertices would squeeze the whole texture backwards into the last
    // segment.
    for (KIV::uint32 j = 0; j <= m_segments; ++j) {
      const float phi = static_cast<float>(j) / static_cast<float>(m_segments) * kSkyTwoPi;
      // The upper vertex comes before the lower one in each column. The joining code below relies
      // on this order when it predicts the next ring's first vertex.
      push(static_cast<float>(i + 1) * ring, phi);
      push(static_cast<float>(i) * ring, phi);
    }
    if (i + 1 < m_rings) {
      // Two degenerate vertices join this ring's strip to the next.
      const size_t last = vertices.size() - 5;
      for (int k = 0; k < 5; ++k) vertices.push_back(vertices[last + static_cast<size_t>(k)]);
      // This equals the first vertex the next ring pushes, its upper edge at azimuth zero. Each
      // ring contributes an even number of vertices including the joining pair, so the triangles
      // of all rings keep the same winding.
      push(static_cast<float>(i + 2) * ring, 0.0f);
    }
  }
  const KIV::uint32 count = static_cast<KIV::uint32>(vertices.size() / 5);
  // Three floats of position and two of texture coordinate, matching the five floats pushed for
  // each vertex. The copy into the buffer is only right while both agree.
  static const KIV::VertexElement kDomeLayout[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                                   {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                                   KIV::kVertexElementEnd};
  KIV::IVertexBuffer* buffer = device->CreateVertexBuffer(KIV::kVertexBufferClass, count, kDomeLayout, 0);
  if (buffer == nullptr) return false;
  if (void* data = buffer->LockData(KIV::kLockWrite)) {
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(float));
    buffer->UnlockData();
  }
  KIV::CVertexDeclaration* declaration = device->CreateVertexDeclaration(&buffer, 1, nullptr, nullptr);
  // The old dome is let go only now that the new buffer exists, so a failed creation above leaves
  // the previous one drawable.
  KIV::SafeRelease(m_pDome);
  KIV::SafeRelease(m_pDeclaration);
  m_pDome = buffer;
  m_pDeclaration = declaration;
  // One less than the vertex count; Render subtracts one more to get the triangles of the strip.
  // Example: 22 vertices store 21 here and draw 20 triangles.
  m_domeCount = count - 1;
  return true;
}

// The sky texture arrives with the objects: the first material of the first mesh is asked for the
// in-scattering resource, and the last object that has one wins. The object goes on to the base
// class whether or not a texture was found.
bool SkyGradientRenderSection::AddObject(KIV::CObject3d* object) {
  if (object != nullptr && object->GetMeshCount() > 0) {
    KIV::CMesh* mesh = object->GetMeshAt(0);
    KIV::Material* material = mesh != nullptr && mesh->GetMaterialCount() > 0 ? mesh->GetMaterialAt(0) : nullptr;
    if (KIV::ITexture* texture = material != nullptr ? material->GetTexture(kInscatterResource) : nullptr) {
      // The new reference is taken before the old one is dropped. If the same texture comes again,
      // the reverse order could destroy it in between.
      texture->AddRef();
      KIV::SafeRelease(m_pSkyTexture);
      m_pSkyTexture = texture;
    }
  }
  return CWorldRenderSection::AddObject(object);
}

// The colours go straight to the effect and are not kept in the section, so they must be set again
// after the effect is reloaded. The fourth component of either input is ignored.
void SkyGradientRenderSection::SetGradientColors(const KIV::GVector4& sun, const KIV::GVector4& corona) {
  if (m_pEffect == nullptr) return;
  float value[4];
  SquaredColour(sun.x, sun.y, sun.z, value);
  m_pEffect->SetFloats("g_SunColor", value, 4);
  SquaredColour(corona.x, corona.y, corona.z, value);
  m_pEffect->SetFloats("g_CoronaColor", value, 4);
}

void SkyGradientRenderSection::SetSunDisc(float a, float b, float c) {
  if (m_pEffect == nullptr) return;
  // The inner angle is capped just under half a turn, and the outer one is then raised to at least
  // 0.0001 beyond it, so an outer angle smaller than the inner one cannot turn the ramp around.
  const float a1 = std::min(a, 3.1414928f);
  const float m = std::max(a1 + 0.0001f, b);
  // The pair describes a linear ramp: (cos(angle) - y) * x is 1 at the inner angle and 0 at the
  // outer one. Example: angles 0 and 90 degrees give the pair (1, 0).
  const float size[2] = {1.0f / (std::cos(a1) - std::cos(m)), std::cos(m)};
  m_pEffect->SetFloats("g_sunSizeParam", size, 2);
  m_pEffect->SetFloats("g_sunFalloff", &c, 1);
}

void SkyGradientRenderSection::ApplySky(const SceneEnvSettings& env) {
  const SceneEnvSettings::SDynamicSky& sky = env.DynamicSky;
  if (m_pEffect != nullptr) {
    // The floors bound both weights. A sun contribution of 0 or less gives 10 / 0.001 = 10000, the
    // largest the second weight can become, and not a division by zero.
    const float weights[2] = {std::max(sky.SkyLuminanceContribution, 0.05f),
                              10.0f / std::max(sky.SunLuminanceContribution, 0.001f)};
    m_pEffect->SetFloats("g_v2SkyAndSunWeightForAlphaChannel", weights, 2);
    m_pEffect->SetFloats("g_sunMultiplier", &sky.SkySunMultiplier, 1);
    m_pEffect->SetFloats("g_verticalTexCoordScale", &sky.m_UVScale, 1);
    m_pEffect->SetFloats("g_verticalTexCoordShift", &sky.m_UVShift, 1);
  }
  SetSunDisc(sky.SunSize, sky.CoronaSize, sky.CoronaFalloff);
  SetGradientColors(sky.SunColor, sky.CoronaColor);
  m_fEnvExposureScale = sky.SkyEnvMultiplier;
  // A subdivision out of range would make a dome of absurd size: the previous one stays.
  const auto subdivision = [this](KIV::int32 value, const char* field, KIV::uint32 current) {
    if (value < 1 || value > static_cast<KIV::int32>(kMaxSubdivision)) {
      RenderLibLog().Warning("render section %s: \"%s\" %d is out of 1..%u, the dome keeps %u", GetName().c_str(),
                             field, value, kMaxSubdivision, current);
      return current;
    }
    return static_cast<KIV::uint32>(value);
  };
  const KIV::uint32 rings = subdivision(sky.m_LongitudeSubdivision, "m_LongitudeSubdivision", m_rings);
  const KIV::uint32 segments = subdivision(sky.m_LatitudeSubdivision, "m_LatitudeSubdivision", m_segments);
  const float radius = std::isfinite(sky.m_DomeRadius) ? sky.m_DomeRadius : m_fDomeRadius;
  // The comparison has to come before the fields are overwritten. Only the flag is raised here,
  // and the next Render that gets past its early exits rebuilds with its own device.
  if (rings != m_rings || segments != m_segments || radius != m_fDomeRadius) m_bRebuildDome = true;
  m_rings = rings;
  m_segments = segments;
  m_fDomeRadius = radius;
  // The height enters through the world matrix in Render and not through the vertices, so a change
  // needs no rebuild.
  if (std::isfinite(sky.m_DomeHeight)) m_fDomeHeight = sky.m_DomeHeight;
}

int SkyGradientRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8*,
                                     int, float, float) {
  // Without a sky texture, which only AddObject supplies, the pass reports -1. A missing device,
  // camera or effect counts as nothing to do and returns 1.
  if (m_pSkyTexture == nullptr) return -1;
  if (device == nullptr || camera == nullptr || m_pEffect == nullptr) return 1;
  // 1. The in-scattering texture.
  m_pEffect->SetTexture("g_InscatterSampler", m_pSkyTexture);
  // 2. Exposure, and the view mirrored in the horizontal plane through the camera for reflections.
  Base3dWorld* world = GetWorld();
  float exposure = world != nullptr ? world->GetViewportExposure(viewport) : 1.0f;
  const float* cameraWorld = camera->GetWorldMatrix();
  float savedView[16];
  // Transform 1 is the view. It is saved whether or not a reflection is drawn, and put back at the
  // end, so later passes see the view they had.
  device->GetTransform(1, savedView);
  if (GetReflectionMode() != 0) {
    float mirror[16];
    // The plane lies at the camera's own height. Example: with the camera at height 5, a point at
    // height 7 is mirrored to height 3.
    ReflectionMatrixOfPlane(0.0f, 1.0f, 0.0f, -cameraWorld[13], mirror);
    float view[16];
    camera->GetViewMatrix(view);
    float reflected[16];
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        float sum = 0.0f;
        // The mirror is the left factor. With translations in the last row, as in these matrices,
        // points are mirrored first and then taken into view space; swapping the factors would
        // mirror in view space instead.
        for (int k = 0; k < 4; ++k) sum += mirror[r * 4 + k] * view[k * 4 + c];
        reflected[r * 4 + c] = sum;
      }
    }
    device->SetTransform(1, reflected);
  }
  const CastCategory& cast = GetCastCategory();
  const CastCategory envCast = CastCategory::FromName("EnvCast");
  const CastCategory reflexCast = CastCategory::FromName("ReflexCast");
  // A category without required bits is excluded first, so an unset category cannot match a name
  // that also yields zero.
  if ((cast.required != 0 && (cast.required == envCast.required || cast.required == reflexCast.required))) {
    exposure *= m_fEnvExposureScale;
  }
  // 3. A changed subdivision or radius.
  if (m_bRebuildDome) {
    BuildDome(device);
    // Cleared even if the build failed: the previous dome stays in use, and the build is not tried
    // again on every frame.
    m_bRebuildDome = false;
  }
  // 4. Exposure and camera position.
  m_pEffect->SetFloats("g_fExposure", &exposure, 1);
  const float position[4] = {cameraWorld[12], cameraWorld[13], cameraWorld[14], 1.0f};
  m_pEffect->SetFloats(kSkyCameraParam, position, 4);
  // 5. The technique, its twin with HDR encoding.
  const char* technique = GetHDREncoding() ? "SkyGradientHDR" : "SkyGradient";
  // 6. The dome turns with the sun when the device has lights.
  float worldMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, cameraWorld[12], m_fDomeHeight, cameraWorld[14], 1};
  if (device->GetLightsNum() > 0) {
    if (const KIV::CObject3d* light = device->GetLight(0)) {
      const float* z = light->GetLocalMatrix() + 8;
      const float length = SkyLength3(z);
      if (length > 0.0f) {
        const float zn[3] = {z[0] / length, z[1] / length, z[2] / length};
        const float y[3] = {0.0f, 1.0f, 0.0f};
        const float cross[3] = {zn[1] * y[2] - zn[2] * y[1], zn[2] * y[0] - zn[0] * y[2], zn[0] * y[1] - zn[1] * y[0]};
        // The dome's x axis takes the light's z direction and its y axis stays up. Example: a
        // light z of (0, 0, 1) gives a third row of (-1, 0, 0), a quarter turn about the vertical.
        const float rows[9] = {zn[0], zn[1], zn[2], y[0], y[1], y[2], cross[0], cross[1], cross[2]};
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) worldMatrix[r * 4 + c] = rows[r * 3 + c];
        }
      }
    }
  }
  device->SetTransform(0, worldMatrix);
  // 7. The strip in every pass.
  device->SetVertexDeclaration(m_pDeclaration);
  device->SetVertexBuffer(0, m_pDome);
  // The dome is a plain strip, so index and instance buffers bound by earlier draws are taken off.
  device->SetIndexBuffer(nullptr);
  device->SetInstanceBuffer(nullptr, 0, 0, 0);
  const int passes = m_pEffect->BeginTechnique(device, technique);
  for (int pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    m_pEffect->CommitChanges();
    // At least one triangle is needed. The pass is still begun and ended without one, so the
    // effect calls stay paired.
    if (m_pDome != nullptr && m_domeCount > 1) {
      device->DrawPrimitive(KIV::CRenderDevice::kPrimitiveTriangleStrip, 0, m_domeCount - 1);
    }
    m_pEffect->EndPass();
  }
  m_pEffect->EndTechnique();
  device->SetTransform(1, savedView);
  RENDERLIB_DEBUG("sky dome pass %s: viewport %d, %u vertices in %d passes of %s%s", GetName().c_str(), viewport,
                  GetDomeVertexCount(), passes, technique, GetReflectionMode() != 0 ? ", reflected" : "");
  return 1;
}

// ---- clouds: records

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* CloudRenderSection::AtlasInfo::GetMetadata() {
  using C = AtlasInfo;
  // The number in the template equals the count of properties added in the body. This holds for
  // all the descriptions here, so the two have to change together.
  return DescribeClass<C, 1>({"CloudRenderSectionAtlasInfo"}, [](ClassProperties& p) {
    p.Add<GString>("TexturePath", SKY_MEMBER(C, TexturePath));
  });
}

KIV::Metadata::Class* CloudRenderSection::MetaCloudVertex::GetMetadata() {
  using C = MetaCloudVertex;
  return DescribeClass<C, 1>({"CloudVertex"}, [](ClassProperties& p) { p.Add<GVector3>("pos", SKY_MEMBER(C, pos)); });
}

KIV::Metadata::Class* CloudRenderSection::MetaCloudTriangle::GetMetadata() {
  using C = MetaCloudTriangle;
  return DescribeClass<C, 1>({"CloudTriangle"}, [](ClassProperties& p) { p.AddArray<GInt>("idx", SKY_MEMBER(C, idx)); });
}

KIV::Metadata::Class* CloudRenderSection::ImpostorsEntry::GetMetadata() {
  using C = ImpostorsEntry;
  // The occlusion share and its normaliser are left out, so they do not come from the file. The
  // share is computed from the clouds on show.
  return DescribeClass<C, 12>({"ImpostorsEntry"}, [](ClassProperties& p) {
    p.Add<GReal>("m_minElevation", SKY_MEMBER(C, m_minElevation));
    p.Add<GReal>("m_maxElevation", SKY_MEMBER(C, m_maxElevation));
    p.Add<GVector2>("m_size", SKY_MEMBER(C, m_size));
    p.Add<GReal>("m_minDistance", SKY_MEMBER(C, m_minDistance));
    p.Add<GReal>("m_maxDistance", SKY_MEMBER(C, m_maxDistance));
    p.Add<GReal>("m_direction", SKY_MEMBER(C, m_direction));
    p.AddArray<GInt>("m_startTexCoord", SKY_MEMBER(C, m_startTexCoord));
    p.AddArray<GInt>("m_endTexCoord", SKY_MEMBER(C, m_endTexCoord));
    p.Add<GBool>("m_cylindricalProjection", SKY_MEMBER(C, m_cylindricalProjection));
    p.Add<GReal>("m_percentCoverage", SKY_MEMBER(C, m_percentCoverage));
    p.AddArray<MetaCloudVertex>("Vertex", SKY_MEMBER(C, Vertex));
    p.AddArray<MetaCloudTriangle>("Triangle", SKY_MEMBER(C, Triangle));
  });
}

KIV::Metadata::Class* CloudRenderSection::Configuration::GetMetadata() {
  using C = Configuration;
  return DescribeClass<C, 3>({"CloudRenderSectionConfiguration"}, [](ClassProperties& p) {
    p.Add<AtlasInfo>("Texture", SKY_MEMBER(C, Texture));
    p.AddArray<ImpostorsEntry>("Impostor", SKY_MEMBER(C, Impostor));
    p.Add<GString>("ShadowTexture", SKY_MEMBER(C, ShadowTexture));
  });
}

KIV::Metadata::Class* CloudRenderSection::CloudRuntime::GetMetadata() {
  using C = CloudRuntime;
  // Only these nine values come from the file. The impostor index, the active flag and the
  // position belong to the running section and are set by SetClouds, ShowOneCloud and
  // BuildGeometry.
  return DescribeClass<C, 9>({"CloudRuntime"}, [](ClassProperties& p) {
    p.Add<GReal>("Elevation", SKY_MEMBER(C, Elevation));
    p.Add<GReal>("Direction", SKY_MEMBER(C, Direction));
    p.Add<GReal>("Speed", SKY_MEMBER(C, Speed));
    p.Add<GReal>("Occlusion", SKY_MEMBER(C, Occlusion));
    p.Add<GReal>("Mass", SKY_MEMBER(C, Mass));
    p.Add<GReal>("Distance", SKY_MEMBER(C, Distance));
    p.Add<GReal>("Opacity", SKY_MEMBER(C, Opacity));
    p.Add<GBool>("Flipped", SKY_MEMBER(C, Flipped));
    p.Add<GVector2>("Size", SKY_MEMBER(C, Size));
  });
}

KIV::Metadata::Class* CloudRenderSection::Clouds::GetMetadata() {
  using C = Clouds;
  return DescribeClass<C, 4>({"CloudRuntimeParams"}, [](ClassProperties& p) {
    p.Add<GReal>("CloudLevel", SKY_MEMBER(C, CloudLevel));
    p.Add<GReal>("MaxSpeed", SKY_MEMBER(C, MaxSpeed));
    p.Add<GReal>("Damping", SKY_MEMBER(C, Damping));
    // The member is called List, but its name in the file is Clouds.
    p.AddArray<CloudRuntime>("Clouds", SKY_MEMBER(C, List));
  });
}
#pragma GCC diagnostic pop

// The classes exist before the first cloud file is read.
static const KIV::Metadata::Class* const g_cloudRecordClasses[] = {
    CloudRenderSection::AtlasInfo::GetMetadata(),     CloudRenderSection::MetaCloudVertex::GetMetadata(),
    CloudRenderSection::MetaCloudTriangle::GetMetadata(), CloudRenderSection::ImpostorsEntry::GetMetadata(),
    CloudRenderSection::Configuration::GetMetadata(), CloudRenderSection::CloudRuntime::GetMetadata(),
    CloudRenderSection::Clouds::GetMetadata(),
};

// True when there is at least one triangle and each has three indices inside the vertex list. With
// 4 vertices, 0 to 3 pass and 4 or -1 fail. BuildGeometry reads the indices unchecked, so only
// impostors that pass may be put on show.
bool CloudRenderSection::ImpostorsEntry::IsDrawable() const {
  if (Vertex.Count() == 0 || Triangle.Count() == 0) return false;
  for (int t = 0; t < Triangle.Count(); ++t) {
    const MetaCloudTriangle& triangle = Triangle[t];
    if (triangle.idx.Count() < 3) return false;
    for (int k = 0; k < 3; ++k) {
      if (triangle.idx[k] < 0 || triangle.idx[k] >= Vertex.Count()) return false;
    }
  }
  return true;
}

// Texel coordinate of the start or end corner on one axis. A missing or negative value counts as
// 0, and BuildGeometry divides the result by the atlas size.
KIV::uint32 CloudRenderSection::ImpostorsEntry::TexCoord(bool end, int axis) const {
  const KIV::CGrowableArray<KIV::GInt>& values = end ? m_endTexCoord : m_startTexCoord;
  return axis < values.Count() && values[axis] > 0 ? static_cast<KIV::uint32>(values[axis]) : 0u;
}

// ---- clouds: the section

CloudRenderSection::~CloudRenderSection() { Release(); }

void CloudRenderSection::Release() {
  KIV::SafeRelease(m_pAtlas);
  KIV::SafeRelease(m_pShadowTexture);
  KIV::SafeRelease(m_pEffect);
  for (int set = 0; set < 2; ++set) {
    KIV::SafeRelease(m_vertices[set]);
    KIV::SafeRelease(m_indices[set]);
  }
  KIV::SafeRelease(m_pDeclaration);
}

int CloudRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  KIV::CRenderDevice* loader = device != nullptr ? device : KIV::CRenderDevice::GetDefault();
  m_pDevice = loader;
  // The order follows what BuildGeometry writes for each vertex: position, normal, binormal (as
  // tangent 1), tangent (as tangent 0), texture coordinates, then opacity with the flip flag. Both
  // must change together.
  static const KIV::VertexElement kCloudLayout[] = {
      {KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0}, {KIV::kVertexTypeFloat3, KIV::kVertexUsageNormal, 0},
      {KIV::kVertexTypeFloat3, KIV::kVertexUsageTangent, 1},  {KIV::kVertexTypeFloat3, KIV::kVertexUsageTangent, 0},
      {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0}, {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 1},
      KIV::kVertexElementEnd};
  for (int set = 0; set < 2; ++set) {
    KIV::SafeRelease(m_vertices[set]);
    KIV::SafeRelease(m_indices[set]);
    // The buffers have a fixed capacity and are refilled in place, so ShowOneCloud and
    // BuildGeometry both check against these limits before adding a cloud.
    m_vertices[set] = loader->CreateVertexBuffer(KIV::kVertexBufferClass, kMaxVertices, kCloudLayout, 0);
    // Sixteen-bit indices reach 65536 vertices at most, and kMaxVertices has to stay within that.
    m_indices[set] = loader->CreateIndexBuffer(kMaxIndices, KIV::CIndexBuffer::kFormatIndex16);
  }
  KIV::SafeRelease(m_pDeclaration);
  // Both sets share one layout, so a declaration made from the first serves the second as well.
  if (m_vertices[0] != nullptr) m_pDeclaration = loader->CreateVertexDeclaration(&m_vertices[0], 1, nullptr, nullptr);
  KIV::SafeRelease(m_pEffect);
  m_pEffect = loader->LoadEffect("Media\\Shaders\\CloudScattering.fx", KIV::SInitEffectParams::DEFAULT);
  if (m_pEffect == nullptr) {
    RenderLibLog().Warning("render section %s: CloudScattering.fx does not load", GetName().c_str());
    return -1;
  }
  // The base class is initialized only once the effect has loaded; a failed load returns before
  // this and before any cloud is read.
  CWorldRenderSection::Initialize(device, world);
  // The clouds of the section's file beside the world XML.
  if (world != nullptr && !GetName().empty()) {
    std::string path = world->GetConfigurationPath();
    const size_t slash = path.find_last_of("\\/");
    // Example: a world file of Worlds\Day.xml and a section named Clouds give Worlds\Clouds.xml.
    // Without a slash the folder is empty and the bare file name is used. A missing cloud file
    // does not fail the initialization.
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    path += GetName() + ".xml";
    LoadClouds(path.c_str());
  }
  return 1;
}

bool CloudRenderSection::LoadClouds(const char* path) {
  Configuration config;
  Clouds clouds;
  XmlMetadataReader configReader;
  if (path == nullptr || configReader.ReadFile(path, &config, Configuration::GetMetadata()) == nullptr) {
    RenderLibLog().Info("render section %s: no cloud file %s, no clouds", GetName().c_str(), path != nullptr ? path : "");
    // The old clouds and the old atlas go too, so after a failed read the section is empty and
    // does not go on showing the previous set.
    SetClouds(Configuration(), Clouds(), nullptr);
    return false;
  }
  // The same file is read twice, once for the impostors and textures and once for the clouds. The
  // result of the second read is not tested, so a cloud record that was not filled keeps its
  // default values.
  XmlMetadataReader cloudReader;
  cloudReader.ReadFile(path, &clouds, Clouds::GetMetadata());
  KIV::ITexture* atlas = nullptr;
  if (config.Texture.TexturePath.Length() > 0 && m_pDevice != nullptr) {
    atlas = m_pDevice->CreateTextureFromFile(config.Texture.TexturePath.c_str(), "CloudAtlas", 0, 0, 0, 0);
    if (atlas == nullptr) {
      RenderLibLog().Warning("%s: \"TexturePath\" %s cannot be loaded, the clouds are not drawn", path,
                             config.Texture.TexturePath.c_str());
    }
  }
  if (config.ShadowTexture.Length() > 0 && m_pDevice != nullptr) {
    KIV::ITexture* shadow = m_pDevice->CreateTextureFromFile(config.ShadowTexture.c_str(), "CloudShadow", 0, 0, 0, 0);
    if (shadow == nullptr) {
      RenderLibLog().Warning("%s: \"ShadowTexture\" %s cannot be loaded", path, config.ShadowTexture.c_str());
    }
    // The shadow texture is replaced only when the file names one. If that one fails to load, the
    // previous texture is still released and the pointer becomes null.
    KIV::SafeRelease(m_pShadowTexture);
    m_pShadowTexture = shadow;
  }
  // Numbers the file gives must keep the drift finite.
  const auto finite = [](float value, float fallback) { return std::isfinite(value) ? value : fallback; };
  clouds.CloudLevel = finite(clouds.CloudLevel, 0.0f);
  clouds.MaxSpeed = finite(clouds.MaxSpeed, 0.2f);
  clouds.Damping = finite(clouds.Damping, 0.2f);
  for (int i = 0; i < clouds.List.Count(); ++i) {
    CloudRuntime& cloud = clouds.List[i];
    // UpdateMotion divides by the mass, so zero and non-finite values become 1. Negative masses
    // pass and reverse the drift.
    if (!(std::isfinite(cloud.Mass) && cloud.Mass != 0.0f)) {
      RenderLibLog().Warning("%s: cloud %d has \"Mass\" %g, 1 taken", path, i, static_cast<double>(cloud.Mass));
      cloud.Mass = 1.0f;
    }
    float* fields[] = {&cloud.Elevation, &cloud.Direction, &cloud.Speed, &cloud.Occlusion, &cloud.Distance,
                       &cloud.Opacity, &cloud.Size.x, &cloud.Size.y};
    for (float* field : fields) *field = finite(*field, 0.0f);
  }
  for (int k = 0; k < config.Impostor.Count(); ++k) {
    ImpostorsEntry& impostor = config.Impostor[k];
    // The impostor is reported but kept. Removing it would shift the numbers by which SetClouds
    // spreads the clouds over the impostors; ShowOneCloud refuses it later.
    if (!impostor.IsDrawable()) {
      RenderLibLog().Warning("%s: impostor %d has a \"Triangle\" outside its %d \"Vertex\" entries, never shown", path,
                             k, impostor.Vertex.Count());
    }
  }
  SetClouds(config, clouds, atlas);
  // SetClouds took its own reference, so the one from creating the texture is dropped here.
  KIV::SafeRelease(atlas);
  RenderLibLog().Info("render section %s: %d impostors, %d clouds from %s", GetName().c_str(), m_config.Impostor.Count(),
                      m_runtime.List.Count(), path);
  return true;
}

void CloudRenderSection::SetClouds(const Configuration& config, const Clouds& clouds, KIV::ITexture* atlas) {
  m_config = config;
  m_runtime = clouds;
  // The reference is taken before the old atlas is released, so passing the atlas already in use
  // keeps it alive.
  if (atlas != nullptr) atlas->AddRef();
  KIV::SafeRelease(m_pAtlas);
  m_pAtlas = atlas;
  const int impostors = m_config.Impostor.Count();
  // Clouds are dealt to the impostors in turn: 5 clouds over 2 impostors get 0, 1, 0, 1, 0.
  // Without impostors the index is -1, which ShowOneCloud skips.
  for (int i = 0; i < m_runtime.List.Count(); ++i) m_runtime.List[i].ImpostorIndex = impostors > 0 ? i % impostors : -1;
  // The active list holds indices into the cloud list just replaced, so it has to be emptied
  // before anything follows them.
  ResetActivity();
}

// Puts every cloud out of sight. The active list, the Active flags and the inactive count describe
// the same state and must agree: shown plus inactive clouds always make up the whole list.
void CloudRenderSection::ResetActivity() {
  m_active.clear();
  for (int i = 0; i < m_runtime.List.Count(); ++i) m_runtime.List[i].Active = false;
  m_inactiveCount = m_runtime.List.Count();
  m_vertexTotal = 0;
  m_triangleTotal = 0;
  for (int k = 0; k < m_config.Impostor.Count(); ++k) m_config.Impostor[k].OcclusionShare = 0.0f;
}

// The state belongs to the section and advances with each call. The result is signed, so the
// callers convert it to unsigned before taking a remainder; a negative remainder would be a bad
// index.
KIV::int32 CloudRenderSection::NextRandom() { return Ran0Random::NextInt(m_randomState); }

int CloudRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) {
  // UpdateObjectLists receives no camera, so the matrices of the first camera are copied here for
  // it. Without a camera the previous ones stay.
  if (!cameras.empty() && cameras[0] != nullptr) {
    KIV::CCamera* camera = cameras[0];
    std::memcpy(m_cameraMatrix, camera->GetWorldMatrix(), sizeof m_cameraMatrix);
    camera->GetViewMatrix(m_viewMatrix);
  }
  return CWorldRenderSection::UpdateVisibility(cameras, time, frameTime);
}

void CloudRenderSection::UpdateObjectLists() {
  CWorldRenderSection::UpdateObjectLists();
  Base3dWorld* world = GetWorld();
  if (world != nullptr && (world->GetEnabledFlags() & 2u) != 0) {
    // The clouds move before the geometry is written, so the vertices show the new azimuth. The
    // time step is the one the last Render call stored.
    UpdateMotion(m_fFrameTime);
    BuildGeometry(m_cameraMatrix, m_viewMatrix);
  } else {
    // With zero totals Render still goes through its techniques but draws no triangles.
    m_vertexTotal = 0;
    m_triangleTotal = 0;
  }
}

void CloudRenderSection::UpdateMotion(float dt) {
  for (int index : m_active) {
    CloudRuntime& cloud = m_runtime.List[index];
    // The speed relative to the wind dies away, so a cloud ends up drifting with the wind.
    // Example: speed 0.5, wind 0.1, time step 0.5 and damping 0.2 shrink the difference from 0.4
    // to 0.36, and the new speed is 0.46.
    const float relative = cloud.Speed - m_fWindSpeed;
    // The damping step never overshoots: a negative or huge damping would make the speed diverge.
    const float damping = std::clamp(dt * m_runtime.Damping, 0.0f, 1.0f);
    const float d = relative - relative * damping;
    float speed = cloud.Speed;
    // The limit applies to this step's movement only and is not stored; the sign is kept. Example:
    // 0.5 with a limit of 0.2 and mass 1 turns the cloud by 0.2 * 0.5 = 0.1 radians in half a
    // second.
    if (std::fabs(speed) > m_runtime.MaxSpeed) speed = std::copysign(m_runtime.MaxSpeed, speed);
    cloud.Direction += speed / cloud.Mass * dt;
    // The remainder keeps the sign, so the azimuth stays between minus and plus one full turn.
    cloud.Direction = std::fmod(cloud.Direction, kSkyTwoPi);
    cloud.Speed = m_fWindSpeed + d;
    // Overwrites the opacity from the file: a shown cloud is fully opaque from its first step on.
    cloud.Opacity = 1.0f;
  }
}

// True when the cloud's azimuth and the camera's heading lie more than a quarter turn apart.
// ShowOneCloud and HideOneCloud both leave a cloud as it is while this holds. Without a camera
// matrix the answer is false.
bool CloudRenderSection::IsBehind(const float* cameraMatrix, float direction) {
  if (cameraMatrix == nullptr) return false;
  float h = std::atan2(cameraMatrix[8], cameraMatrix[10]);
  if (h < 0.0f) h += kSkyTwoPi;
  const float difference = std::fabs(direction - h);
  // The upper bound handles the wrap at a full turn. Example: heading 0.1 and azimuth 6.2 differ
  // by 6.1, beyond three quarters of a turn, so they count as close together.
  return difference > 1.5707964f && difference < 4.712389f;
}

// Adds up the occlusion of the shown clouds that use this impostor and divides by its normaliser.
// Example: 0.3 and 0.5 over a normaliser of 2 give 0.4. A bad index or a zero normaliser gives 0.
float CloudRenderSection::ComputeOcclusionShare(int impostor) const {
  if (impostor < 0 || impostor >= m_config.Impostor.Count()) return 0.0f;
  float sum = 0.0f;
  for (int index : m_active) {
    const CloudRuntime& cloud = m_runtime.List[index];
    if (cloud.ImpostorIndex == impostor) sum += cloud.Occlusion;
  }
  const float normaliser = m_config.Impostor[impostor].OcclusionNormaliser;
  return normaliser != 0.0f ? sum / normaliser : 0.0f;
}

// Has to run after each change of the active list, since the share is computed from that list and
// cached in the impostor.
void CloudRenderSection::RecomputeShare(int impostor) {
  if (impostor >= 0 && impostor < m_config.Impostor.Count()) {
    m_config.Impostor[impostor].OcclusionShare = ComputeOcclusionShare(impostor);
  }
}

// Tries to put one randomly picked inactive cloud on show. Any failed test ends the attempt
// without a second pick, and a later frame tries again.
void CloudRenderSection::ShowOneCloud(const float* cameraMatrix) {
  const int impostors = m_config.Impostor.Count();
  if (impostors == 0 || m_inactiveCount <= 0) return;
  // Example: with 4 inactive clouds r is 0 to 3. Zero shows nothing this time, and 3 takes the
  // third inactive cloud in list order that has a valid impostor.
  const int r = static_cast<int>(static_cast<KIV::uint32>(NextRandom()) % static_cast<KIV::uint32>(m_inactiveCount));
  if (r == 0) return;
  int seen = 0;
  int chosen = -1;
  for (int i = 0; i < m_runtime.List.Count() && chosen < 0; ++i) {
    const CloudRuntime& cloud = m_runtime.List[i];
    if (cloud.Active || cloud.ImpostorIndex < 0 || cloud.ImpostorIndex >= impostors) continue;
    if (++seen == r) chosen = i;
  }
  if (chosen < 0) return;
  CloudRuntime& cloud = m_runtime.List[chosen];
  if (IsBehind(cameraMatrix, cloud.Direction)) return;
  const ImpostorsEntry& impostor = m_config.Impostor[cloud.ImpostorIndex];
  // The gate that lets BuildGeometry use the impostor index and the triangle indices of active
  // clouds without testing them.
  if (!impostor.IsDrawable()) return;
  const KIV::uint32 vertices = static_cast<KIV::uint32>(impostor.Vertex.Count());
  const KIV::uint32 triangles = static_cast<KIV::uint32>(impostor.Triangle.Count());
  // The totals are those of the geometry just written, because BuildGeometry calls this at its
  // end. The indices are counted as three per triangle.
  if (vertices + m_vertexTotal > kMaxVertices || 3u * (triangles + m_triangleTotal) > kMaxIndices) return;
  // The flag, the list and the count change together, and only then is the share worked out. The
  // cloud enters the buffers at the next build.
  cloud.Active = true;
  m_active.push_back(chosen);
  --m_inactiveCount;
  RecomputeShare(cloud.ImpostorIndex);
}

// Takes one random cloud off show if it may go; as in ShowOneCloud, a refused pick ends the
// attempt. Without a camera matrix nothing is hidden.
void CloudRenderSection::HideOneCloud(const float* cameraMatrix) {
  if (m_active.empty() || cameraMatrix == nullptr) return;
  const size_t r = static_cast<size_t>(static_cast<KIV::uint32>(NextRandom()) % static_cast<KIV::uint32>(m_active.size()));
  const int index = m_active[r];
  CloudRuntime& cloud = m_runtime.List[index];
  const int k = cloud.ImpostorIndex;
  if (k < 0 || k >= m_config.Impostor.Count()) return;
  const ImpostorsEntry& impostor = m_config.Impostor[k];
  // A cylindrical cloud stays once shown; only ResetActivity removes it.
  if (impostor.m_cylindricalProjection) return;
  if (IsBehind(cameraMatrix, cloud.Direction)) return;
  cloud.Active = false;
  // Erasing in place keeps the remaining clouds in the order they were shown, which is also their
  // order in the buffers.
  m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(r));
  ++m_inactiveCount;
  RecomputeShare(k);
}

// Rewrites the buffers with all shown clouds, one after another, then adjusts how many are shown.
// If a lock fails, the totals and cloud positions are still worked out and only the writing is
// skipped.
void CloudRenderSection::BuildGeometry(const float cameraMatrix[16], const float*) {
  const int set = m_currentSet & 1;
  KIV::IVertexBuffer* vertexBuffer = m_vertices[set];
  KIV::CIndexBuffer* indexBuffer = m_indices[set];
  CloudVertex* vertices = vertexBuffer != nullptr ? static_cast<CloudVertex*>(vertexBuffer->LockData(KIV::kLockWrite)) : nullptr;
  KIV::uint16* indices = indexBuffer != nullptr ? indexBuffer->Lock(KIV::kLockWrite) : nullptr;
  // Without an atlas the size counts as 1, which keeps the divisions below defined.
  const float W = m_pAtlas != nullptr && m_pAtlas->GetWidth() > 0 ? static_cast<float>(m_pAtlas->GetWidth()) : 1.0f;
  const float H = m_pAtlas != nullptr && m_pAtlas->GetHeight() > 0 ? static_cast<float>(m_pAtlas->GetHeight()) : 1.0f;
  m_vertexTotal = 0;
  m_triangleTotal = 0;
  const float cameraPos[3] = {cameraMatrix[12], cameraMatrix[13], cameraMatrix[14]};
  for (int index : m_active) {
    CloudRuntime& cloud = m_runtime.List[index];
    const ImpostorsEntry& impostor = m_config.Impostor[cloud.ImpostorIndex];
    const KIV::uint32 count = static_cast<KIV::uint32>(impostor.Vertex.Count());
    const KIV::uint32 triangles = static_cast<KIV::uint32>(impostor.Triangle.Count());
    // A cloud that does not fit is left out of this build, and the smaller ones after it still get
    // their chance.
    if (m_vertexTotal + count > kMaxVertices || 3u * (m_triangleTotal + triangles) > kMaxIndices) continue;
    const float U0 = static_cast<float>(impostor.TexCoord(false, 0)) / W, U1 = static_cast<float>(impostor.TexCoord(true, 0)) / W;
    const float V0 = static_cast<float>(impostor.TexCoord(false, 1)) / H, V1 = static_cast<float>(impostor.TexCoord(true, 1)) / H;
    KIV::GMatrix R;
    if (!impostor.m_cylindricalProjection) {
      EulerToMatrix(R, cloud.Elevation, cloud.Direction, 0.0f);
      // A flat cloud hangs at its distance from the camera, against the z row of its rotation, and
      // is placed anew on each build. It therefore moves with the camera and is never reached.
      cloud.Position = {cameraPos[0] - R.m[2][0] * cloud.Distance, cameraPos[1] - R.m[2][1] * cloud.Distance,
                        cameraPos[2] - R.m[2][2] * cloud.Distance};
    }
    if (vertices != nullptr) {
      for (KIV::uint32 v = 0; v < count; ++v) {
        const KIV::GVector3& p = impostor.Vertex[static_cast<int>(v)].pos;
        CloudVertex& out = vertices[m_vertexTotal + v];
        if (impostor.m_cylindricalProjection) {
          const float theta = std::atan2(p.z, p.x);
          // Subtracting the azimuth turns the whole ring about the vertical axis, so the drift
          // moves the vertices while the texture coordinates, which use the unturned angle, stay
          // fixed to the cloud.
          const float delta = theta - cloud.Direction;
          const float c = std::cos(delta), s = std::sin(delta);
          // The horizontal size of a cylindrical impostor is an angle in degrees. Example: at a
          // size of 90, a vertex at 45 degrees lies halfway between the start and end texture
          // coordinates. A size of 0 puts every vertex at the start.
          const float width = impostor.m_size.x * kSkyPi / 180.0f;
          out = {{c * cloud.Distance, impostor.m_size.y * p.y, s * cloud.Distance},
                 {-c, 0.0f, -s},
                 {0.0f, -1.0f, 0.0f},
                 {s, 0.0f, -c},
                 {U0 + (width != 0.0f ? theta / width : 0.0f) * (U1 - U0), V1 + p.y * (V0 - V1)},
                 {cloud.Opacity, 0.0f}};
        } else {
          // The impostor's corners run from 0 to 1 around a centre of 0.5. Example: with a size of
          // 200, x = 1 lies 100 to one side and x = 0 lies 100 to the other.
          const float ax = (p.x - 0.5f) * cloud.Size.x, ay = (p.y - 0.5f) * cloud.Size.y;
          for (int a = 0; a < 3; ++a) {
            // The comparisons pick the position component of the current axis, since the vector
            // has named members and no index.
            out.position[a] = cloud.Position.x * (a == 0) + cloud.Position.y * (a == 1) + cloud.Position.z * (a == 2) +
                              ax * R.m[0][a] + ay * R.m[1][a] + p.z * R.m[2][a];
            out.normal[a] = R.m[2][a];
            out.binormal[a] = -R.m[1][a];
            out.tangent[a] = R.m[0][a];
          }
          // Flipping exchanges the two horizontal ends of the texture and leaves the shape alone.
          // The second component of opacityFlip carries the same fact to the effect.
          out.uv[0] = cloud.Flipped ? U1 + p.x * (U0 - U1) : U0 + p.x * (U1 - U0);
          out.uv[1] = V1 + p.y * (V0 - V1);
          out.opacityFlip[0] = cloud.Opacity;
          out.opacityFlip[1] = cloud.Flipped ? 1.0f : 0.0f;
        }
      }
    }
    if (indices != nullptr) {
      for (KIV::uint32 t = 0; t < triangles; ++t) {
        const MetaCloudTriangle& triangle = impostor.Triangle[static_cast<int>(t)];
        for (int k = 0; k < 3; ++k) {
          // All clouds share one vertex buffer, so each index is shifted by the vertices written
          // before it. Example: after a first cloud of 4 vertices, index 2 of the second becomes
          // 6.
          indices[3u * (m_triangleTotal + t) + static_cast<KIV::uint32>(k)] =
              static_cast<KIV::uint16>(static_cast<KIV::uint32>(triangle.idx[k]) + m_vertexTotal);
        }
      }
    }
    // The totals advance only after both loops, because they are the base offsets of the cloud
    // being written.
    m_vertexTotal += count;
    m_triangleTotal += triangles;
  }
  if (vertices != nullptr) vertexBuffer->UnlockData();
  if (indices != nullptr) indexBuffer->Unlock();
  // Coverage regulation: at most one cloud shown or hidden per frame.
  const int total = m_runtime.List.Count();
  if (total == 0) return;
  // The share of clouds on show. Example: 5 of 10 give 0.5; a wanted level of 0.6 shows one more,
  // 0.4 hides one, and 0.49 does neither because it lies above 0.95 * 0.5 = 0.475. Without this
  // gap a cloud could be shown and hidden in turn.
  const float f = static_cast<float>(total - m_inactiveCount) / static_cast<float>(total);
  if (m_runtime.CloudLevel > f) {
    ShowOneCloud(cameraMatrix);
  } else if (m_runtime.CloudLevel < 0.95f * f) {
    HideOneCloud(cameraMatrix);
  }
}

void CloudRenderSection::SetCloudColors(KIV::uint32 terrain, KIV::uint32 sky) {
  if (m_pEffect == nullptr) return;
  // Red is in the lowest byte, then green, then blue; the top byte is ignored. Example: 0x000080FF
  // gives red 1.0, green 128 / 255 squared, about 0.25, and blue 0.
  const auto unpack = [](KIV::uint32 packed, float out[4]) {
    SquaredColour(static_cast<float>(packed & 0xFFu) / 255.0f, static_cast<float>((packed >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>((packed >> 16) & 0xFFu) / 255.0f, out);
  };
  float value[4];
  unpack(terrain, value);
  m_pEffect->SetFloats("g_v4AmbientTerrain", value, 4);
  unpack(sky, value);
  m_pEffect->SetFloats("g_v4AmbientSky", value, 4);
}

void CloudRenderSection::ApplySky(const SceneEnvSettings& env, const float sunDirection[3]) {
  const SceneEnvSettings::SDynamicSky& sky = env.DynamicSky;
  // A null direction keeps the last one given.
  if (sunDirection != nullptr) {
    for (int a = 0; a < 3; ++a) m_sunDirection[a] = sunDirection[a];
  }
  const float alpha = std::isfinite(sky.CloudsLuminanceContribution) ? sky.CloudsLuminanceContribution * 255.0f : 0.0f;
  // The clamp comes before the conversion, because converting a float outside the range of a byte
  // is undefined. Example: a contribution of 0.5 gives 127.5, stored as 127.
  m_alphaReference = static_cast<KIV::uint8>(std::clamp(alpha, 0.0f, 255.0f));
  // The byte order has to match the unpacking in SetCloudColors, with red lowest.
  const auto pack = [](const KIV::GColor& c) {
    return static_cast<KIV::uint32>(c.r) | (static_cast<KIV::uint32>(c.g) << 8) | (static_cast<KIV::uint32>(c.b) << 16) |
           (static_cast<KIV::uint32>(c.a) << 24);
  };
  SetCloudColors(pack(sky.TerrainAmbientColor), pack(sky.SkyAmbientColorHigh));
  if (m_pEffect != nullptr) {
    m_pEffect->SetFloats("g_fScattering", &sky.Scattering, 1);
    m_pEffect->SetFloats("g_fBackScattering", &sky.BackScattering, 1);
    m_pEffect->SetFloats("g_fBackScatteringFalloff", &sky.BackScatteringFalloff, 1);
  }
  // The two sun limits are stored and not sent, because the value between them depends on the
  // camera and is worked out in Render.
  m_fSunMin = sky.CloudSunMinMultiplier;
  m_fSunMax = sky.CloudSunMaxMultiplier;
  m_fCloudLevelMultiplier = sky.CloudLevelMultiplier;
  m_fWindSpeedMultiplier = sky.WindSpeedMultiplier;
}

int CloudRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8*, int,
                               float, float frameTime) {
  // Stored before any early return, so UpdateMotion has a time step even when nothing is drawn.
  m_fFrameTime = frameTime;
  if (m_pAtlas == nullptr || device == nullptr || camera == nullptr || m_pEffect == nullptr) return 1;
  // Picks the same set BuildGeometry wrote, as both derive it from m_currentSet.
  const int set = m_currentSet & 1;
  device->SetVertexDeclaration(m_pDeclaration);
  device->SetVertexBuffer(0, m_vertices[set]);
  device->SetIndexBuffer(m_indices[set]);
  device->SetInstanceBuffer(nullptr, 0, 0, 0);
  const KIV::uint32 reference = m_alphaReference;
  // The reference byte is repeated in all four bytes, so 0x7F becomes 0x7F7F7F7F.
  device->SetRenderState(1, 41, reference | (reference << 8) | (reference << 16) | (reference << 24));
  device->SetRenderState(2, 1, 1);
  device->SetRenderState(2, 2, 0);
  const float* z = camera->GetWorldMatrix() + 8;
  const float dot = z[0] * m_sunDirection[0] + z[1] * m_sunDirection[1] + z[2] * m_sunDirection[2];
  // Blends between the two limits by the angle of the camera's z row to the sun direction. For
  // unit vectors a dot product of 1 gives the minimum, -1 the maximum and 0 the midpoint.
  const float sun = m_fSunMin + (1.0f - dot) * 0.5f * (m_fSunMax - m_fSunMin);
  m_pEffect->SetFloats("g_sunMultiplier", &sun, 1);
  Base3dWorld* world = GetWorld();
  const float exposure = world != nullptr ? world->GetViewportExposure(viewport) : 1.0f;
  m_pEffect->SetFloats("g_fExposure", &exposure, 1);
  // Both techniques draw the same geometry. With no triangles the passes are still begun and
  // ended, so the effect calls stay paired.
  const auto draw = [&](const char* technique) {
    const int passes = m_pEffect->BeginTechnique(device, technique);
    for (int pass = 0; pass < passes; ++pass) {
      m_pEffect->BeginPass(pass);
      m_pEffect->CommitChanges();
      if (m_triangleTotal > 0) {
        device->DrawIndexedPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 0, m_vertexTotal, 0, m_triangleTotal);
      }
      m_pEffect->EndPass();
    }
    m_pEffect->EndTechnique();
  };
  draw("CloudScattering");
  device->SetRenderState(2, 0, 0);
  device->SetRenderState(2, 2, 1);
  device->SetRenderState(1, 33, 0);
  // The alpha-only copy at the far end of the depth range.
  const float savedMin = camera->GetMinDepth(), savedMax = camera->GetMaxDepth();
  const int* rect = camera->GetViewport();
  // The rectangle is copied out of the camera before SetViewport is called on it, so that the same
  // values can be put back after the second draw.
  const int saved[4] = {rect[0], rect[1], rect[2], rect[3]};
  camera->SetViewport(saved[0], saved[1], saved[2], saved[3], 0.99999303f, 0.99999601f);
  draw("AlphaOnly");
  // Restores the rectangle and the depth range, or later drawing with this camera would be
  // squeezed into the thin slice at the far end.
  camera->SetViewport(saved[0], saved[1], saved[2], saved[3], savedMin, savedMax);
  // The first shown cloud's azimuth shows the drift from frame to frame.
  const int first = m_active.empty() ? -1 : m_active.front();
  RENDERLIB_DEBUG("cloud pass %s: viewport %d, %d of %d clouds shown, %u vertices, %u triangles, first cloud %d at azimuth %.5f",
                  GetName().c_str(), viewport, static_cast<int>(m_active.size()), m_runtime.List.Count(),
                  m_vertexTotal, m_triangleTotal, first, first >= 0 ? m_runtime.List[first].Direction : 0.0f);
  return 1;
}

// Each class is registered only if its identifier is not yet taken, so repeated calls do no harm
// and an earlier registration wins.
void RegisterSkyPasses() {
  (void)g_cloudRecordClasses;
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  if (!registry->Contains(SkyboxRenderSection::kClassId)) {
    registry->Register(SkyboxRenderSection::kClassId, &CreateSkyPass<SkyboxRenderSection>);
  }
  if (!registry->Contains(SkyGradientRenderSection::kClassId)) {
    registry->Register(SkyGradientRenderSection::kClassId, &CreateSkyPass<SkyGradientRenderSection>);
  }
  if (!registry->Contains(CloudRenderSection::kClassId)) {
    registry->Register(CloudRenderSection::kClassId, &CreateSkyPass<CloudRenderSection>);
  }
}

}  // namespace RenderLib
