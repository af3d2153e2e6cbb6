#pragma once
// RenderLib::CWorldRenderSection: one render pass of a world's scenes, headless. A section is kept by
// name and class identifier with its active and allowed masks (active = bits AND allowed; allowed 3
// when the section is enabled), its skip flag, clip-plane and photo-mode flags, per-viewport records
// and the render functions run before and after it.
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"

namespace RenderLib {

class IRenderFunction;

// Class identifiers of the section kinds: the 32-bit hash of their class names.
namespace SectionClass {
inline constexpr KIV::uint32 kDefault = KIV::Hash32("RenderLib::CWorldRenderSection");
inline constexpr KIV::uint32 kPVS = KIV::Hash32("RenderLib::PVSRenderSection");
inline constexpr KIV::uint32 kGrassPVS = KIV::Hash32("RenderLib::GrassPVSRenderSection");
inline constexpr KIV::uint32 kTessellablePVS = KIV::Hash32("RenderLib::TessellablePVSRenderSection");
inline constexpr KIV::uint32 kEnvmapPVS = KIV::Hash32("RenderLib::EnvmapPVSRenderSection");
inline constexpr KIV::uint32 kShadow = KIV::Hash32("RenderLib::ShadowRenderSection");
inline constexpr KIV::uint32 kShadowLowRes = KIV::Hash32("RenderLib::ShadowLowResRenderSection");
inline constexpr KIV::uint32 kCloud = KIV::Hash32("RenderLib::CloudRenderSection");
inline constexpr KIV::uint32 kSkyGradient = KIV::Hash32("RenderLib::SkyGradientRenderSection");
inline constexpr KIV::uint32 kPlanarShadow = KIV::Hash32("RenderLib::PlanarShadowRenderSection");
inline constexpr KIV::uint32 kParticle = KIV::Hash32("RenderLib::ParticleRenderSection");
// The particle-to-texture section reports its own fixed identifier.
inline constexpr KIV::uint32 kParticleToTexture = 0x843D490Du;
inline constexpr KIV::uint32 kInteractiveWater = KIV::Hash32("RenderLib::InteractiveWaterRenderSection");
}  // namespace SectionClass

class CWorldRenderSection {
 public:
  // A low-resolution shadow section's per-viewport record, or any section's viewport marker.
  struct ViewportRecord {
    float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool enabled = false;
    float value = 0.0f;
  };
  // A particle section's clipper capsule.
  struct Capsule {
    float start[3] = {0.0f, 0.0f, 0.0f};
    float axis[3] = {0.0f, 0.0f, 0.0f};
    float length = 0.0f;
    float radius = 0.0f;
  };

  CWorldRenderSection(const char* name, KIV::uint32 classId);

  const std::string& GetName() const { return m_name; }
  KIV::uint64 GetNameId() const { return m_nameId; }
  KIV::uint32 GetClassId() const { return m_classId; }
  // Visibility sections take the photo mode and have cells; the environment-map one does not count.
  bool IsVisibilitySection() const;

  KIV::uint32 GetActiveMask() const { return m_activeMask; }
  KIV::uint32 GetAllowedMask() const { return m_allowedMask; }
  void SetAllowedMask(KIV::uint32 mask) { m_allowedMask = mask; }
  // Active mask = bits AND the allowed mask.
  void SetMask(KIV::uint32 bits) { m_activeMask = bits & m_allowedMask; }
  bool IsSkipped() const { return m_bSkip; }
  void SetSkip(bool skip) { m_bSkip = skip; }
  void EnableClipPlane(bool on) { m_bClipPlane = on; }
  bool IsClipPlaneEnabled() const { return m_bClipPlane; }
  void SetPhotoMode(bool on);
  bool GetPhotoMode() const { return m_bPhotoMode; }
  // Visibility cells: all of them are marked for a refresh by the photo-mode switch.
  void SetCellCount(int count) { m_cellRefresh.assign(static_cast<size_t>(count), false); }
  int GetCellCount() const { return static_cast<int>(m_cellRefresh.size()); }
  bool IsCellMarked(int cell) const { return cell >= 0 && cell < GetCellCount() && m_cellRefresh[static_cast<size_t>(cell)]; }

  std::vector<ViewportRecord>& GetViewportRecords() { return m_viewportRecords; }
  const std::vector<ViewportRecord>& GetViewportRecords() const { return m_viewportRecords; }
  void SetClipperCapsule(const Capsule& capsule) {
    m_capsule = capsule;
    ++m_capsuleCount;
  }
  const Capsule& GetClipperCapsule() const { return m_capsule; }
  int GetClipperCapsuleCount() const { return m_capsuleCount; }
  void SetBendingCentre(const float centre[3]) {
    for (int i = 0; i < 3; ++i) m_bendingCentre[i] = centre[i];
  }
  const float* GetBendingCentre() const { return m_bendingCentre; }
  void SetWaterData(const void* data) { m_waterData = data; }
  const void* GetWaterData() const { return m_waterData; }
  void ResetFocusVolume() { ++m_focusResets; }
  int GetFocusVolumeResets() const { return m_focusResets; }

  // Render functions run before and after the pass (not owned: the world holds them).
  void AddPreFunction(IRenderFunction* function) { m_pre.push_back(function); }
  void AddPostFunction(IRenderFunction* function) { m_post.push_back(function); }
  const std::vector<IRenderFunction*>& GetPreFunctions() const { return m_pre; }
  const std::vector<IRenderFunction*>& GetPostFunctions() const { return m_post; }

 private:
  std::string m_name;
  KIV::uint64 m_nameId;
  KIV::uint32 m_classId;
  KIV::uint32 m_activeMask = 3;
  KIV::uint32 m_allowedMask = 3;
  bool m_bSkip = false;
  bool m_bClipPlane = false;
  bool m_bPhotoMode = false;
  std::vector<bool> m_cellRefresh;
  std::vector<ViewportRecord> m_viewportRecords;
  Capsule m_capsule;
  int m_capsuleCount = 0;
  float m_bendingCentre[3] = {0.0f, 0.0f, 0.0f};
  const void* m_waterData = nullptr;
  int m_focusResets = 0;
  std::vector<IRenderFunction*> m_pre;
  std::vector<IRenderFunction*> m_post;
};

}  // namespace RenderLib
